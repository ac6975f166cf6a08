// The ENTITIES section: each glyph's contours as polylines, then its HATCH;
// a large document's glyphs formatted by workers, in runs, and passed on in
// order (the bytes are the same with any number of workers).
#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string_view>
#include <system_error>
#include <vector>

#include "util/ordered_map.h"
#include "writers/dxf_output.h"

namespace writers {

namespace dxf {

namespace {

class BlockSink final : public Sink {
public:
    explicit BlockSink(util::BlockOutput& out) : out_(out) {}
    void Put(std::string_view bytes) override { out_.Write(bytes.data(), bytes.size()); }

private:
    util::BlockOutput& out_;
};

class EntityWriter {
public:
    EntityWriter(const DxfOptions& options, Groups& g, HandleCounter& handles)
        : o_(options), g_(g), handles_(handles) {}

    // The groups an R2000 entity begins with: its type, its handle, its
    // owner (model space), its layer and its color.
    void Entity(const char* type) {
        g_.Text(0, type);
        g_.Handle(5, handles_.Next());
        g_.Handle(330, kModelSpaceRecord);
        g_.Text(100, "AcDbEntity");
        g_.Text(8, o_.layer);
        g_.Int(62, o_.color);
    }

    // An open polyline (flag 70 = 0) runs from first to the last point; a
    // closed one (70 = 1) back to first as well.
    void Polyline(const layout::Point* first, const layout::Point* end, bool closed) {
        const int flags = closed ? 1 : 0;
        if (o_.version == DxfVersion::R2000) {
            Entity("LWPOLYLINE");
            g_.Text(100, "AcDbPolyline");
            g_.Int(90, static_cast<long>(end - first));
            g_.Int(70, flags);
            for (const layout::Point* p = first; p != end; ++p) g_.Point(*p);
            return;
        }
        g_.Text(0, "POLYLINE");
        g_.Text(8, o_.layer);
        g_.Int(62, o_.color);
        g_.Int(66, 1);
        g_.Real(10, 0);
        g_.Real(20, 0);
        g_.Real(30, 0);
        g_.Int(70, flags);
        for (const layout::Point* p = first; p != end; ++p) {
            g_.Text(0, "VERTEX");
            g_.Text(8, o_.layer);
            g_.Point(*p);
            g_.Real(30, 0);
        }
        g_.Text(0, "SEQEND");
        g_.Text(8, o_.layer);
    }

