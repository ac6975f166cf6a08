#include "mojicad/layout.h"

#include "util/run_stop.h"

namespace mojicad {

namespace {

// Receives a glyph's placed contours and writes each segment, the closing one
// included, as a line record. A segment starts where the one before it ended.
class SegmentWriter : public layout::PlacedSink {
public:
    explicit SegmentWriter(Converter& converter) : converter_(converter), out_(converter.session.outgoing()) {}

    void ContourStart(layout::Point p) override { first_ = last_ = p; }
    void ContourPoint(layout::Point p) override {
        EmitSegment(last_, p);
        last_ = p;
    }
    void ContourEnd() override { EmitSegment(last_, first_); }

private:
    void EmitSegment(layout::Point p1, layout::Point p2) {
        exchange::WriteLineRecord(converter_.state, p1.x, p1.y, p2.x, p2.y, out_);
    }

    Converter& converter_;
    util::OutputBuffer& out_;
    layout::Point first_;
    layout::Point last_;
};

}  // namespace

void LayoutText(Converter& converter, exchange::RealPoint origin, double angle) {
    ConverterSettings& s = converter.settings;
    SegmentWriter writer(converter);
    const std::string text = s.drawText;
    s.drawText.clear();
    layout::LayoutText(converter.font, text, {s.width, s.height, s.step, s.pitch, s.vertical},
                       {origin.x, origin.y}, angle, writer);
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
            // A text type or group without a table entry leaves the sizes as they were.
            layout::TextStyle style{s.width, s.height, s.step, s.pitch, s.vertical};
            if (layout::TextTypeSizes(state, style)) {
                s.width = style.width;
                s.height = style.height;
                s.step = style.step;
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
    LayoutText(converter, state.hostPoints[1], layout::DefaultAngle(converter.settings.vertical));
}

}  // namespace mojicad
