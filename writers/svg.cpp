#include "writers/svg.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "writers/number_text.h"

namespace writers {

namespace {

// The margin around the drawing, as a part of its larger side.
constexpr double kMarginShare = 0.05;
// The default stroke width in pixels of the picture at its own size.
constexpr double kStrokePixels = 2;

void AppendNumber(std::string& text, double value) { text += NumberText(value); }

void AppendPoint(std::string& text, Point p) {
    AppendNumber(text, p.x);
    text += ' ';
    AppendNumber(text, -p.y);
}

// Appends name="value" with a leading blank.
void AppendAttribute(std::string& text, const char* name, double value) {
    text += ' ';
    text += name;
    text += "=\"";
    AppendNumber(text, value);
    text += '"';
}

}  // namespace

SvgFrame FrameOf(const Drawing& drawing, const SvgStyle& style) {
    SvgFrame frame;
    const Box& box = drawing.bounds;
    const double longerSide = style.longerSide > 0 ? style.longerSide : 1024;
    if (box.IsEmpty()) {
        frame.strokeWidth = style.strokeWidth > 0 ? style.strokeWidth : kStrokePixels / longerSide;
        return frame;
    }
    const double boxWidth = box.maxX - box.minX;
    const double boxHeight = box.maxY - box.minY;
    double extent = std::max(boxWidth, boxHeight);
    if (!(extent > 0)) extent = 1;  // a single point
    // Without a width given, the strokes come out a few pixels wide however
    // large the drawing is.
    frame.strokeWidth = style.strokeWidth > 0
                            ? style.strokeWidth
                            : kStrokePixels * extent * (1 + 2 * kMarginShare) / longerSide;
    const double margin = std::max(extent * kMarginShare, frame.strokeWidth);
    frame.x = box.minX - margin;
    frame.y = -box.maxY - margin;
    frame.width = boxWidth + 2 * margin;
    frame.height = boxHeight + 2 * margin;
    return frame;
}

namespace {

// The XML declaration, the svg element of the picture's size in pixels and
// its view box, the white background, and the group that strokes (or
// fills) everything in it.
void AppendHeader(std::string& text, const SvgFrame& frame, const SvgStyle& style) {
    const double larger = std::max(frame.width, frame.height);
    const double longerSide = style.longerSide > 0 ? style.longerSide : 1024;
    const double pixelWidth = std::max(1.0, std::round(longerSide * frame.width / larger));
    const double pixelHeight = std::max(1.0, std::round(longerSide * frame.height / larger));

    text += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    text += "<svg xmlns=\"http://www.w3.org/2000/svg\"";
    AppendAttribute(text, "width", pixelWidth);
    AppendAttribute(text, "height", pixelHeight);
    text += " viewBox=\"";
    AppendNumber(text, frame.x);
    text += ' ';
    AppendNumber(text, frame.y);
    text += ' ';
    AppendNumber(text, frame.width);
    text += ' ';
    AppendNumber(text, frame.height);
    text += "\">\n";
    text += "<rect";
    AppendAttribute(text, "x", frame.x);
    AppendAttribute(text, "y", frame.y);
    AppendAttribute(text, "width", frame.width);
    AppendAttribute(text, "height", frame.height);
    text += " fill=\"white\"/>\n";

    text += "<g stroke=\"black\"";
    AppendAttribute(text, "stroke-width", frame.strokeWidth);
    text += " stroke-linejoin=\"round\" stroke-linecap=\"round\"";
    text += style.fill ? " fill=\"black\" fill-rule=\"nonzero\">\n" : " fill=\"none\">\n";
}

// One glyph as one path, each of its contours a closed subpath (filled
// together, its contours leave holes open): the contours up to glyphEnd,
// from contour on, their points from point on; both move past them.
void AppendGlyphPath(std::string& text, const Drawing& drawing, std::size_t glyphEnd, std::size_t& contour,
                     std::size_t& point) {
    text += "<path d=\"";
    for (; contour < glyphEnd; ++contour) {
        const std::size_t contourEnd = drawing.contourEnds[contour];
        if (point == contourEnd) continue;
        if (text.back() != '"') text += ' ';
        text += 'M';
        AppendPoint(text, drawing.points[point++]);
        for (; point < contourEnd; ++point) {
            text += " L";
            AppendPoint(text, drawing.points[point]);
        }
        text += " Z";
    }
    text += "\"/>\n";
}

void AppendSegment(std::string& text, const Segment& s) {
    text += "<line";
    AppendAttribute(text, "x1", s.from.x);
    AppendAttribute(text, "y1", -s.from.y);
    AppendAttribute(text, "x2", s.to.x);
    AppendAttribute(text, "y2", -s.to.y);
    text += "/>\n";
}

}  // namespace

void WriteSvg(const Drawing& drawing, const SvgStyle& style, std::ostream& out) {
    std::string text;
    AppendHeader(text, FrameOf(drawing, style), style);
    out << text;
    std::size_t contour = 0;
    std::size_t point = 0;
    for (std::size_t glyphEnd : drawing.glyphEnds) {
        text.clear();
        AppendGlyphPath(text, drawing, glyphEnd, contour, point);
        out << text;
    }
    for (const Segment& s : drawing.segments) {
        text.clear();
        AppendSegment(text, s);
        out << text;
    }
    out << "</g>\n</svg>\n";
}

}  // namespace writers