    // The glyph's count contours from the one ending at contourEnds[0];
    // their points in points, the first starting at start; holes[i] tells
    // whether the i-th of them is a hole.
    void Hatch(const layout::Point* points, std::size_t start, const std::size_t* contourEnds, const std::size_t count,
               const std::vector<bool>& holes, std::size_t firstHole) {
        std::size_t paths = 0;
        for (std::size_t i = 0, from = start; i < count; from = contourEnds[i++]) {
            if (contourEnds[i] - from >= 3) ++paths;
        }
        Entity("HATCH");
        g_.Text(100, "AcDbHatch");
        g_.Real(10, 0);
        g_.Real(20, 0);
        g_.Real(30, 0);
        g_.Real(210, 0);
        g_.Real(220, 0);
        g_.Real(230, 1);
        g_.Text(2, "SOLID");
        g_.Int(70, 1);  // solid fill
        g_.Int(71, 0);  // not associative
        g_.Int(91, static_cast<long>(paths));
        for (std::size_t i = 0, from = start; i < count; from = contourEnds[i++]) {
            if (contourEnds[i] - from < 3) continue;
            g_.Int(92, holes[firstHole + i] ? 2 : 3);  // polyline path, external where it is an outer contour
            g_.Int(72, 0);                             // no bulges
            g_.Int(73, 1);                             // closed
            g_.Int(93, static_cast<long>(contourEnds[i] - from));
            for (std::size_t k = from; k < contourEnds[i]; ++k) g_.Point(points[k]);
            g_.Int(97, 0);
        }
        g_.Int(75, 0);  // odd parity: holes stay open
        g_.Int(76, 1);
        g_.Int(98, 0);
    }

private:
    const DxfOptions& o_;
    Groups& g_;
    HandleCounter& handles_;
};

}  // namespace

}  // namespace dxf

template <class G>
void DxfGlyphs::WriteGlyphs(G& g, std::size_t first, std::size_t end, HandleCounter& handles) const {
    dxf::EntityWriter entities(options_, g, handles);
    for (std::size_t glyph = first; glyph < end; ++glyph) {
        const std::size_t firstContour = FirstContour(glyph);
        for (std::size_t contour = firstContour; contour < glyphEnds_[glyph]; ++contour) {
            entities.Polyline(points_.data() + FirstPoint(contour), points_.data() + contourEnds_[contour],
                              closed_[contour]);
        }
        if (Hatched(glyph)) {
            entities.Hatch(points_.data(), FirstPoint(firstContour), contourEnds_.data() + firstContour,
                           glyphEnds_[glyph] - firstContour, holes_, firstContour);
        }
    }
}

namespace dxf {

namespace {

// Glyphs formatted as one piece of work.
constexpr std::size_t kGlyphsPerItem = 32;

// Runs of glyphs formatted by the workers, passed on to the output in order.
// Each item is a run of the glyphs of a store: the document's, or, for a
// stream, the slot's own (made with the options ownGlyphs).
class EntityStage final : public util::OrderedStage {
public:
    EntityStage(int workers, util::OutputBuffer& out, const DxfOptions* ownGlyphs = nullptr)
        : out_(out), items_(static_cast<std::size_t>(2 * workers)) {
        for (int i = 0; i < workers; ++i) groups_.push_back(std::make_unique<Groups>());
        if (ownGlyphs != nullptr) {
            for (std::size_t i = 0; i < items_.size(); ++i) owned_.push_back(std::make_unique<DxfGlyphs>(*ownGlyphs));
        }
    }

    struct Item {
        const DxfGlyphs* glyphs = nullptr;
        DxfGlyphs* orient = nullptr;  // a stream's run, kept as it came: oriented first
        std::size_t first = 0;
        std::size_t end = 0;
        unsigned handle = 0;  // the first glyph's first
    };
    Item& item(std::size_t slot) { return items_[slot]; }
    // The store of the slot's own, for a stream.
    DxfGlyphs& owned(std::size_t slot) { return *owned_[slot]; }
    std::size_t slots() const { return items_.size(); }

