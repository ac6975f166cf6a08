// Copy mode on several threads: the converter reads the records and keeps
// the exchange state in record order as before; each text record goes, with
// the sizes it is drawn with, to one of the workers, which lays it out into
// line records with its own font reader; everything goes into the exchange
// file strictly in record order, the records written back included, through
// the session's own output buffer, line by line as a single thread appends
// them (the lines of a large block written from the block itself, without a
// copy, at the same places). So the result is the same byte for byte, and a
// stop (run-time error, a font file that cannot be opened) ends the run at
// the same record with the same bytes written before it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "exchange/records.h"
#include "font/line_font.h"
#include "font/stroke_font.h"
#include "layout/layout.h"
#include "mojicad/line_records.h"
#include "util/ordered_map.h"
#include "util/real_text.h"
#include "util/text_file.h"

namespace mojicad {

class CopyPipeline : private util::OrderedStage {
public:
    // Starts that many worker threads, each with the stroke font of fontBase,
    // or all with lineFont where it is not null; throws std::system_error
    // where the system refuses a thread.
    CopyPipeline(util::OutputBuffer& out, const std::string& fontBase, font::LineFont* lineFont, int workers);
    ~CopyPipeline();

    // A text record, drawn in style from origin at angle (radians).
    void Text(const std::string& text, const layout::TextStyle& style, exchange::RealPoint origin, double angle);
    // The record of that code as it stands in state, to be written back.
    void Echo(const exchange::ExchangeState& state, exchange::RecordCode recordCode);
    // Writes everything handed over; throws the first stop in record order.
    void Finish();

    // What a line record takes: four numbers, three blanks, CR LF.
    static constexpr std::size_t kLineRecordSize = 4 * util::kRealTextSize + 3 + 2;

private:
    // Texts that follow one another go to a worker together, as many as
    // make about kBatchBytes of line records by the texts drawn before, so
    // that short texts do not cost a hand-over each.
    static constexpr std::size_t kBatchBytes = 1 << 14;
    static constexpr std::size_t kMaxBatchTexts = 32;
    static constexpr std::size_t kMaxBatchBytes = 2048;  // of the texts themselves
    struct TextRecord {
        layout::TextStyle style;
        exchange::RealPoint origin;
        double angle = 0;
        std::size_t end = 0;  // of its bytes in Item::bytes
    };
    struct Item {
        bool text = false;
        std::vector<TextRecord> texts;  // one after another
        std::string bytes;        // the texts' bytes, one after another
        exchange::RecordCode recordCode = 0;
        exchange::ExchangeState state;  // of a record to write back
    };
    // A worker's own: the font reader and its buffer (or the line font all
    // share), and a small buffer that fills the item's blocks.
    struct Worker : util::ByteSink {
        Worker();
        void Take(const char* data, std::size_t size) override { blocks->Write(data, size); }

        font::StrokeFont font;
        unsigned char fontBuffer[1024];
        font::GlyphSource* glyphs = &font;
        util::OutputBuffer lines;
        util::BlockOutput* blocks = nullptr;
    };

    // Hands the texts gathered so far over, if any.
    void HandOverTexts();

    void Transform(int worker, std::size_t slot, util::BlockOutput& out) override;
    void Pass(std::size_t slot, const char* data, std::size_t size) override;
    void Passed(std::size_t slot) override;
    void Unkeep() override;

    static constexpr std::size_t kNoSlot = static_cast<std::size_t>(-1);
    util::OutputBuffer& out_;
    std::vector<Item> items_;
    std::vector<std::unique_ptr<Worker>> workers_;
    std::size_t gathering_ = kNoSlot;  // the slot of the texts not handed over yet
    // Line record bytes per text, from the texts passed on: at first as if
    // each text made a whole batch.
    double bytesPerText_ = kBatchBytes;
    std::size_t itemBytes_ = 0;  // of the item being passed on
    // A line record split between two blocks: its first part.
    char partial_[kLineRecordSize];
    std::size_t partialSize_ = 0;
    // A piece of a block this large or more is written from the block.
    static constexpr std::size_t kLeastShared = 1 << 11;
    // Last: its workers stop before what they use goes.
    std::unique_ptr<util::OrderedMap> map_;
};

}  // namespace mojicad
