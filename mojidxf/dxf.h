// The DXF file of outline text: each glyph's contours as closed polylines
// (R2000 LWPOLYLINE, or R12 POLYLINE/VERTEX/SEQEND), outer contours
// counter-clockwise and holes clockwise, optionally a solid HATCH per glyph.
// 1 drawing unit = 1 mm.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "layout/layout.h"
#include "util/text_file.h"

namespace mojidxf {

using Contour = std::vector<layout::Point>;

enum class DxfVersion { R12, R2000 };

struct DxfOptions {
    DxfVersion version = DxfVersion::R2000;
    std::string layer = "TEXT";
    int color = 7;      // ACI
    bool fill = false;  // a solid HATCH per glyph (R2000 only)
};

// The shortest text that reads back to the same double, with a point
// whatever the locale; negative zero is written as 0.
std::string NumberText(double x);

// Twice the signed area (positive: counter-clockwise in a y-up frame).
double SignedArea2(const Contour& contour);

// True when p lies inside the polygon (even-odd rule).
bool Inside(layout::Point p, const Contour& polygon);

// Orients a glyph's contours: a contour whose first vertex lies inside an
// odd number of the glyph's other contours is a hole and runs clockwise, any
// other runs counter-clockwise. A contour is reversed (its first vertex kept
// first) only where its signed area has the wrong sign; one without area is
// left as it is. Returns, per contour, whether it is a hole.
std::vector<bool> OrientContours(std::vector<Contour>& contours);
std::vector<bool> OrientContours(Contour* contours, std::size_t count);

// The document: glyphs are added as they are laid out and kept as their
// points (a sixteenth of the text they become); Write formats the whole file
// straight into the output.
class DxfDocument {
public:
    explicit DxfDocument(DxfOptions options);

    // Orients the contours in place (OrientContours) and keeps them; the
    // caller may reuse them afterwards.
    void AddGlyph(Contour* contours, std::size_t count);
    void AddGlyph(std::vector<Contour>& contours) { AddGlyph(contours.data(), contours.size()); }
    void AddGlyph(std::vector<Contour>&& contours) { AddGlyph(contours); }
    void Write(util::OutputBuffer& out) const;

private:
    DxfOptions options_;
    std::vector<layout::Point> points_;
    // Per contour kept (contours without points are left out): where its
    // points end in points_, and whether it is a hole.
    std::vector<std::size_t> contourEnds_;
    std::vector<bool> holes_;
    // Per glyph: where its contours end in contourEnds_.
    std::vector<std::size_t> glyphEnds_;
    unsigned nextHandle_;  // the entities' handles are counted as glyphs come
    bool any_ = false;
    layout::Point min_;
    layout::Point max_;
};

}  // namespace mojidxf
