#include "mojidxf/program.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <exception>
#include <system_error>
#include <thread>

#include "drawing/draw.h"
#include "drawing/inputs.h"
#include "drawing/options.h"
#include "drawing/output.h"
#include "layout/layout.h"
#include "layout/text_options.h"
#include "platform/platform.h"
#include "util/ordered_map.h"
#include "util/files.h"
#include "util/run_stop.h"
#include "writers/dxf.h"
#include "writers/glyph_collector.h"
#include "writers/paths.h"

namespace mojidxf {

using writers::Contour;
using writers::DxfOptions;
using writers::DxfVersion;

namespace {

// The most threads that format a file.
constexpr int kMaxWorkers = 4;
// The status of a run whose input changed between its two passes: a read
// that failed.
constexpr int kChangedInput = 100;

// The --help text; the options' lines other than the DXF ones are every
// drawing program's.
std::string Usage() {
    return std::string("usage: mojidxf [options] TEXT... > out.dxf\n"
                       "       mojidxf --exchange FILE [options] > out.dxf\n"
                       "Writes text as the closed outline polylines of its glyphs (1 unit = 1 mm), or in\n"
                       "a line font as open polylines, one per line of the font.\n") +
           drawing::OptionsHelp("  --layer NAME          layer of the entities (default TEXT)\n"
                                "  --color N             ACI color 0 to 256 (default 7)\n"
                                "  --r12                 R12 (AC1009) POLYLINE entities instead of R2000 (AC1015) LWPOLYLINE\n"
                                "  --fill                each glyph also as a solid HATCH (R2000 only; not for a\n"
                                "                        line font)\n");
}

using layout::Native;
using layout::UsageError;

struct Options {
    drawing::DrawingOptions drawing;
    DxfOptions dxf;
};

Options ReadOptions(const std::vector<std::string>& args) {
    Options o;
    layout::OptionWords words(args);
    while (words.Next()) {
        if (drawing::ReadDrawingOption(words, o.drawing)) continue;
        const std::string& name = words.name();
        if (name == "--fill") {
            o.dxf.fill = words.flag();
        } else if (name == "--r12") {
            words.flag();
            o.dxf.version = DxfVersion::R12;
        } else if (name == "--layer") {
            o.dxf.layer = words.value();
            if (o.dxf.layer.empty() || o.dxf.layer.find_first_of("<>/\\\":;?*|=`,\r\n") != std::string::npos) {
                throw UsageError("--layer: \"" + Native(o.dxf.layer) + "\" is no layer name");
            }
        } else if (name == "--color") {
            const std::string text = words.value();
            const double color = layout::OptionNumberIn(name, text, 0, 256);
            if (color != std::trunc(color)) throw UsageError(name + ": " + text + " is no whole number");
            o.dxf.color = static_cast<int>(color);
        } else {
            layout::RefuseUnknownOption(words);
        }
    }
    o.drawing.texts = words.operands();
    return o;
}

// Hands each glyph to the target (a writers::DxfSummary, then the
// writers::DxfStream); a line font's strokes that continue one another as
// one polyline.
template <class Target>
class GlyphCollector : public writers::GlyphCollector {
public:
    explicit GlyphCollector(Target& target) : target_(target) {}

private:
    void OnGlyph(Contour* contours, std::size_t count, const std::vector<bool>& closed) override {
        if (std::find(closed.begin(), closed.end(), false) == closed.end()) {
            target_.AddGlyph(contours, count, closed);
            return;
        }
        strokes_.clear();
        for (std::size_t k = 0; k < count; ++k) strokes_.contours.push_back(std::move(contours[k]));
        strokes_.closed = closed;
        writers::JoinStrokes(strokes_);
        target_.AddGlyph(strokes_.contours.data(), strokes_.contours.size(), strokes_.closed);
    }

