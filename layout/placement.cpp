/*
 * Turns the grid points of a text's glyphs into drawing points and passes them to a PlacedSink as
 * they come. LayoutText sets up one Placement for the line and a walker that refers to it; for
 * each character it sets the new cell, then the font's walk drives the walker, which places and
 * forwards each point.
 */
#include <cmath>

#include "layout/layout.h"
#include "util/trig.h"

namespace layout {

namespace {

using util::InRealRange;
using util::kPi;

// Places each grid point of the walk and hands it on.
class PlacingWalker : public font::OutlineSink {
public:
    PlacingWalker(const Placement& placement, PlacedSink& sink) : placement_(placement), sink_(sink) {}

    // The walk hands on ordinary points only: no end markers.
    void ContourStart(int x, int y) override { sink_.ContourStart(placement_.Place(x, y)); }
    void ContourPoint(int x, int y) override { sink_.ContourPoint(placement_.Place(x, y)); }
    void ContourEnd(font::ContourKind kind) override { sink_.ContourEnd(kind); }
    // LayoutText reports the end of each glyph itself, so that a character the font lacks gets one
    // too; forwarding it here could report it twice.
    void GlyphEnd() override {}

private:
    const Placement& placement_;
    PlacedSink& sink_;
};

}  // namespace

double DirectionAngle(double dx, double dy) {
    if (dx == 0) {
        if (dy > 0) return kPi / 2;
        return 3 * kPi / 2;
    }
    // The arctangent covers only -pi/2 to pi/2, so the signs pick the turn to add: 1,-1 has slope
    // -1 and goes from -pi/4 to 7 pi/4, while -1,1 has the same slope and goes to 3 pi/4.
    const double slope = InRealRange(dy / dx);
    if (dx > 0) {
        if (dy >= 0) return util::Atan(slope);
        return util::Atan(slope) + 2 * kPi;
    }
    return util::Atan(slope) + kPi;
}

Placement::Placement(Point origin, double angle, double pitch, bool vertical)
    : origin_(origin), sinAngle_(util::Sin(angle)), cosAngle_(util::Cos(angle)), slant_(pitch), vertical_(vertical) {}

Point Placement::Place(int x, int y) const {
    const LinePoint p = ToLine(cell_, x, y, vertical_);
    const double w = slant_.Apply(p);
    // The sums are checked by whoever writes the point out (the line
    // records check their end points).
    return {InRealRange(w * cosAngle_ - p.v * sinAngle_) + origin_.x,
            InRealRange(w * sinAngle_ + p.v * cosAngle_) + origin_.y};
}

void LayoutText(font::GlyphSource& font, std::string_view text, const TextStyle& style, Point origin,
                double angle, PlacedSink& sink) {
    Placement placement(origin, angle, style.pitch, style.vertical);
    PlacingWalker walker(placement, sink);
    ForEachCharacter(text, {style.width, style.height, style.step, style.vertical},
                     [&](font::GlyphCode code, const Cell& cell) {
                         // The walker places points through this same placement, so the cell must
                         // be set before the walk starts.
                         placement.SetCell(cell);
                         WalkCharacter(font, code, cell, style.vertical, walker);
                         sink.GlyphEnd();
                     });
}

void TextTypeSizes(double width, double height, double gap, double scale, TextStyle& style) {
    style.width = InRealRange(width * scale);
    style.height = InRealRange(height * scale);
    style.step = InRealRange(InRealRange(gap + width) * scale);
}

}  // namespace layout
