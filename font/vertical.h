// Vertical forms: the characters that vertical text draws otherwise than
// horizontal text (turned, like the long vowel mark and the brackets, or
// moved to the upper right, like the full stop and the small kana), and the
// cells of the stroke font's rows 14 and 15 that hold those forms. JIS X 0208
// leaves those rows empty; a font made without vertical forms has nothing
// there, and vertical text then draws the ordinary glyphs, as it always did.
//
// The rule by which a glyph without a vertical glyph of its own becomes its
// vertical form (TurnedClockwise, MovedToUpperRight) is shared by the font
// maker, which stores the forms in those rows, and by the line fonts, which
// make them as they are drawn. It takes the grid points of whole contours,
// closed or open alike: the points move, the kind of a contour stays.
#pragma once

#include <cstddef>

#include "font/codes.h"
#include "font/font_writer.h"

namespace font {

// What a font without a vertical glyph of its own puts in the vertical cell.
enum class VerticalKind {
    Turned,   // the horizontal glyph turned a quarter clockwise in its cell
    Moved,    // the horizontal glyph moved to the upper right of its cell
    Upright,  // nothing: the ordinary glyph is right as it is
};

struct VerticalForm {
    GlyphCode code;  // the character
    GlyphCode cell;  // where its vertical form lies, rows 14 and 15
    VerticalKind kind;
};

// Every character with a vertical form, in the order of its code.
const VerticalForm* VerticalForms(std::size_t& count);

// The cell of code's vertical form, or 0 for a character without one.
GlyphCode VerticalCellOf(GlyphCode code);

// The entry of code among VerticalForms, or nullptr for a character
// without a vertical form.
const VerticalForm* VerticalFormOf(GlyphCode code);

// The glyph turned a quarter clockwise about the centre of its cell: grid
// point (x, y) goes to (1023 - y, x), x clamped to 1022 as every grid point
// is. The em box maps onto itself. The clamp may make two points in a row
// equal (y 0 and y 1 both go to x 1022): a walk that promises no repeated
// point drops the second.
GlyphOutline TurnedClockwise(const GlyphOutline& glyph);

// The glyph moved to the upper right of its cell, as vertical text sets the
// punctuation and the small kana. A glyph whose bounding box lies wholly in
// the lower left quarter of the cell (the comma and the full stop of a
// Japanese font) moves to the mirror place through the cell's centre: its
// margins to the left and bottom edges become its margins to the right and
// top edges. Any other (the small kana, standing centred on the baseline)
// moves a tenth of the em right and up. Either move is cut short where the
// bounding box would leave the cell, so no point needs a clamp.
GlyphOutline MovedToUpperRight(const GlyphOutline& glyph);

}  // namespace font
