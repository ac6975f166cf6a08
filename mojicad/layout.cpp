#include "mojicad/layout.h"

#include <cmath>

#include "font/glyph_walk.h"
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
          sinPitch_(std::sin(converter.settings.pitch)),
          cosPitch_(std::cos(converter.settings.pitch)),
          vertical_(converter.settings.vertical) {}

    void SetCell(double penAdvance, double cellWidth, double cellHeight) {
        penAdvance_ = penAdvance;
        cellWidth_ = cellWidth;
        cellHeight_ = cellHeight;
    }

    // The walk hands on ordinary points only: no segment has an end marker
    // at either end.
    void ContourStart(int x, int y) override { first_ = last_ = Place(ToLocal(x, y)); }
    void ContourPoint(int x, int y) override {
        const exchange::RealPoint p = Place(ToLocal(x, y));
        EmitSegment(last_, p);
        last_ = p;
    }
    void ContourEnd() override { EmitSegment(last_, first_); }
    void GlyphEnd() override {}

private:
    struct Local {
        double u;
        double v;
    };

    Local ToLocal(int x, int y) const {
        if (vertical_) {
            return {InRealRange(y / 1023.0 * cellWidth_ + penAdvance_), x / 1023.0 * cellHeight_};
        }
        return {InRealRange(x / 1023.0 * cellWidth_ + penAdvance_), (1023 - y) / 1023.0 * cellHeight_};
    }

    exchange::RealPoint Place(Local p) const {
        const double w = InRealRange(p.u + InRealRange(p.v * sinPitch_ / cosPitch_));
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
    double sinPitch_;
    double cosPitch_;
    bool vertical_;
    double penAdvance_ = 0;
    double cellWidth_ = 0;
    double cellHeight_ = 0;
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
    double penAdvance = 0;
    const std::string text = s.drawText;
    s.drawText.clear();
    std::size_t pos = 0;
    while (pos < text.size()) {
        font::Character c = font::NextCharacter(text, pos);
        if (c.fullWidth) {
            writer.SetCell(penAdvance, s.width, s.height);
            font::WalkGlyph(converter.font, c.code, writer);
            penAdvance = InRealRange(penAdvance + s.step);
        } else {
            if (s.vertical) {
                writer.SetCell(penAdvance, s.width, s.height / 2);
            } else {
                writer.SetCell(penAdvance, s.width / 2, s.height);
            }
            font::WalkGlyph(converter.font, c.code, writer);
            penAdvance = InRealRange(penAdvance + s.step / 2);
        }
    }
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
