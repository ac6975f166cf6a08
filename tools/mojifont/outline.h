// Outline geometry of mojifont, free of any font library: flattening of
// quadratic and cubic Bézier curves into points, the mapping of a font's em
// box onto the stroke font grid, and the clean-up of a flattened contour into
// grid points.
#pragma once

#include <vector>

#include "font/font_writer.h"

namespace mojifont {

struct Vec2 {
    double x;
    double y;
};

// At most this many pieces (points appended) for one curve, whatever the
// tolerance and however far its control points lie: the last one allowed
// takes the rest of the curve.
constexpr int kMaxPieces = 1 << 16;

// Appends the points of the quadratic curve from p0 (not appended) over the
// control point c to p1 (appended last), so that the polyline from p0 through
// the appended points stays within tolerance of the curve; every appended
// point lies on the curve.
//
// The flattening adapts to the curve: it walks along the curve piece by
// piece, each as long as the tolerance allows, where a piece is flat enough
// when its control points prove that it strays no further than the tolerance
// from its chord. So straight stretches take one chord, and the chords are
// short where the curve bends tightly and long where it bends gently.
void FlattenQuadratic(Vec2 p0, Vec2 c, Vec2 p1, double tolerance, std::vector<Vec2>& out);

// The same for the cubic curve from p0 over c0 and c1 to p1.
void FlattenCubic(Vec2 p0, Vec2 c0, Vec2 c1, Vec2 p1, double tolerance, std::vector<Vec2>& out);

// The vertical metrics of a face, in font units, as the font gives them.
struct VerticalMetrics {
    int unitsPerEm = 0;
    bool hasTypoMetrics = false;  // the OS/2 table's typographic values
    int typoAscender = 0;
    int typoDescender = 0;        // negative below the baseline
    int ascender = 0;             // the horizontal header's values
    int descender = 0;
};

// The y of the em box's bottom edge in font units (negative: below the
// baseline). The em box spans unitsPerEm from there upward; the grid cell's
// bottom edge is the em box's bottom edge, so that all characters of a font
// share one baseline at the same height in the cell.
//   1. The typographic descender, when typographic ascender minus descender
//      is exactly the em (as in CJK fonts, and in many Latin fonts).
//   2. Otherwise the horizontal header's descender, when its ascender minus
//      descender is exactly the em.
//   3. Otherwise the em is split between ascent and descent in the ratio of
//      the typographic values (or, without them, of the horizontal header's);
//      without any usable values, one eighth of the em lies below the
//      baseline.
double EmBoxBottom(const VerticalMetrics& metrics);

// The em box on the grid: font units (y upward) to unrounded grid
// coordinates (x 0 to 1023 to the right, y 0 to 1023 downward), the em box's
// left edge at x 0 and its bottom edge at y 1023.
class GridMapping {
public:
    GridMapping(double unitsPerEm, double emBoxBottom);
    Vec2 ToGrid(double x, double y) const;

private:
    double scale_;
    double bottom_;
};

// A flattened contour (grid coordinates, unrounded) as stored: each point
// rounded to the nearest grid point and clamped into the grid (x 0 to 1022,
// y 0 to 1023), repeats in a row dropped, and the closing point dropped
// (points at the end that equal the first one; the contour closes by
// itself). Empty when the contour collapses to a single point, which draws
// nothing: such a contour is dropped. A contour of two distinct points is
// kept: it stands for a sliver thinner than a grid step.
font::Contour GridContour(const std::vector<Vec2>& points);

}  // namespace mojifont
