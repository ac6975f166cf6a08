/*
 * Writes the paths as SVG path elements inside one group that carries the stroke. Begin must come
 * first, since it opens the svg and group elements that End closes. For each element, the base
 * class's DrawPath calls back into TravelTo, CutTo and Close, which append the path data.
 */
#include "writers/plot_svg.h"

#include <string_view>

#include "writers/number_text.h"

namespace writers {

namespace {

constexpr int kDecimals = 3;  // mm

}  // namespace

PlotSvgWriter::PlotSvgWriter(const Box& bounds, const PlotSvgSettings& settings, util::OutputBuffer& out)
    : PlotWriter(out), bounds_(bounds), settings_(settings) {
    // An empty box holds infinities, which would otherwise reach the size and view box.
    if (bounds_.IsEmpty()) bounds_.Add({0, 0});
}

void PlotSvgWriter::Begin() {
    // A box from 0,0 to 10,5 with a stroke of 0.1 gives a pad of 0.05, a size of 10.100 by 5.100
    // and a view box starting at -0.050 -5.050.
    const double pad = settings_.strokeWidth / 2;
    const double width = bounds_.maxX - bounds_.minX + 2 * pad;
    const double height = bounds_.maxY - bounds_.minY + 2 * pad;
    out_.Append("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"");
    AppendFixed(width, kDecimals);
    out_.Append("mm\" height=\"");
    AppendFixed(height, kDecimals);
    out_.Append("mm\" viewBox=\"");
    AppendFixed(bounds_.minX - pad, kDecimals);
    out_.AppendByte(' ');
    AppendFixed(-bounds_.maxY - pad, kDecimals);
    out_.AppendByte(' ');
    AppendFixed(width, kDecimals);
    out_.AppendByte(' ');
    AppendFixed(height, kDecimals);
    out_.Append("\">\n<g fill=\"none\" stroke=\"black\" stroke-width=\"");
    AppendFixed(settings_.strokeWidth, kDecimals, true);
    out_.Append("\" stroke-linejoin=\"round\" stroke-linecap=\"round\">\n");
}

void PlotSvgWriter::Glyph(const GlyphPaths& glyph) {
    if (settings_.fill) {
        AppendElement(glyph, true, true);
        AppendElement(glyph, false, false);
    } else {
        AppendElement(glyph, true, false);
    }
}

void PlotSvgWriter::AppendElement(const GlyphPaths& glyph, bool closed, bool filled) {
    // Without fill, one element of every path (closed stands for all).
    const auto taken = [&](std::size_t k) {
        return !glyph.contours[k].empty() && (!settings_.fill || glyph.closed[k] == closed);
    };
    // Finding the first path to draw before writing anything avoids an element with empty path
    // data.
    std::size_t k = 0;
    while (k < glyph.size() && !taken(k)) ++k;
    if (k == glyph.size()) return;
    out_.Append(filled ? "<path fill=\"black\" fill-rule=\"evenodd\" stroke=\"none\" d=\"" : "<path d=\"");
    // The pen may still be down from the element before; without this, a path starting there would
    // begin its data with L instead of the M that SVG requires.
    Interrupt();
    first_ = true;
    for (; k < glyph.size(); ++k) {
        if (taken(k)) DrawPath(glyph.contours[k], glyph.closed[k]);
    }
    out_.Append("\"/>\n");
}

void PlotSvgWriter::End() {
    EndRun();
    out_.Append("</g>\n</svg>\n");
}

void PlotSvgWriter::AppendPoint(const char* command, layout::Point p) {
    // Room for two numbers, plus the command and the blank between them.
    char text[2 * kFixedTextSize + 8];
    char* end = text;
    while (*command != '\0') *end++ = *command++;
    end = PutFixed(end, p.x, kDecimals);
    *end++ = ' ';
    end = PutFixed(end, -p.y, kDecimals);
    out_.Append(std::string_view(text, static_cast<std::size_t>(end - text)));
}

void PlotSvgWriter::TravelTo(layout::Point p) {
    AppendPoint(first_ ? "M" : " M", p);
    first_ = false;
}

void PlotSvgWriter::CutTo(layout::Point p) { AppendPoint(" L", p); }

void PlotSvgWriter::Close(layout::Point) { out_.Append(" Z"); }

}  // namespace writers
