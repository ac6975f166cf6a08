#include "mojicad/pipeline.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>

namespace mojicad {

namespace {

// A worker's lines go out in pieces of this size into the pool's blocks.
constexpr std::size_t kWorkerBuffer = 1 << 12;

util::OrderedMapShape Shape(int workers) {
    util::OrderedMapShape shape;
    shape.workers = workers;
    // Enough items ahead that no worker waits for the reader, and enough
    // blocks that finished texts can wait for their turn while every worker
    // fills one: 64 blocks of 32 KiB, 2 MiB whatever the number of workers.
    shape.slots = static_cast<std::size_t>(4 * workers);
    shape.blocks = 64;
    shape.blockSize = 1 << 15;
    // The blocks whose lines wait in the output buffer to be written from
    // where they lie: an output buffer's worth of the usual pieces (a batch
    // of texts, about kBatchBytes) and a few more; beyond that, the lines
    // of a block are copied into the buffer as those of small pieces are.
    shape.kept = 20;
    return shape;
}

}  // namespace

CopyPipeline::Worker::Worker() : lines(kWorkerBuffer) { lines.AttachSink(*this); }

CopyPipeline::CopyPipeline(util::OutputBuffer& out, const std::string& fontBase, font::LineFont* lineFont,
                           int workers)
    : out_(out) {
    const util::OrderedMapShape shape = Shape(workers);
    items_.resize(shape.slots);
    // Each worker opens its font files here: where the system gives no more
    // files (a low limit of open files), the run goes on with the workers
    // that have theirs, or alone.
    for (int i = 0; i < workers; ++i) {
        auto worker = std::make_unique<Worker>();
        if (lineFont != nullptr) {
            worker->glyphs = lineFont;
        } else {
            worker->font.SetFont(fontBase, worker->fontBuffer, sizeof worker->fontBuffer);
            if (!worker->font.OpenFiles()) break;
        }
        workers_.push_back(std::move(worker));
    }
    if (workers_.empty()) throw std::system_error(EMFILE, std::generic_category(), "no font files for workers");
    util::OrderedMapShape used = shape;
    used.workers = static_cast<int>(workers_.size());
    map_ = std::make_unique<util::OrderedMap>(used, static_cast<util::OrderedStage&>(*this));
}

CopyPipeline::~CopyPipeline() {
    // The workers stop first: they use the items and their own fonts.
    map_.reset();
}

void CopyPipeline::Text(const std::string& text, const layout::TextStyle& style, exchange::RealPoint origin,
                        double angle) {
    if (gathering_ != kNoSlot) {
        const Item& item = items_[gathering_];
        if (item.texts.size() == kMaxBatchTexts || item.bytes.size() + text.size() > kMaxBatchBytes ||
            static_cast<double>(item.texts.size() + 1) * bytesPerText_ > kBatchBytes) {
            HandOverTexts();
        }
    }
    if (gathering_ == kNoSlot) {
        gathering_ = map_->NextSlot();
        Item& item = items_[gathering_];
        item.text = true;
        item.texts.clear();
        item.bytes.clear();
    }
    Item& item = items_[gathering_];
    item.bytes += text;
    item.texts.push_back({style, origin, angle, item.bytes.size()});
}

void CopyPipeline::HandOverTexts() {
    if (gathering_ == kNoSlot) return;
    gathering_ = kNoSlot;
    map_->Submit(true);
}

void CopyPipeline::Echo(const exchange::ExchangeState& state, exchange::RecordCode recordCode) {
    HandOverTexts();
    Item& item = items_[map_->NextSlot()];
    item.text = false;
    item.recordCode = recordCode;
    item.state = state;
    map_->Submit(false);
}

void CopyPipeline::Finish() {
    HandOverTexts();
    map_->Finish();
}

void CopyPipeline::Transform(int worker, std::size_t slot, util::BlockOutput& out) {
    Worker& w = *workers_[static_cast<std::size_t>(worker)];
    const Item& item = items_[slot];
    w.blocks = &out;
    try {
        std::size_t begin = 0;
        for (const TextRecord& t : item.texts) {
            WriteTextLines(*w.glyphs, std::string_view(item.bytes).substr(begin, t.end - begin), t.style, t.origin,
                           t.angle, w.lines);
            begin = t.end;
        }
    } catch (...) {
        // The lines before the stop are the record's part of the result.
        w.lines.Flush();
        throw;
    }
    w.lines.Flush();
}

void CopyPipeline::Pass(std::size_t, const char* data, std::size_t size) {
    // The kept blocks whose lines are written out go back to the pool; each
    // is tagged with the output's write-outs before its last lines went in.
    map_->ReleaseKept(out_.WriteOuts());
    itemBytes_ += size;
    // Whole line records only, as many at a time as go in before the output
    // buffer must write out: it then writes out at the very same places as
    // when the single thread appends them one by one.
    if (partialSize_ > 0) {
        const std::size_t n = std::min(size, kLineRecordSize - partialSize_);
        std::memcpy(partial_ + partialSize_, data, n);
        partialSize_ += n;
        data += n;
        size -= n;
        if (partialSize_ < kLineRecordSize) return;
        out_.Append(std::string_view(partial_, kLineRecordSize));
        partialSize_ = 0;
    }
    // The whole lines of a large piece are written from the block, which
    // then stays until they are written out.
    const bool shared = size >= kLeastShared && map_->CanKeep();
    while (size >= kLineRecordSize) {
        const std::size_t lines = std::max<std::size_t>(
            std::min(out_.FreeSpace() / kLineRecordSize, size / kLineRecordSize), 1);
        const std::string_view whole(data, lines * kLineRecordSize);
        if (shared) {
            out_.AppendShared(whole);
        } else {
            out_.Append(whole);
        }
        data += lines * kLineRecordSize;
        size -= lines * kLineRecordSize;
    }
    std::memcpy(partial_, data, size);
    partialSize_ = size;
    if (shared) map_->KeepPassed(out_.WriteOuts());
}

void CopyPipeline::Unkeep() { out_.CopyShared(); }

void CopyPipeline::Passed(std::size_t slot) {
    const Item& item = items_[slot];
    if (item.text) {
        // Texts give whole line records; nothing should be left here.
        if (partialSize_ > 0) out_.Append(std::string_view(partial_, partialSize_));
        partialSize_ = 0;
        bytesPerText_ = (3 * bytesPerText_ + static_cast<double>(itemBytes_) / item.texts.size()) / 4;
        itemBytes_ = 0;
        return;
    }
    exchange::WriteRecord(item.state, item.recordCode, out_);
}

}  // namespace mojicad
