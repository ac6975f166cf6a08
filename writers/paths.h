// A glyph's placed contours as a machine draws them: the paths (closed
// contours and open strokes), strokes that continue one another joined into
// one path, and the order in which a cutter, laser or pen takes them.
//
// A closed path's last point joins its first (the first is not repeated at
// the end); an open path is drawn from its first point to its last. Each
// function throws std::invalid_argument unless the glyph has one closed
// flag per path. Paths without points are kept but draw nothing and move
// no pen.
#pragma once

#include <cstddef>
#include <vector>

#include "layout/layout.h"

namespace writers {

using Contour = std::vector<layout::Point>;

// One glyph's paths: contours[k] is closed where closed[k].
struct GlyphPaths {
    std::vector<Contour> contours;
    std::vector<bool> closed;

    std::size_t size() const { return contours.size(); }
    void clear() {
        contours.clear();
        closed.clear();
    }
};

// Joins, in the glyph's order, each open path whose first point equals the
// last point of the open path just before it onto that path (the shared
// point once), so that a line of the font drawn as several strokes becomes
// one polyline. Points are compared exactly (a grid point placed twice gives
// the same coordinates). Closed paths and every other order stay as they
// are: a stroke drawn the other way round is not joined, and a closed path
// between two strokes keeps them apart.
void JoinStrokes(GlyphPaths& glyph);

enum class PathOrder {
    kShort,  // nearest next start, holes before the contour around them
    kFont,   // the font's own order
};

// Orders a glyph's paths for cutting from the pen's position, and moves pen
// to where the last one ends. kFont: as they stand. kShort: each next path
// is the one whose start lies nearest the pen (an open path may be drawn
// reversed, a closed one may begin at any of its points and stays closed),
// taken only once every closed path inside it (a hole, or an island inside
// a hole) is cut. A closed path lies inside another of three points or more
// where its first point does by the even-odd rule (Inside, writers/dxf.h);
// open paths bound nothing. Ties go to the path earliest in the glyph's
// order, and to a path as it stands (not reversed, not turned); where
// crossing outlines lie inside one another both ways and no path is free,
// the nearest of them is cut. Paths without points go last. At most the
// number of paths times the number of points in all of them steps.
void OrderPaths(GlyphPaths& glyph, PathOrder order, layout::Point& pen);

// The length of the pen-up moves from pen through the glyph's paths as they
// stand (to each path's start, a closed path ending at its start), and pen
// moved to where the last one ends.
double PenUpTravel(const GlyphPaths& glyph, layout::Point& pen);

}  // namespace writers
