// The vertical forms of a stroke font (font/vertical.h), rows 14 and 15:
// for each character with one, the source font's own vertical glyph, which
// its 'vert' (or 'vrt2') feature substitutes in vertical text, found by
// shaping the character top to bottom with HarfBuzz. A font without such a
// glyph gets the horizontal glyph turned a quarter clockwise or moved to the
// upper right, as the character's kind says; an upright character then gets
// no vertical cell, and vertical text draws its ordinary glyph.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "font/font_writer.h"
#include "font/vertical.h"
#include "tools/mojifont/builder.h"
#include "tools/mojifont/font_source.h"

namespace mojifont {

// The fallback rule, the line fonts' as well (font/vertical.h).
using font::MovedToUpperRight;
using font::TurnedClockwise;

// The vertical glyphs of one face, as HarfBuzz's shaping finds them.
class VerticalGlyphs {
public:
    // Reads the face of the file; throws Failure when it cannot be read.
    VerticalGlyphs(const std::string& path, long faceIndex, const std::vector<Variation>& variations);
    ~VerticalGlyphs();
    VerticalGlyphs(const VerticalGlyphs&) = delete;
    VerticalGlyphs& operator=(const VerticalGlyphs&) = delete;

    // The glyph index that vertical Japanese text draws for the code point
    // where that differs from the glyph of horizontal text; 0 where the two
    // are the same (the font has no vertical form of its own).
    unsigned Of(char32_t codePoint) const;

private:
    struct Handles;
    std::unique_ptr<Handles> hb_;
};

// Sets the vertical cells of the chosen rows among 14 and 15 in the writer,
// for the characters the source font has (under either spelling, or as the
// narrow glyph that stands in for a full-width form, as the builder takes
// them): the font's vertical glyph, else the fallback of the character's
// kind. Returns the number of cells set. A glyph that cannot be loaded
// leaves its cell empty.
int AddVerticalForms(const FontSource& source, const BuildOptions& options, font::StrokeFontWriter& writer);

}  // namespace mojifont
