// Writing a drawing as an SVG picture.
#pragma once

#include <ostream>

#include "writers/picture.h"

namespace writers {

struct SvgStyle {
    double strokeWidth = 0;  // in drawing units; 0: a few pixels of the picture
    bool fill = false;       // fill the contours, each glyph's with the nonzero rule
    double longerSide = 1024;  // the picture's width or height, whichever is larger, in pixels
};

// Where the picture looks, in SVG user units: the drawing's box with a
// margin, y turned over (SVG y = -y), and the stroke width in use.
struct SvgFrame {
    double x = 0;
    double y = 0;
    double width = 1;
    double height = 1;
    double strokeWidth = 0;
};

SvgFrame FrameOf(const Drawing& drawing, const SvgStyle& style);

// The whole picture: each glyph as one path of closed subpaths (one per
// contour), each segment as a line. An empty drawing gives an empty picture.
void WriteSvg(const Drawing& drawing, const SvgStyle& style, std::ostream& out);

}  // namespace writers
