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
    // Threads that format the entities of a large document side by side
    // (the bytes are the same with any number).
    int workers = 1;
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

// Points in one block grown by realloc, which moves a large block to its new
// size without copying it (and without touching new pages for the copy).
class PointStore {
public:
    PointStore() = default;
    ~PointStore();
    PointStore(const PointStore&) = delete;
    PointStore& operator=(const PointStore&) = delete;

    void Append(const layout::Point* points, std::size_t count);
    const layout::Point* data() const { return points_; }
    std::size_t size() const { return size_; }

private:
    layout::Point* points_ = nullptr;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
};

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

    // The writer's own: the entities of glyphs first to end (not included),
    // the first of them taking handle firstHandle, formatted by g.
    template <class G>
    void WriteGlyphs(G& g, std::size_t first, std::size_t end, unsigned firstHandle) const;
    // The handles the entities of a glyph take.
    unsigned HandlesOfGlyph(std::size_t glyph) const;

private:
    DxfOptions options_;
    PointStore points_;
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