    Target& target_;
    writers::GlyphPaths strokes_;
};

// The first pass: what the header needs of the whole drawing, and the
// characters the fonts lack. A long text's lines are laid out in parts side
// by side, each part's lines one after another in fonts of its own, and the
// parts' summaries merged in order; the first failure in the lines' order is
// the run's, as it would be in one pass.
struct FirstPass {
    explicit FirstPass(const DxfOptions& options) : summary(options) {}
    writers::DxfSummary summary;
    std::set<font::GlyphCode> missing;
    // Per text line (without --exchange): the handles its entities take.
    std::vector<unsigned> lineHandles;
};

FirstPass Summarize(const drawing::DrawingOptions& o, const std::vector<std::string>& lines, const DxfOptions& dxf,
                    const std::string& programDirectory, drawing::Drawer& shared) {
    // The least text a part is worth a thread for, in bytes.
    constexpr std::size_t kPartBytes = 256;
    std::size_t bytes = 0;
    for (const std::string& line : lines) bytes += line.size();
    std::size_t parts = 1;
    if (!o.exchange && dxf.workers > 1) {
        parts = std::min({static_cast<std::size_t>(dxf.workers), lines.size(), bytes / kPartBytes});
        parts = std::max<std::size_t>(parts, 1);
    }
    struct Part {
        explicit Part(const DxfOptions& options) : pass(options) {}
        std::size_t first = 0;
        std::size_t end = 0;
        FirstPass pass;
        std::exception_ptr error;
        // Line by line, each line's handles into handles (its own lines');
        // on a thread of its own with a drawer of its own, else with shared.
        void Run(const drawing::DrawingOptions& o, const std::vector<std::string>& lines,
                 const std::string& programDirectory, drawing::Drawer& shared, bool ownThread,
                 std::vector<unsigned>& handles) {
            try {
                std::unique_ptr<drawing::Drawer> own;
                if (ownThread) own = std::make_unique<drawing::Drawer>(o, lines, programDirectory, &shared);
                drawing::Drawer& drawer = own ? *own : shared;
                GlyphCollector<writers::DxfSummary> summing(pass.summary);
                if (o.exchange) {
                    drawer.All(summing);
                } else {
                    for (std::size_t k = first; k < end; ++k) {
                        const unsigned before = pass.summary.handleSeed();
                        drawer.Lines(k, k + 1, summing);
                        handles[k] = pass.summary.handleSeed() - before;
                    }
                }
                pass.missing = drawer.Missing();
            } catch (...) {
                error = std::current_exception();
            }
        }
    };
    // Lines of about as many bytes in each part.
    std::vector<Part> part(parts, Part(dxf));
    std::size_t line = 0;
    std::size_t before = 0;  // bytes of the lines before line
    for (std::size_t p = 0; p < parts; ++p) {
        part[p].first = line;
        const std::size_t goal = bytes * (p + 1) / parts;
        while (line < lines.size() && (p + 1 == parts || before < goal)) before += lines[line++].size();
        part[p].end = line;
    }
    FirstPass all(dxf);
    all.lineHandles.assign(o.exchange ? 0 : lines.size(), 0);
    std::vector<std::thread> threads;
    std::size_t started = 1;  // part 0 is laid out here; so is any part no thread is had for
    try {
        for (; started < parts; ++started) {
            threads.emplace_back(
                [&, p = started] { part[p].Run(o, lines, programDirectory, shared, true, all.lineHandles); });
        }
    } catch (const std::system_error&) {
    }
    part[0].Run(o, lines, programDirectory, shared, false, all.lineHandles);
    for (std::size_t p = started; p < parts; ++p) {
        part[p].Run(o, lines, programDirectory, shared, false, all.lineHandles);
    }
    for (std::thread& thread : threads) thread.join();

    for (Part& p : part) {
        if (p.error) std::rethrow_exception(p.error);
        all.summary.Merge(p.pass.summary);
        all.missing.insert(p.pass.missing.begin(), p.pass.missing.end());
    }
    return all;
}

// The second pass of text lines laid out side by side: runs of lines, each
// laid out, formatted and put into blocks by a worker with fonts of its
// own, its first handle counted from the first pass's handles of the lines
// before it; the runs' blocks go to the output in order.
class LineRuns final : public util::OrderedStage {
public:
    // The text bytes a run gathers: about a quarter of a worker's share, so
    // that the runs come out even among the workers, within these bounds
    // (one line, at any rate). A run's entities must stay well within the
    // map's pool (2 MiB), so that the runs after the one in turn go on
    // meanwhile: 128 bytes of kanji make about 180 KB of DXF.
    static constexpr std::size_t kLeastRunBytes = 64;
    static constexpr std::size_t kMostRunBytes = 128;

