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
#include "tools/mojifont/builder.h"
#include "tools/mojifont/font_source.h"

namespace mojifont {

// The glyph turned a quarter clockwise about the centre of its cell: grid
// point (x, y) goes to (1023 - y, x), x clamped to 1022 as every grid point
// is. The em box maps onto itself.
font::GlyphOutline TurnedClockwise(const font::GlyphOutline& glyph);

// The glyph moved to the upper right of its cell, as vertical text sets the
// punctuation and the small kana. A glyph whose bounding box lies wholly in
// the lower left quarter of the cell (the comma and the full stop of a
// Japanese font) moves to the mirror place through the cell's centre: its
// margins to the left and bottom edges become its margins to the right and
// top edges. Any other (the small kana, standing centred on the baseline)
// moves a tenth of the em right and up. Either move is cut short where the
// bounding box would leave the cell.
font::GlyphOutline MovedToUpperRight(const font::GlyphOutline& glyph);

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
