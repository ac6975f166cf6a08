/*
 * Asks the first font for a glyph, then the second if there is one, and records the code when
 * neither draws it. The three walks differ only in the call they pass on, and all end in Lacks.
 * The set gathered there has the form MissingCharactersList turns into text.
 */
#include "font/fallback.h"

#include <cstdio>

#include "font/jis_unicode.h"
#include "util/text.h"

namespace font {

// The result is false even for the space, so a walk can return it directly as its own "not drawn".
bool FallbackFont::Lacks(GlyphCode code) {
    if (code != kIdeographicSpace) missing_.insert(code);
    return false;
}

bool FallbackFont::WalkGlyph(GlyphCode code, OutlineSink& sink) {
    if (first_.WalkGlyph(code, sink)) return true;
    if (fallback_ != nullptr && fallback_->WalkGlyph(code, sink)) return true;
    return Lacks(code);
}

bool FallbackFont::WalkVerticalGlyph(GlyphCode code, OutlineSink& sink) {
    if (first_.WalkVerticalGlyph(code, sink)) return true;
    if (fallback_ != nullptr && fallback_->WalkVerticalGlyph(code, sink)) return true;
    return Lacks(code);
}

bool FallbackFont::WalkHalfWidthGlyph(GlyphCode code, bool vertical, OutlineSink& sink) {
    if (first_.WalkHalfWidthGlyph(code, vertical, sink)) return true;
    if (fallback_ != nullptr && fallback_->WalkHalfWidthGlyph(code, vertical, sink)) return true;
    return Lacks(code);
}

std::string MissingCharactersList(const std::set<GlyphCode>& missing) {
    if (missing.empty()) return std::string();
    std::string report = std::to_string(missing.size()) + (missing.size() == 1 ? " character: " : " characters: ");
    std::size_t listed = 0;
    for (const GlyphCode code : missing) {
        if (listed == kMaxListedMissing) break;
        if (listed++ > 0) report += ", ";
        // Undoes the offset of the glyph code: 0x5405 becomes JIS 0x7425.
        const auto jis = static_cast<std::uint16_t>(code + 0x2020);
        char32_t cp = UnicodeOfJis(jis);
        // The extension table is asked only after the first gives 0; if both do, the number stands
        // alone.
        if (cp == 0) cp = UnicodeOfExtensionJis(jis);
        if (cp != 0) {
            util::AppendUtf8(cp, report);
            report += ' ';
        }
        char number[24];
        std::snprintf(number, sizeof number, "(JIS 0x%04X)", static_cast<unsigned>(jis));
        report += number;
    }
    // listed counts the entries written, so 23 missing codes give 20 entries and " and 3 more".
    if (missing.size() > listed) report += " and " + std::to_string(missing.size() - listed) + " more";
    return report;
}

}  // namespace font
