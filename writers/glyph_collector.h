// The placed contours of each glyph gathered for a writer that takes a glyph
// whole (DXF, the machine formats): the points of every contour, whether it
// is closed, handed over at the glyph's end. The contours' room is kept from
// glyph to glyph, so that a long text costs no allocation a glyph.
#pragma once

#include <cstddef>
#include <vector>

#include "layout/layout.h"
#include "util/run_stop.h"
#include "writers/paths.h"

namespace writers {

class GlyphCollector : public layout::PlacedSink {
public:
    void ContourStart(layout::Point p) override {
        if (used_ == room_.size()) room_.emplace_back();
        room_[used_++].clear();
        Add(p);
    }
    void ContourPoint(layout::Point p) override { Add(p); }
    void ContourEnd(font::ContourKind kind) override { closed_.push_back(kind == font::ContourKind::kClosed); }
    void GlyphEnd() override {
        if (used_ != 0) OnGlyph(room_.data(), used_, closed_);
        used_ = 0;
        closed_.clear();
    }

protected:
    // A glyph with contours: contours[0] to contours[count - 1], closed[k]
    // for each. The contours may be changed or moved from (a moved-from one
    // is room still); they are cleared before they are used again.
    virtual void OnGlyph(Contour* contours, std::size_t count, const std::vector<bool>& closed) = 0;

private:
    // As the line records do: a point beyond the real type's range ends the
    // run with run-time error 205.
    void Add(layout::Point p) { room_[used_ - 1].push_back({util::InRealRange(p.x), util::InRealRange(p.y)}); }

    std::vector<Contour> room_;
    std::size_t used_ = 0;  // contours of the glyph being laid out
    std::vector<bool> closed_;
};

}  // namespace writers
