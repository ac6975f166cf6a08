// Text laid out as placed glyphs, shared by every program that draws text:
// the character loop that gives each character its cell, the mapping of a
// glyph's grid points into the cell, slanted, and (layout/placement.cpp) the
// one transform from grid to drawing: cell, slant, turn by the direction
// angle, move to the origin. What a program does with the placed points
// (write them as line records, as polylines) is its own.
//
// Every result that could leave the real type's range is checked where it
// arises (util::InRealRange, run-time error 205); with the sizes the dumper
// accepts none ever does.
#pragma once

#include <cmath>
#include <cstddef>
#include <string_view>

#include "font/codes.h"
#include "font/glyph_source.h"
#include "util/number.h"
#include "util/run_stop.h"
#include "util/trig.h"

namespace layout {

// A character's cell: where it starts along the line, and its size.
struct Cell {
    double pen = 0;
    double width = 0;   // along the line
    double height = 0;  // across it
    bool fullWidth = true;  // false for a one-byte character's half cell
};

// A point in the line's own frame: u along the line from its start, v up
// from the cell's bottom edge (or, in vertical writing, from its left edge).
struct LinePoint {
    double u;
    double v;
};

// A grid point (x 0 to 1022 to the right, y 0 to 1023 downward) in its cell.
// Horizontal: the cell spans the grid, y flipped. Vertical: the glyph is
// turned a quarter, its top at the pen, so that the grid's y runs along the
// line and its x across it.
inline LinePoint ToLine(const Cell& cell, int x, int y, bool vertical) {
    if (vertical) {
        return {util::InRealRange(y / 1023.0 * cell.width + cell.pen), x / 1023.0 * cell.height};
    }
    return {util::InRealRange(x / 1023.0 * cell.width + cell.pen), (1023 - y) / 1023.0 * cell.height};
}

// The slant by the pitch (radians): each point moves along the line by
// v * tan(pitch), computed as v * sin / cos.
class Slant {
public:
    explicit Slant(double pitch) : sin_(util::Sin(pitch)), cos_(util::Cos(pitch)) {}
    // The slanted u.
    double Apply(LinePoint p) const { return util::InRealRange(p.u + util::InRealRange(p.v * sin_ / cos_)); }

private:
    double sin_;
    double cos_;
};

// The sizes of a line's characters: a full-width character gets a cell of
// width x height and moves the pen by step; a half-width one gets half the
// cell along the line (in vertical writing: half across it) and half the
// step.
struct CellSizes {
    double width;
    double height;
    double step;
    bool vertical = false;
};

// Calls onGlyph(code, cell) for each character of the Shift-JIS text in turn.
template <typename OnGlyph>
void ForEachCharacter(std::string_view text, const CellSizes& sizes, OnGlyph onGlyph) {
    double pen = 0;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const font::Character c = font::NextCharacter(text, pos);
        if (c.fullWidth) {
            onGlyph(c.code, Cell{pen, sizes.width, sizes.height});
            pen = util::InRealRange(pen + sizes.step);
        } else {
            onGlyph(c.code, sizes.vertical ? Cell{pen, sizes.width, sizes.height / 2, false}
                                           : Cell{pen, sizes.width / 2, sizes.height, false});
            pen = util::InRealRange(pen + sizes.step / 2);
        }
    }
}

// Walks the glyph of a character in its cell: in vertical text its vertical
// form where the font has one, in a half cell the font's glyph for a
// one-byte character. False when the font has no glyph for the character.
inline bool WalkCharacter(font::GlyphSource& font, font::GlyphCode code, const Cell& cell, bool vertical,
                          font::OutlineSink& sink) {
    if (!cell.fullWidth) return font.WalkHalfWidthGlyph(code, vertical, sink);
    return vertical ? font.WalkVerticalGlyph(code, sink) : font.WalkGlyph(code, sink);
}

// A point of the drawing.
struct Point {
    double x = 0;
    double y = 0;
};

// The angle of a direction vector, counter-clockwise from the x axis, in
// 0 .. 2 pi; the zero vector gives 3 pi / 2.
double DirectionAngle(double dx, double dy);

// The direction angle of text drawn without one: 0, or 3 pi / 2 (down) in
// vertical writing.
inline double DefaultAngle(bool vertical) { return vertical ? 3 * util::kPi / 2 : 0; }

// The grid-to-drawing transform of one line of text: a grid point mapped
// into the current cell (ToLine), slanted by the pitch, turned by the angle
// and moved to the origin.
class Placement {
public:
    Placement(Point origin, double angle, double pitch, bool vertical);
    void SetCell(const Cell& cell) { cell_ = cell; }
    Point Place(int x, int y) const;

private:
    Point origin_;
    double sinAngle_;
    double cosAngle_;
    Slant slant_;
    bool vertical_;
    Cell cell_;
};

// Receives the placed points of the glyphs, contour by contour, in the order
// of the glyph walk: no point repeats the one before it in the grid, though
// two grid points may land on one placed point. A contour ends closed (back
// to its first point) or open, as the font said.
class PlacedSink {
public:
    virtual ~PlacedSink() = default;
    virtual void ContourStart(Point p) = 0;
    virtual void ContourPoint(Point p) = 0;
    virtual void ContourEnd(font::ContourKind kind) = 0;
    // After each character's glyph (also one the font lacks).
    virtual void GlyphEnd() {}
};

// What a line of text is drawn with.
struct TextStyle {
    double width = 10;   // full-width cell width
    double height = 10;  // cell height
    double step = 10;    // advance after a full-width character
    double pitch = 0;    // slant, radians
    bool vertical = false;
};

// Lays out the Shift-JIS text from origin at angle (radians), every glyph
// point placed once and handed to sink.
void LayoutText(font::GlyphSource& font, std::string_view text, const TextStyle& style, Point origin,
                double angle, PlacedSink& sink);

// The sizes of a text type: its character width, height and gap times the
// scale of its group; the step is width plus gap, times the scale.
void TextTypeSizes(double width, double height, double gap, double scale, TextStyle& style);

}  // namespace layout
