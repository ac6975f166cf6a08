#include "mojicad/copy_mode.h"

#include <memory>
#include <system_error>

#include "exchange/text_items.h"
#include "mojicad/pipeline.h"
#include "platform/platform.h"
#include "util/text.h"

namespace mojicad {

namespace {

// The records from the first on; the text records drawn here, and from the
// one after the first kSerialTexts on by the workers where there are any.
void CopyRecords(Converter& converter, std::unique_ptr<CopyPipeline>& pipeline, std::size_t& utf8Line) {
    ConverterSettings& s = converter.settings;
    exchange::ExchangeState& state = converter.state;
    bool serialOnly = s.copyWorkers <= 1 || (converter.fontBase.empty() && converter.lineFont == nullptr);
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
                if (converter.strokeFont != nullptr && !converter.strokeFont->OpenFiles()) serialOnly = true;
            }
            if (!pipeline && !serialOnly && texts > kSerialTexts) {
                try {
                    pipeline = std::make_unique<CopyPipeline>(converter.session.outgoing(), converter.fontBase,
                                                              converter.lineFont, s.copyWorkers);
                } catch (const std::system_error&) {
                    serialOnly = true;  // no threads or no files to be had: on alone
                }
            }
            if (pipeline) {
                NoteMissingCharacters(converter, state.recordText);
                pipeline->Text(state.recordText, StyleOf(s), origin, angle);
            } else {
                s.drawText = state.recordText;
                LayoutText(converter, origin, angle);
            }
            continue;
        }
        if (rc == exchange::code::kTextType) {
            // A text type or group without a table entry leaves the sizes as they were.
            double width = 0, height = 0, gap = 0, scale = 0;
            if (exchange::TextTypeValues(state, width, height, gap, scale)) {
                layout::TextStyle style = StyleOf(s);
                layout::TextTypeSizes(width, height, gap, scale, style);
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

}  // namespace mojicad
