/*
 * Turns each glyph's paths into pen events that a derived writer puts into its own format, and
 * picks a format from a file name. The pen state outlives a glyph, so a run may span several of
 * them. A run lasts until a path starts elsewhere or follows Interrupt, or until EndRun lifts the
 * pen.
 */
#include "writers/plot.h"

#include <cctype>

#include "writers/number_text.h"

namespace writers {

void PlotWriter::Glyph(const GlyphPaths& glyph) {
    for (std::size_t k = 0; k < glyph.size(); ++k) DrawPath(glyph.contours[k], glyph.closed[k]);
}

void PlotWriter::DrawPath(const Contour& path, bool closed) {
    if (path.empty()) return;
    // Coordinates are compared exactly. After Interrupt the pen still counts as down, so the next
    // path lifts before it travels.
    if (!(down_ && continued_ && path[0].x == pen_.x && path[0].y == pen_.y)) {
        if (down_) Lift();
        TravelTo(path[0]);
        Lower();
        down_ = true;
        continued_ = true;
    }
    for (std::size_t i = 1; i < path.size(); ++i) CutTo(path[i]);
    if (closed && path.size() > 1) Close(path[0]);
    pen_ = closed ? path[0] : path.back();
}

void PlotWriter::EndRun() {
    if (down_) Lift();
    down_ = false;
}

void PlotWriter::AppendFixed(double x, int decimals, bool trimZeros) {
    char text[kFixedTextSize];
    out_.Append(std::string_view(text, FixedText(x, decimals, text, trimZeros)));
}

char* PlotWriter::PutFixed(char* text, double x, int decimals) { return text + FixedText(x, decimals, text); }

bool FormatOfFileName(const std::string& name, PlotFormat& format) {
    // Separators are searched too, so a dot in a directory name does not count: "a.nc/part" stops
    // at the slash and gives false.
    const std::size_t dot = name.find_last_of("./\\");
    if (dot == std::string::npos || name[dot] != '.') return false;
    std::string extension;
    for (std::size_t i = dot + 1; i < name.size(); ++i) {
        extension += static_cast<char>(std::tolower(static_cast<unsigned char>(name[i])));
    }
    if (extension == "gcode" || extension == "nc" || extension == "ngc" || extension == "tap") {
        format = PlotFormat::kGcode;
    } else if (extension == "plt" || extension == "hpgl" || extension == "hpg") {
        format = PlotFormat::kHpgl;
    } else if (extension == "svg") {
        format = PlotFormat::kSvg;
    } else {
        return false;
    }
    return true;
}

}  // namespace writers