    void Transform(int worker, std::size_t slot, util::BlockOutput& out) override {
        BlockSink sink(out);
        Groups& g = *groups_[static_cast<std::size_t>(worker)];
        g.Retarget(sink);
        const Item& i = items_[slot];
        HandleCounter handles(i.handle);
        if (i.orient != nullptr) i.orient->Orient();
        i.glyphs->WriteGlyphs(g, i.first, i.end, handles);
        g.Drain();
    }
    // A full block goes out from where it lies (util::PassOn).
    void Pass(std::size_t, const char* data, std::size_t size) override { util::PassOn(*map_, out_, data, size); }
    void Passed(std::size_t) override {}
    void Unkeep() override { out_.CopyShared(); }
    // The map that passes the items on, before its first item.
    void SetMap(util::OrderedMap& map) { map_ = &map; }

private:
    util::OutputBuffer& out_;
    util::OrderedMap* map_ = nullptr;
    std::vector<Item> items_;
    std::vector<std::unique_ptr<Groups>> groups_;
    std::vector<std::unique_ptr<DxfGlyphs>> owned_;
};

// The map that runs the stage's workers, or null where the system starts no
// more threads (a process limit): the same bytes are formatted here then.
std::unique_ptr<util::OrderedMap> StartMap(EntityStage& stage, int workers) {
    try {
        auto map = std::make_unique<util::OrderedMap>(EntityMapShape(workers, stage.slots()), stage);
        stage.SetMap(*map);
        return map;
    } catch (const std::system_error&) {
        return nullptr;
    }
}

// The entities of every glyph, on the workers where there are enough glyphs
// for them, else here.
void WriteGlyphEntities(const DxfGlyphs& glyphs, int workers, util::OutputBuffer& out) {
    const std::size_t count = glyphs.size();
    const auto here = [&] {
        OutputSink sink(out);
        Groups g(&sink);
        HandleCounter handles;
        glyphs.WriteGlyphs(g, 0, count, handles);
        g.Drain();
    };
    if (workers <= 1 || count <= 2 * kGlyphsPerItem) {
        here();
        return;
    }
    EntityStage stage(workers, out);
    const std::unique_ptr<util::OrderedMap> started = StartMap(stage, workers);
    if (!started) {
        here();  // nothing is written before the map starts
        return;
    }
    util::OrderedMap& map = *started;
    HandleCounter handles;  // the runs' first handles, passing over what each run takes
    for (std::size_t first = 0; first < count; first += kGlyphsPerItem) {
        EntityStage::Item& item = stage.item(map.NextSlot());
        item.glyphs = &glyphs;
        item.first = first;
        item.end = std::min(count, first + kGlyphsPerItem);
        item.handle = handles.Seed();
        for (std::size_t glyph = item.first; glyph < item.end; ++glyph) handles.Skip(glyphs.HandlesOfGlyph(glyph));
        map.Submit();
    }
    map.Finish();
}

}  // namespace

void WriteEntities(Groups& g, const DxfGlyphs& glyphs, const DxfOptions& options, util::OutputBuffer& out) {
    g.Drain();
    WriteGlyphEntities(glyphs, options.workers, out);
}

}  // namespace dxf

util::OrderedMapShape EntityMapShape(int workers, std::size_t slots) {
    util::OrderedMapShape shape;
    shape.workers = workers;
    shape.slots = slots;
    shape.blocks = 64;
    shape.blockSize = std::size_t{1} << 15;
    shape.kept = 12;
    return shape;
}

// The stream keeps the glyphs of one run at a time: formatted here when the
// run is full (one worker, or no threads to be had), or handed to the
// workers with a store of the slot's own, the map started at the first full
// run (a small drawing starts no threads).
struct DxfStream::State {
    State(const DxfOptions& o, const DxfSummary& summary, util::OutputBuffer& output)
        : options(o), first(summary), written(o), out(output), sink(output), g(&sink), here(o) {}

    // The run being filled: the slot's store on the map, else here's.
    DxfGlyphs& Run() { return slot == kNoSlot ? here : stage->owned(slot); }
    // Where a run is still to begin: a slot for it once the map runs.
    void Begin() {
        if (map && slot == kNoSlot) {
            slot = map->NextSlot();
            stage->owned(slot).Clear();
            stage->item(slot) = {&stage->owned(slot), &stage->owned(slot), 0, 0, handles.Seed()};
        }
    }
    // The full run (or, last, the one left): to the workers, or formatted
    // here. The first full run is formatted here, then the map is started
    // for the others.
    void End(bool last) {
        if (slot != kNoSlot) {
            dxf::EntityStage::Item& item = stage->item(slot);
            item.end = item.glyphs->size();
            for (std::size_t glyph = 0; glyph < item.end; ++glyph) handles.Skip(item.glyphs->HandlesOfGlyph(glyph));
            slot = kNoSlot;
            map->Submit();
            return;
        }
        here.WriteGlyphs(g, 0, here.size(), handles);
        here.Clear();
        if (!last && !tried && options.workers > 1) {
            tried = true;
            stage = std::make_unique<dxf::EntityStage>(options.workers, out, &options);
            g.Drain();  // what is formatted here goes ahead of the map's
            map = dxf::StartMap(*stage, options.workers);
        }
    }

