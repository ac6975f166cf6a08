// A picture's shapes: glyphs' contours and loose segments, in drawing units
// (y up), as the picture writers draw them.
#pragma once

#include <cstddef>
#include <limits>
#include <vector>

#include "layout/layout.h"

namespace writers {

using Point = layout::Point;

struct Segment {
    Point from;
    Point to;
};

struct Box {
    double minX = std::numeric_limits<double>::infinity();
    double minY = std::numeric_limits<double>::infinity();
    double maxX = -std::numeric_limits<double>::infinity();
    double maxY = -std::numeric_limits<double>::infinity();

    bool IsEmpty() const { return minX > maxX; }
    void Add(Point p) {
        if (p.x < minX) minX = p.x;
        if (p.x > maxX) maxX = p.x;
        if (p.y < minY) minY = p.y;
        if (p.y > maxY) maxY = p.y;
    }
};

// The shapes of the picture. Contours are kept glyph by glyph, since the
// contours of one glyph are filled together (its holes stay open).
struct Drawing {
    std::vector<Point> points;              // all contours' points, in order
    std::vector<std::size_t> contourEnds;   // one past each contour's last point
    std::vector<std::size_t> glyphEnds;     // one past each glyph's last contour
    std::vector<Segment> segments;          // loose segments (an exchange file's line records)
    Box bounds;                             // of everything above

    bool IsEmpty() const { return contourEnds.empty() && segments.empty(); }
};

}  // namespace writers
