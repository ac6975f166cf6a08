// A font and another that draws what the first lacks, keeping the characters
// that neither holds for a report ("kst32b.lff has no glyph for 2
// characters: 㐂 (JIS 0x7425), ...").
#pragma once

#include <set>
#include <string>

#include "font/codes.h"
#include "font/glyph_source.h"

namespace font {

class FallbackFont : public GlyphSource {
public:
    // fallback may be null: no second font, the missing characters only
    // kept. Both fonts outlive this one.
    FallbackFont(GlyphSource& first, GlyphSource* fallback) : first_(first), fallback_(fallback) {}

    bool WalkGlyph(GlyphCode code, OutlineSink& sink) override;
    bool WalkVerticalGlyph(GlyphCode code, OutlineSink& sink) override;
    bool WalkHalfWidthGlyph(GlyphCode code, bool vertical, OutlineSink& sink) override;

    // The characters neither font holds, each once, by code; the
    // ideographic space (a blank) never counts as missing.
    const std::set<GlyphCode>& Missing() const { return missing_; }

private:
    bool Lacks(GlyphCode code);

    GlyphSource& first_;
    GlyphSource* fallback_;
    std::set<GlyphCode> missing_;
};

// The most characters a report lists by name; the rest are counted.
inline constexpr std::size_t kMaxListedMissing = 20;

// The characters of a report, in UTF-8 ("2 characters: 㐂 (JIS 0x7425),
// ..."): each with its JIS code, at most kMaxListedMissing of them, then how
// many more. Empty where none is missing.
std::string MissingCharactersList(const std::set<GlyphCode>& missing);

}  // namespace font
