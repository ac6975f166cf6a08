// A line font (LFF, font/lff.h) behind the glyph-source interface: each
// stroke of a glyph handed as an open contour on the design grid, so that
// the text layout places a line font's glyphs as it places a stroke font's.
//
// Characters: a GlyphCode is a JIS X 0208 code (a one-byte character
// arrives as the code of its full-width counterpart), a line font is indexed
// by Unicode. A code's glyph is the first of these that the font holds:
//   - the code's code point (UnicodeOfJis), or for the characters that code
//     page 932 adds in rows 13 and 89 to 92, theirs (UnicodeOfExtensionJis);
//   - the other spelling of the six characters of font/jis_unicode.h
//     (AlternateUnicodeOfJis: ～ for 〜, － for −, ...);
//   - for a full-width form U+FF01 to U+FF5E (！ to ～) the ASCII character
//     U+0021 to U+007E, and for the ideographic space U+3000 the space
//     U+0020: a font with Latin letters only still draws "A" for Ａ. The
//     fallback is applied to the alternate as well, so 〜 may end as ~.
//
// Placement: one affine map takes a point of the font (x, y in font units,
// y up) to the grid (x right, y down):
//   grid x = kLineFontOffsetX + kLineFontScale * x
//   grid y = kLineFontOffsetY - kLineFontScale * y
// rounded to the nearest integer, x clamped to 0..1022 and y to 0..1023.
// The constants put a kanji of a line font drawn on a body of about 9.7
// units (as the Japanese line fonts are) where a kanji of the default
// stroke font sits in its cell; see below for how they were measured.
//
// Each stroke is one open contour; after rounding, a point equal to the one
// before it is dropped, so that no point repeats the one before it, as the
// stroke fonts' walk promises. A stroke that comes down to one grid point
// is handed as ContourStart alone, followed by ContourEnd(kOpen): a dot.
//
// Vertical text: a character with a vertical form (font/vertical.h) that is
// turned or moved gets its glyph's grid points turned or moved by the rule
// the font maker uses for a font without vertical glyphs of its own
// (TurnedClockwise, MovedToUpperRight), each stroke still an open contour,
// a point that the turn's clamp makes equal to the one before it dropped.
// Every other character, the upright kind among them, draws its ordinary
// glyph.
//
// Half-width characters: a one-byte character draws the font's narrow glyph
// (font::UnicodeOfHalfWidth: ASCII, ¥ for 0x5C, ‾ for 0x7E, the half-width
// katakana U+FF61 to U+FF9F) where the font has it, in the half cell at the
// font's own proportions: grid y as above, grid x at twice the scale, as
// the grid spans half the width. The half cell's centre takes the centre of
// the font's narrow body, the x extent of all its narrow glyphs together, so
// that each glyph keeps its place in the body as the font designs it (the
// half-width full stop low at the left in a Japanese font, whose narrow
// glyphs lie within x 0 to 4.38; the letters of a Latin font such as
// ISO 3098 about their common centre line, x 5.31). A glyph that would
// reach past an edge of the half cell is narrowed about the centre just
// enough to fit. Where the font lacks the narrow glyph, and in vertical
// text (where the half cell is half across the line and the character
// takes its vertical form), the full-width glyph is drawn, squeezed into
// the half cell as the stroke fonts' are.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "font/codes.h"
#include "font/glyph_source.h"
#include "font/lff.h"

