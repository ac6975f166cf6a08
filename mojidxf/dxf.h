// The DXF file of outline text: each glyph's contours as closed polylines
// (R2000 LWPOLYLINE, or R12 POLYLINE/VERTEX/SEQEND), outer contours
// counter-clockwise and holes clockwise, optionally a solid HATCH per glyph.
// 1 drawing unit = 1 mm.
#pragma once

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

// The document: glyphs are added as they are laid out; Write puts out the
// whole file.
class DxfDocument {
public:
    explicit DxfDocument(DxfOptions options);

    void AddGlyph(std::vector<Contour> contours);
    void Write(util::OutputBuffer& out) const;

private:
    void AddPolyline(const Contour& contour);
    void AddHatch(const std::vector<Contour>& contours, const std::vector<bool>& holes);
    std::string Handle();

    DxfOptions options_;
    std::string entities_;  // the ENTITIES section's content
    unsigned nextHandle_;
    bool any_ = false;
    layout::Point min_;
    layout::Point max_;
};

}  // namespace mojidxf
