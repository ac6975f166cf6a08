#include "mojicad/layout.h"

#include <memory>
#include <system_error>

#include "mojicad/pipeline.h"
#include "platform/platform.h"
#include "util/run_stop.h"
#include "util/text.h"

namespace mojicad {

namespace {

// Receives a glyph's placed contours and writes each segment, the closing one
// included, as a line record. A segment starts where the one before it ended.
class SegmentWriter : public layout::PlacedSink {
public:
    SegmentWriter(exchange::ExchangeState& state, util::OutputBuffer& out) : state_(state), out_(out) {}

    void ContourStart(layout::Point p) override { first_ = last_ = p; }
    void ContourPoint(layout::Point p) override {
        EmitSegment(last_, p);
        last_ = p;
    }
    void ContourEnd() override { EmitSegment(last_, first_); }

private:
    void EmitSegment(layout::Point p1, layout::Point p2) {
        exchange::WriteLineRecord(state_, p1.x, p1.y, p2.x, p2.y, out_);
    }

    exchange::ExchangeState& state_;
    util::OutputBuffer& out_;
    layout::Point first_;
    layout::Point last_;
};

layout::TextStyle StyleOf(const ConverterSettings& s) { return {s.width, s.height, s.step, s.pitch, s.vertical}; }

}  // namespace

void WriteTextLines(font::StrokeFont& font, std::string_view text, const layout::TextStyle& style,
                    exchange::RealPoint origin, double angle, exchange::ExchangeState& state,
                    util::OutputBuffer& out) {
    SegmentWriter writer(state, out);
    layout::LayoutText(font, text, style, {origin.x, origin.y}, angle, writer);
}

void LayoutText(Converter& converter, exchange::RealPoint origin, double angle) {
    ConverterSettings& s = converter.settings;
    const std::string text = s.drawText;
    s.drawText.clear();
    WriteTextLines(converter.font, text, StyleOf(s), origin, angle, converter.state,
                   converter.session.outgoing());
}

namespace {

// The records from the first on; the text records drawn here, and from the
// one after the first kSerialTexts on by the workers where there are any.
void CopyRecords(Converter& converter, std::unique_ptr<CopyPipeline>& pipeline, std::size_t& utf8Line) {
    ConverterSettings& s = converter.settings;
    exchange::ExchangeState& state = converter.state;
    bool serialOnly = s.copyWorkers <= 1 || converter.fontBase.empty();
    int texts = 0;
    do {
        exchange::ReadRecord(state, converter.session.incoming());
        const exchange::RecordCode rc = state.recordCode;
        if (rc == exchange::code::kHorizontalText || rc == exchange::code::kVerticalText) {
            if (utf8Line == 0 && util::IsUtf8WithNonAscii(state.recordText)) {
                utf8Line = converter.session.incoming().LinesRead();
            }
            s.vertical = rc == exchange::code::kVerticalText;
            const exchange::RealPoint origin{state.recordValues[1], state.recordValues[2]};
            const double angle = DirectionAngle(state.recordValues[3], state.recordValues[4]);
            if (!pipeline && !serialOnly && ++texts > kSerialTexts) {
                // The converter's own font files first: the workers take
                // only what the system gives beyond them.
                if (!converter.font.OpenFiles()) serialOnly = true;
            }
            if (!pipeline && !serialOnly && texts > kSerialTexts) {
                try {
                    pipeline = std::make_unique<CopyPipeline>(converter.session.outgoing(), converter.fontBase,
                                                              s.copyWorkers);
                } catch (const std::system_error&) {
                    serialOnly = true;  // no threads or no files to be had: on alone
                }
            }
            if (pipeline) {
                pipeline->Text(state.recordText, StyleOf(s), origin, angle);
            } else {
                s.drawText = state.recordText;
                LayoutText(converter, origin, angle);
            }
            continue;
        }
        if (rc == exchange::code::kTextType) {
            // A text type or group without a table entry leaves the sizes as they were.
            layout::TextStyle style = StyleOf(s);
            if (layout::TextTypeSizes(state, style)) {
                s.width = style.width;
                s.height = style.height;
                s.step = style.step;
            }
        }
        if (s.echoRecords && rc > 0) {
            if (pipeline) {
                pipeline->Echo(state, rc);
            } else {
                exchange::WriteRecord(state, rc, converter.session.outgoing());
            }
        }
    } while (state.recordCode != exchange::code::kEndOfFile);
}

}  // namespace

void RunCopyMode(Converter& converter) {
    if (converter.settings.echoRecords) converter.session.WriteMessage("hd", "");
    std::unique_ptr<CopyPipeline> pipeline;
    std::size_t utf8Line = 0;  // the first text item that looks like UTF-8
    try {
        CopyRecords(converter, pipeline, utf8Line);
    } catch (...) {
        // A stop of the reader's own (a record that cannot be read) comes
        // after everything handed over before it, unless one of those stops
        // first. (After a stop of the pipeline's own this does nothing.)
        if (pipeline) pipeline->Finish();
        throw;
    }
    if (pipeline) pipeline->Finish();
    // Drawn as Shift-JIS, such a text shows the wrong glyphs without a word.
    if (utf8Line != 0) {
        platform::WriteStandardError(std::string("mojicad: ") + exchange::kExchangeFile + " line " +
                                     std::to_string(utf8Line) +
                                     " looks like UTF-8; convert it with iconv -t CP932 (the file is Shift-JIS)");
    }
}

void RunTextMode(Converter& converter) {
    exchange::ExchangeState& state = converter.state;
    do {
        exchange::ReadRecord(state, converter.session.incoming());
    } while (state.recordCode != exchange::code::kEndOfFile);
    LayoutText(converter, state.hostPoints[1], layout::DefaultAngle(converter.settings.vertical));
}

}  // namespace mojicad