namespace font {

// The map, chosen so that the kanji of the Japanese line font KST32B sit as
// those of GOTHIC, the default stroke font: over the 2965 first-level kanji
// both hold, the mean bounding box of GOTHIC's has its centre at grid
// (510.15, 518.26) and the size 912.33 x 907.17, that of KST32B's at font
// (4.3463, 4.9862) and 8.6451 x 8.6802. The scale makes the mean sizes
// (width and height together) equal, 105.02, the offsets the mean centres;
// rounded to 105, 54 and 1042, the centres differ by less than 0.05 % of
// the cell and the sizes by 0.4 %. The cell holds font x -0.51 to 9.22 and
// y 0.18 to 9.92; the points of KST32B below y 0.18 (descenders of g and p,
// the box-drawing characters, which reach y 0) are clamped to the cell's
// bottom edge, at most 19 grid units up.
// Grid units per font unit.
inline constexpr double kLineFontScale = 105;
// Where the font's origin lands on the grid.
inline constexpr double kLineFontOffsetX = 54;
inline constexpr double kLineFontOffsetY = 1042;
// How far a flattened arc may stray from its curve, in grid units: the
// stroke fonts' curve tolerance.
inline constexpr double kLineFontGridTolerance = 0.5;
// The same in font units: the tolerance a line font is read with.
inline constexpr double kLineFontArcTolerance = kLineFontGridTolerance / kLineFontScale;

// The run-time error of a line font file beyond kLffMaxTextBytes: as for a
// file that cannot be read (disk read error).
inline constexpr int kLineFontTooLarge = 100;

// A narrow glyph's map: grid x = kLineFontHalfCentre + kLineFontHalfScale
// * (x - the centre of the narrow body), for a grid spanning the half cell.
inline constexpr double kLineFontHalfScale = 2 * kLineFontScale;
inline constexpr double kLineFontHalfCentre = 511.5;

// A grid point of the map above, clamped and rounded.
struct LineFontGridPoint {
    int x;
    int y;
};
LineFontGridPoint LineFontToGrid(LffPoint p);

class LineFont : public GlyphSource {
public:
    // A font read with kLineFontArcTolerance, so that its arcs lie within
    // half a grid unit of their segments.
    explicit LineFont(LffFont font);

    // Reads a font from its text; empty, with error set, for a text beyond
    // kLffMaxTextBytes.
    static std::optional<LineFont> FromText(std::string_view text, std::string& error);
    // Reads the font file at path. A file that does not open, read or close
    // ends the run by the run-time error rule (util::FailIo), one beyond
    // kLffMaxTextBytes with run-time error kLineFontTooLarge. A file that
    // reads is a font, however many of its lines are skipped (LffFont's
    // counts tell).
    static LineFont Load(const std::string& path);
    // The same, empty with error set to a line that says what failed
    // ("cannot read kst32b.lff: no such file or directory") instead of the
    // stop.
    static std::optional<LineFont> Open(const std::string& path, std::string& error);

    // The code point whose glyph stands for code (see above); 0 when the
    // font holds none of them.
    char32_t CodePointOf(GlyphCode code) const;

    // The strokes of code's glyph, each an open contour, then GlyphEnd.
    // False, and no call to sink, when the font has no glyph for code.
    bool WalkGlyph(GlyphCode code, OutlineSink& sink) override;
    // The vertical form made by the rule above, else the ordinary glyph.
    bool WalkVerticalGlyph(GlyphCode code, OutlineSink& sink) override;
    // The narrow glyph in the half cell, else (and in vertical text) the
    // full-width glyph as GlyphSource's.
    bool WalkHalfWidthGlyph(GlyphCode code, bool vertical, OutlineSink& sink) override;
    // The font-unit x that the centre of a half cell takes: the centre of
    // the narrow body (0 for a font without narrow glyphs).
    double NarrowCentre() const { return narrowCentre_; }

    const LffFont& Font() const { return font_; }
    // The header's spacings in grid units, empty where the header has none.
    std::optional<double> LetterSpacing() const { return InGrid(font_.LetterSpacing()); }
    std::optional<double> WordSpacing() const { return InGrid(font_.WordSpacing()); }

private:
    static std::optional<double> InGrid(std::optional<double> units) {
        if (!units) return std::nullopt;
        return *units * kLineFontScale;
    }

    LffFont font_;
    double narrowCentre_ = 0;
};

}  // namespace font
