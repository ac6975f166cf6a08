// Vertical forms: the characters that vertical text draws otherwise than
// horizontal text (turned, like the long vowel mark and the brackets, or
// moved to the upper right, like the full stop and the small kana), and the
// cells of the stroke font's rows 14 and 15 that hold those forms. JIS X 0208
// leaves those rows empty; a font made without vertical forms has nothing
// there, and vertical text then draws the ordinary glyphs, as it always did.
#pragma once

#include <cstddef>

#include "font/codes.h"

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

}  // namespace font
