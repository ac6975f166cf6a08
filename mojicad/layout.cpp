#include "mojicad/layout.h"

#include <cmath>

#include "font/glyph_walk.h"
#include "layout/layout.h"
#include "util/real_text.h"
#include "util/run_stop.h"

namespace mojicad {

namespace {

// Every result that could leave the real type's range is checked where it
// arises (util::InRealRange): the run ends with run-time error 205.
using util::InRealRange;

// Receives a glyph's contours and writes each segment, the closing one
// included, as a line record. Each point is placed once: a segment starts
// where the one before it ended.
class SegmentWriter : public font::OutlineSink {
public:
    SegmentWriter(Converter& converter, exchange::RealPoint origin, double angle)
        : converter_(converter),
          out_(converter.session.outgoing()),
          origin_(origin),
          sinAngle_(std::sin(angle)),
          cosAngle_(std::cos(angle)),
          slant_(converter.settings.pitch),
          vertical_(converter.settings.vertical) {}

    void SetCell(const layout::Cell& cell) { cell_ = cell; }

    // The walk hands on ordinary points only: no segment has an end marker
    // at either end.
    void ContourStart(int x, int y) override { first_ = last_ = Place(layout::ToLine(cell_, x, y, vertical_)); }
    void ContourPoint(int x, int y) override {
        const exchange::RealPoint p = Place(layout::ToLine(cell_, x, y, vertical_));
        EmitSegment(last_, p);
        last_ = p;
    }
    void ContourEnd() override { EmitSegment(last_, first_); }
    void GlyphEnd() override {}

private:
    // Slanted, turned by the angle and moved to the origin.
    exchange::RealPoint Place(layout::LinePoint p) const {
        const double w = slant_.Apply(p);
        // The sums are checked here; WriteLineRecord checks the end points.
        return {InRealRange(w * cosAngle_ - p.v * sinAngle_) + origin_.x,
                InRealRange(w * sinAngle_ + p.v * cosAngle_) + origin_.y};
    }

    void EmitSegment(exchange::RealPoint p1, exchange::RealPoint p2) {
        exchange::WriteLineRecord(converter_.state, p1.x, p1.y, p2.x, p2.y, out_);
    }

    Converter& converter_;
    util::OutputBuffer& out_;
    exchange::RealPoint origin_;
    double sinAngle_;
    double cosAngle_;
    layout::Slant slant_;
    bool vertical_;
    layout::Cell cell_;
    exchange::RealPoint first_;
    exchange::RealPoint last_;
};

}  // namespace

double DirectionAngle(double dx, double dy) {
    if (dx == 0) {
        if (dy > 0) return kPi / 2;
        return 3 * kPi / 2;
    }
    const double slope = InRealRange(dy / dx);
    if (dx > 0) {
        if (dy >= 0) return std::atan(slope);
        return std::atan(slope) + 2 * kPi;
    }
    return std::atan(slope) + kPi;
}

void LayoutText(Converter& converter, exchange::RealPoint origin, double angle) {
    ConverterSettings& s = converter.settings;
    SegmentWriter writer(converter, origin, angle);
    const std::string text = s.drawText;
    s.drawText.clear();
    layout::ForEachCharacter(text, {s.width, s.height, s.step, s.vertical},
                             [&](font::GlyphCode code, const layout::Cell& cell) {
                                 writer.SetCell(cell);
                                 layout::WalkCharacter(converter.font, code, s.vertical, writer);
                             });
}

void RunCopyMode(Converter& converter) {
    ConverterSettings& s = converter.settings;
    exchange::ExchangeState& state = converter.state;
    if (s.echoRecords) converter.session.WriteMessage("hd", "");
    do {
        exchange::ReadRecord(state, converter.session.incoming());
        const exchange::RecordCode rc = state.recordCode;
        if (rc == exchange::code::kHorizontalText || rc == exchange::code::kVerticalText) {
            s.vertical = rc == exchange::code::kVerticalText;
            s.drawText = state.recordText;
            LayoutText(converter, {state.recordValues[1], state.recordValues[2]},
                       DirectionAngle(state.recordValues[3], state.recordValues[4]));
            continue;
        }
        if (rc == exchange::code::kTextType) {
            const int k = state.textType;
            const int g = state.groupNumber;
            // A text type or group without a table entry leaves the sizes as they were.
            if (k >= 1 && k <= 10 && g >= 0 && g <= 15) {
                const double scale = state.groupScales[g];
                s.width = InRealRange(state.typeWidths[k] * scale);
                s.height = InRealRange(state.typeHeights[k] * scale);
                s.step = InRealRange(InRealRange(state.typeSpacings[k] + state.typeWidths[k]) * scale);
            }
        }
        if (s.echoRecords && rc > 0) exchange::WriteRecord(state, rc, converter.session.outgoing());
    } while (state.recordCode != exchange::code::kEndOfFile);
}

void RunTextMode(Converter& converter) {
    exchange::ExchangeState& state = converter.state;
    do {
        exchange::ReadRecord(state, converter.session.incoming());
    } while (state.recordCode != exchange::code::kEndOfFile);
    LayoutText(converter, state.hostPoints[1], converter.settings.vertical ? 3 * kPi / 2 : 0);
}

}  // namespace mojicad