    LineRuns(const drawing::DrawingOptions& o, const std::vector<std::string>& lines, const DxfOptions& dxf,
             const std::string& programDirectory, drawing::Drawer& shared, writers::DxfStream& stream,
             util::OutputBuffer& out)
        : o_(o), lines_(lines), dxf_(dxf), programDirectory_(programDirectory), shared_(shared), stream_(stream),
          out_(out),
          items_(static_cast<std::size_t>(2 * dxf.workers), Item(dxf)), workers_(static_cast<std::size_t>(dxf.workers)) {}

    // Whether the lines are many and short enough for runs: none holds more
    // than a worker's share of the text, nor more than two runs' worth.
    static bool Worth(const std::vector<std::string>& lines, int workers) {
        std::size_t bytes = 0, longest = 0;
        for (const std::string& line : lines) {
            bytes += line.size();
            longest = std::max(longest, line.size());
        }
        return workers > 1 && lines.size() >= 2 && bytes >= 2 * kLeastRunBytes &&
               longest <= bytes / static_cast<std::size_t>(workers) && longest <= 2 * kMostRunBytes;
    }

    // Every line, in runs; false where the system starts no threads (nothing
    // written then).
    bool Write(const std::vector<unsigned>& lineHandles) {
        std::unique_ptr<util::OrderedMap> started;
        try {
            started = std::make_unique<util::OrderedMap>(writers::EntityMapShape(dxf_.workers, items_.size()), *this);
        } catch (const std::system_error&) {
            return false;
        }
        map_ = started.get();
        std::size_t bytes = 0;
        for (const std::string& line : lines_) bytes += line.size();
        const std::size_t runBytes =
            std::clamp(bytes / (4 * static_cast<std::size_t>(dxf_.workers)), kLeastRunBytes, kMostRunBytes);
        unsigned handle = writers::HandleCounter::kFirstEntityHandle;
        for (std::size_t line = 0; line < lines_.size();) {
            Item& item = items_[map_->NextSlot()];
            item.first = line;
            item.handle = handle;
            for (std::size_t run = 0; line < lines_.size() && (line == item.first || run < runBytes); ++line) {
                run += lines_[line].size();
                handle += lineHandles[line];
            }
            item.end = line;
            map_->Submit();
        }
        map_->Finish();
        return true;
    }

private:
    struct Item {
        explicit Item(const DxfOptions& dxf) : summary(dxf) {}
        std::size_t first = 0;
        std::size_t end = 0;
        unsigned handle = 0;
        writers::DxfSummary summary;  // of the run's glyphs, once formatted
    };
    struct Worker {
        explicit Worker(const DxfOptions& dxf) : writer(dxf), collector(writer) {}
        std::unique_ptr<drawing::Drawer> drawer;  // opened at the worker's first run
        writers::DxfRunWriter writer;
        GlyphCollector<writers::DxfRunWriter> collector;
    };

