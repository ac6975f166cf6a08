// The ENTITIES section: each glyph's contours as polylines, then its HATCH;
// a large document's glyphs formatted by workers, in runs, and passed on in
// order (the bytes are the same with any number of workers).
#include <algorithm>
#include <memory>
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
void DxfDocument::WriteGlyphs(G& g, std::size_t first, std::size_t end, HandleCounter& handles) const {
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
class EntityStage final : public util::OrderedStage {
public:
    EntityStage(const DxfDocument& document, int workers, util::OutputBuffer& out)
        : document_(document), out_(out), items_(static_cast<std::size_t>(2 * workers)) {
        for (int i = 0; i < workers; ++i) groups_.push_back(std::make_unique<Groups>());
    }

    struct Item {
        std::size_t first = 0;
        std::size_t end = 0;
        unsigned handle = 0;  // the first glyph's first
    };
    Item& item(std::size_t slot) { return items_[slot]; }
    std::size_t slots() const { return items_.size(); }

    void Transform(int worker, std::size_t slot, util::BlockOutput& out) override {
        BlockSink sink(out);
        Groups& g = *groups_[static_cast<std::size_t>(worker)];
        g.Retarget(sink);
        const Item& i = items_[slot];
        HandleCounter handles(i.handle);
        document_.WriteGlyphs(g, i.first, i.end, handles);
        g.Drain();
    }
    void Pass(std::size_t, const char* data, std::size_t size) override { out_.Append(std::string_view(data, size)); }
    void Passed(std::size_t) override {}

private:
    const DxfDocument& document_;
    util::OutputBuffer& out_;
    std::vector<Item> items_;
    std::vector<std::unique_ptr<Groups>> groups_;
};

// The entities of every glyph, on the workers where there are enough glyphs
// for them, else here.
void WriteGlyphEntities(const DxfDocument& document, int workers, std::size_t glyphs, util::OutputBuffer& out) {
    const auto here = [&] {
        OutputSink sink(out);
        Groups g(&sink);
        HandleCounter handles;
        document.WriteGlyphs(g, 0, glyphs, handles);
        g.Drain();
    };
    if (workers <= 1 || glyphs <= 2 * kGlyphsPerItem) {
        here();
        return;
    }
    EntityStage stage(document, workers, out);
    util::OrderedMapShape shape;
    shape.workers = workers;
    shape.slots = stage.slots();
    shape.blocks = 64;
    shape.blockSize = std::size_t{1} << 15;
    std::unique_ptr<util::OrderedMap> started;
    try {
        started = std::make_unique<util::OrderedMap>(shape, stage);
    } catch (const std::system_error&) {
        // The system starts no more threads (a process limit): the same
        // bytes, formatted here. Nothing is written before the map starts.
        here();
        return;
    }
    util::OrderedMap& map = *started;
    HandleCounter handles;  // the runs' first handles, passing over what each run takes
    for (std::size_t first = 0; first < glyphs; first += kGlyphsPerItem) {
        EntityStage::Item& item = stage.item(map.NextSlot());
        item.first = first;
        item.end = std::min(glyphs, first + kGlyphsPerItem);
        item.handle = handles.Seed();
        for (std::size_t glyph = item.first; glyph < item.end; ++glyph) handles.Skip(document.HandlesOfGlyph(glyph));
        map.Submit();
    }
    map.Finish();
}

}  // namespace

void WriteEntities(Groups& g, const DxfDocument& document, const DxfOptions& options, std::size_t glyphs,
                   util::OutputBuffer& out) {
    g.Text(0, "SECTION");
    g.Text(2, "ENTITIES");
    g.Drain();
    WriteGlyphEntities(document, options.workers, glyphs, out);
    g.Text(0, "ENDSEC");
}

}  // namespace dxf

}  // namespace writers