    static constexpr std::size_t kNoSlot = static_cast<std::size_t>(-1);
    const DxfOptions options;
    const DxfSummary& first;
    DxfSummary written;  // what has come in the second pass
    util::OutputBuffer& out;
    dxf::OutputSink sink;
    dxf::Groups g;
    HandleCounter handles;  // the next glyph's first
    DxfGlyphs here;
    std::unique_ptr<dxf::EntityStage> stage;
    std::unique_ptr<util::OrderedMap> map;
    bool tried = false;  // to start the map
    std::size_t slot = kNoSlot;
};

DxfStream::DxfStream(const DxfOptions& options, const DxfSummary& first, util::OutputBuffer& out)
    : state_(std::make_unique<State>(options, first, out)) {
    dxf::WriteBeforeEntities(state_->g, options, first);
    // In the output before entities formatted elsewhere (Formatted).
    state_->g.Drain();
}

DxfStream::~DxfStream() = default;

void DxfStream::AddGlyph(Contour* contours, std::size_t count, const std::vector<bool>& closed) {
    if (closed.size() != count) throw std::invalid_argument("DxfStream::AddGlyph: one closed flag per contour");
    Add(contours, count, &closed);
}

void DxfStream::Add(Contour* contours, std::size_t count, const std::vector<bool>* closed) {
    State& s = *state_;
    s.written.AddGlyph(contours, count, closed);
    s.Begin();
    // A worker's run is oriented there (Transform); here's, now.
    DxfGlyphs& run = s.Run();
    if (s.slot == State::kNoSlot) {
        run.Keep(contours, count, closed);
    } else {
        run.KeepAsTheyCame(contours, count, closed);
    }
    if (run.size() == dxf::kGlyphsPerItem) s.End(false);
}

void DxfStream::Formatted(const DxfSummary& glyphs) {
    State& s = *state_;
    // What was added here goes ahead.
    if (s.slot != State::kNoSlot || s.here.size() != 0) s.End(true);
    if (s.map) s.map->Finish();
    s.g.Drain();
    s.written.Merge(glyphs);
    s.handles.Skip(glyphs.handleSeed() - HandleCounter::kFirstEntityHandle);
}

struct DxfRunWriter::State {
    explicit State(const DxfOptions& o) : options(o), glyphs(o), summary(o) {}

    // The glyphs gathered, formatted into the run's output.
    void Write() {
        glyphs.Orient();
        glyphs.WriteGlyphs(g, 0, glyphs.size(), handles);
        glyphs.Clear();
    }

    const DxfOptions options;
    DxfGlyphs glyphs;
    DxfSummary summary;
    std::unique_ptr<dxf::BlockSink> sink;
    dxf::Groups g;
    HandleCounter handles;
};

DxfRunWriter::DxfRunWriter(const DxfOptions& options) : state_(std::make_unique<State>(options)) {}

DxfRunWriter::~DxfRunWriter() = default;

void DxfRunWriter::Begin(util::BlockOutput& out, unsigned firstHandle) {
    State& s = *state_;
    s.sink = std::make_unique<dxf::BlockSink>(out);
    s.g.Retarget(*s.sink);
    s.handles = HandleCounter(firstHandle);
    s.summary = DxfSummary(s.options);
    s.glyphs.Clear();
}

void DxfRunWriter::AddGlyph(Contour* contours, std::size_t count, const std::vector<bool>& closed) {
    if (closed.size() != count) throw std::invalid_argument("DxfRunWriter::AddGlyph: one closed flag per contour");
    State& s = *state_;
    s.summary.AddGlyph(contours, count, &closed);
    s.glyphs.KeepAsTheyCame(contours, count, &closed);
    if (s.glyphs.size() == dxf::kGlyphsPerItem) s.Write();
}

const DxfSummary& DxfRunWriter::End() {
    State& s = *state_;
    if (s.glyphs.size() != 0) s.Write();
    s.g.Drain();
    return s.summary;
}

bool DxfStream::Finish() {
    State& s = *state_;
    if (s.slot != State::kNoSlot || s.here.size() != 0) s.End(true);
    if (s.map) s.map->Finish();
    if (!s.written.SameAs(s.first)) return false;
    dxf::WriteAfterEntities(s.g, s.options);
    return true;
}

}  // namespace writers