    void Transform(int worker, std::size_t slot, util::BlockOutput& out) override {
        std::unique_ptr<Worker>& w = workers_[static_cast<std::size_t>(worker)];
        if (!w) w = std::make_unique<Worker>(dxf_);
        if (!w->drawer) w->drawer = std::make_unique<drawing::Drawer>(o_, lines_, programDirectory_, &shared_);
        Item& item = items_[slot];
        w->writer.Begin(out, item.handle);
        w->drawer->Lines(item.first, item.end, w->collector);
        item.summary = w->writer.End();
    }
    void Pass(std::size_t, const char* data, std::size_t size) override { util::PassOn(*map_, out_, data, size); }
    void Passed(std::size_t slot) override { stream_.Formatted(items_[slot].summary); }
    void Unkeep() override { out_.CopyShared(); }

    const drawing::DrawingOptions& o_;
    const std::vector<std::string>& lines_;
    const DxfOptions& dxf_;
    const std::string& programDirectory_;
    drawing::Drawer& shared_;
    writers::DxfStream& stream_;
    util::OutputBuffer& out_;
    std::vector<Item> items_;
    std::vector<std::unique_ptr<Worker>> workers_;
    util::OrderedMap* map_ = nullptr;
};

int Run(const std::vector<std::string>& args, const std::string& programDirectory, util::OutputBuffer& out) {
    const Options o = ReadOptions(args);
    if (o.drawing.help) {
        out.Append(Usage());
        return 0;
    }
    if (o.dxf.fill && o.dxf.version == DxfVersion::R12) {
        throw UsageError("--fill needs R2000: R12 has no HATCH (leave out --r12)");
    }
    for (const std::string* font : {&o.drawing.text.fontBase, o.drawing.fallback ? &*o.drawing.fallback : nullptr}) {
        if (o.dxf.fill && font != nullptr && util::IsLineFontName(*font)) {
            throw UsageError("--fill fills closed outlines, and the line font " + *font +
                             " has open strokes only (leave out --fill, or take a stroke font)");
        }
    }
    const std::vector<std::string> lines = drawing::TextLines(o.drawing, "mojidxf");

    DxfOptions dxf = o.dxf;
    // The entities of a large text are formatted side by side.
    dxf.workers = util::WorkerCount(std::getenv("MOJIDXF_THREADS"), std::thread::hardware_concurrency(), kMaxWorkers);
    // Two passes, in memory that does not grow with the text: the text is
    // laid out once for what the header tells of the whole drawing (its
    // extents, its handles), then again, its glyphs formatted as they come.
    // The text lines are kept from the one reading; an exchange file is read
    // once for each pass.
    // The fonts opened here first (a font not found is told before anything
    // is laid out); the line fonts read once, for every part and worker.
    drawing::Drawer shared(o.drawing, lines, programDirectory);
    const FirstPass first = Summarize(o.drawing, lines, dxf, programDirectory, shared);
    const writers::DxfSummary& summary = first.summary;
    drawing::WriteOutput(o.drawing.output, out, [&](util::OutputBuffer& into) {
        writers::DxfStream stream(dxf, summary, into);
        bool written = false;
        if (!o.drawing.exchange && LineRuns::Worth(lines, dxf.workers)) {
            LineRuns runs(o.drawing, lines, dxf, programDirectory, shared, stream, into);
            written = runs.Write(first.lineHandles);
        }
        if (!written) {
            GlyphCollector<writers::DxfStream> streaming(stream);
            shared.All(streaming);
        }
        if (!stream.Finish()) {
            throw util::Failure(kChangedInput, "cannot read " + (o.drawing.exchange ? *o.drawing.exchange : "the text") +
                                                   ": it changed while it was read");
        }
    });
    drawing::ReportMissingCharacters("mojidxf", o.drawing, first.missing);
    return 0;
}

}  // namespace

int DxfMain(const std::vector<std::string>& args, const std::string& programDirectory, util::OutputBuffer& out) {
    try {
        return Run(args, programDirectory, out);
    } catch (const UsageError& error) {
        platform::WriteStandardError(std::string("mojidxf: ") + error.what());
        return 2;
    }
}

}  // namespace mojidxf
