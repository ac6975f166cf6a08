// The DXF file of placed contours: each glyph's contours as polylines
// (R2000 LWPOLYLINE, or R12 POLYLINE/VERTEX/SEQEND), 1 drawing unit = 1 mm.
// Closed contours are oriented, outer ones counter-clockwise and holes
// clockwise, and a glyph of closed contours may get a solid HATCH; open
// contours (strokes) are written as open polylines, as they come.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "layout/layout.h"
#include "util/ordered_map.h"
#include "util/text_file.h"

namespace writers {

using Contour = std::vector<layout::Point>;

enum class DxfVersion { R12, R2000 };

struct DxfOptions {
    DxfVersion version = DxfVersion::R2000;
    std::string layer = "TEXT";
    int color = 7;      // ACI
    bool fill = false;  // a solid HATCH per glyph (R2000 only)
    // Threads that format the entities of a large document side by side
    // (the bytes are the same with any number).
    int workers = 1;
};

// Twice the signed area (positive: counter-clockwise in a y-up frame).
double SignedArea2(const Contour& contour);

// True when p lies inside the polygon (even-odd rule).
bool Inside(layout::Point p, const Contour& polygon);

// Orients a glyph's contours: a contour whose first vertex lies inside an
// odd number of the glyph's other closed contours is a hole and runs
// clockwise, any other runs counter-clockwise. A contour is reversed (its
// first vertex kept first) only where its signed area has the wrong sign;
// one without area is left as it is. closed (one flag per contour, or null:
// all closed) marks the open contours, which bound nothing: they are no
// holes, are never reversed and count around no other contour. Returns, per
// contour, whether it is a hole.
std::vector<bool> OrientContours(std::vector<Contour>& contours);
std::vector<bool> OrientContours(Contour* contours, std::size_t count, const std::vector<bool>* closed = nullptr);

// Points in one block grown by realloc, which moves a large block to its new
// size without copying it (and without touching new pages for the copy).
class PointStore {
public:
    PointStore() = default;
    ~PointStore();
    PointStore(const PointStore&) = delete;
    PointStore& operator=(const PointStore&) = delete;

    void Append(const layout::Point* points, std::size_t count);
    // Empties the store, its room kept.
    void Clear() { size_ = 0; }
    layout::Point* data() { return points_; }
    const layout::Point* data() const { return points_; }
    std::size_t size() const { return size_; }

private:
    layout::Point* points_ = nullptr;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
};

// Hands out the entities' handles in the order they are written; the first
// one not handed out is the file's $HANDSEED. The structure's own handles
// (tables, records, blocks, dictionaries) are fixed below the first.
class HandleCounter {
public:
    static constexpr unsigned kFirstEntityHandle = 0x100;

    explicit HandleCounter(unsigned first = kFirstEntityHandle) : next_(first) {}
    unsigned Next() { return next_++; }
    // Passes over the handles of entities written elsewhere.
    void Skip(unsigned count) { next_ += count; }
    unsigned Seed() const { return next_; }

private:
    unsigned next_;
};

// Glyphs kept as their points, oriented, to be written as entities: the
// points of each contour with points, whether it is a hole and whether it is
// closed (contours without points are left out).
class DxfGlyphs {
public:
    explicit DxfGlyphs(DxfOptions options) : options_(std::move(options)) {}

    // Orients the contours in place (OrientContours) and keeps them; closed
    // (one flag per contour) or null: all closed.
    void Keep(Contour* contours, std::size_t count, const std::vector<bool>* closed);
    // The same without orienting them (nor changing them), for Orient to
    // orient in the store later, off the caller's thread.
    void KeepAsTheyCame(const Contour* contours, std::size_t count, const std::vector<bool>* closed);
    // Orients every glyph kept as it came, as Keep would have.
    void Orient();
    // Empties the store, its room kept.
    void Clear();
    std::size_t size() const { return glyphEnds_.size(); }
    // The handles the entities of a glyph take.
    unsigned HandlesOfGlyph(std::size_t glyph) const;
    // The writer's own: the entities of glyphs first to end (not included),
    // their handles from handles, formatted by g.
    template <class G>
    void WriteGlyphs(G& g, std::size_t first, std::size_t end, HandleCounter& handles) const;

private:
    // Whether the glyph is written with a HATCH after its polylines.
    bool Hatched(std::size_t glyph) const;
    std::size_t FirstContour(std::size_t glyph) const { return glyph == 0 ? 0 : glyphEnds_[glyph - 1]; }
    std::size_t FirstPoint(std::size_t contour) const { return contour == 0 ? 0 : contourEnds_[contour - 1]; }

    DxfOptions options_;
    PointStore points_;
    // Per contour kept: where its points end in points_, whether it is a
    // hole and whether it is closed.
    std::vector<std::size_t> contourEnds_;
    std::vector<bool> holes_;
    std::vector<bool> closed_;
    // Per glyph: where its contours end in contourEnds_.
    std::vector<std::size_t> glyphEnds_;
};

// What the sections before the entities need of a drawing, gathered from
// its glyphs as they are laid out: the drawing's extents and the handles its
// entities take (the file's $HANDSEED). The glyphs themselves are not kept.
class DxfSummary {
public:
    explicit DxfSummary(const DxfOptions& options)
        : r2000_(options.version == DxfVersion::R2000), fill_(options.fill && r2000_) {}

    // A glyph's contours as DxfDocument::AddGlyph takes them (closed: null
    // where all are closed); they are only read.
    void AddGlyph(const Contour* contours, std::size_t count, const std::vector<bool>* closed = nullptr);
    void AddGlyph(const Contour* contours, std::size_t count, const std::vector<bool>& closed) {
        AddGlyph(contours, count, &closed);
    }
    // The handles the entities of such a glyph take: a polyline per contour
    // with points, and a HATCH where it is filled (R2000 only).
    unsigned HandlesOf(const Contour* contours, std::size_t count, const std::vector<bool>* closed) const;

    bool any() const { return any_; }
    layout::Point min() const { return min_; }
    layout::Point max() const { return max_; }
    unsigned handleSeed() const { return handles_.Seed(); }
    std::size_t glyphs() const { return glyphs_; }
    // Adds the glyphs later summarized, which follow these in the file.
    void Merge(const DxfSummary& later);
    // The same glyphs as far as the file tells: their count, extents and
    // handles.
    bool SameAs(const DxfSummary& other) const;

private:
    bool r2000_;
    bool fill_;
    std::size_t glyphs_ = 0;
    HandleCounter handles_;
    bool any_ = false;
    layout::Point min_;
    layout::Point max_;
};

// The document of a few glyphs, in memory: glyphs are added as they are
// laid out and kept as their points (a sixteenth of the text they become);
// Write formats the whole file straight into the output. A large drawing
// goes through DxfStream instead.
class DxfDocument {
public:
    explicit DxfDocument(DxfOptions options);

    // Orients the contours in place (OrientContours) and keeps them; the
    // caller may reuse them afterwards. All contours are closed.
    void AddGlyph(Contour* contours, std::size_t count);
    void AddGlyph(std::vector<Contour>& contours) { AddGlyph(contours.data(), contours.size()); }
    void AddGlyph(std::vector<Contour>&& contours) { AddGlyph(contours); }
    // The same with, per contour, whether it is closed (closed.size() ==
    // count, else std::invalid_argument). A glyph with an open contour gets
    // no HATCH.
    void AddGlyph(Contour* contours, std::size_t count, const std::vector<bool>& closed);
    void AddGlyph(std::vector<Contour>& contours, const std::vector<bool>& closed) {
        AddGlyph(contours.data(), contours.size(), closed);
    }
    void Write(util::OutputBuffer& out) const;

private:
    void Keep(Contour* contours, std::size_t count, const std::vector<bool>* closed);

    DxfOptions options_;
    DxfSummary summary_;
    DxfGlyphs glyphs_;
};

// The file of a drawing written as its glyphs come, in memory that does not
// grow with the drawing: the glyphs are laid out twice, first into a
// DxfSummary for the sections before the entities, then into the stream,
// which formats their entities (on options.workers threads where there are
// more than one) and passes them on to the output in order.
class DxfStream {
public:
    // Writes the sections before the entities of a drawing whose glyphs
    // first summarized (which must outlive the stream).
    DxfStream(const DxfOptions& options, const DxfSummary& first, util::OutputBuffer& out);
    ~DxfStream();
    DxfStream(const DxfStream&) = delete;
    DxfStream& operator=(const DxfStream&) = delete;

    // As DxfDocument::AddGlyph; the contours are oriented in place, and the
    // caller may reuse them afterwards.
    void AddGlyph(Contour* contours, std::size_t count, const std::vector<bool>& closed);
    void AddGlyph(std::vector<Contour>& contours) { Add(contours.data(), contours.size(), nullptr); }
    void AddGlyph(std::vector<Contour>& contours, const std::vector<bool>& closed) {
        AddGlyph(contours.data(), contours.size(), closed);
    }
    // The rest of the file. False, with the entities cut short and nothing
    // after them, where the glyphs were not the ones summarized (the input
    // changed between the two passes): the file is no good then.
    bool Finish();

    // Entities formatted elsewhere (DxfRunWriter) and appended to the output
    // in the file's order, after the sections before the entities (in the
    // output from the start) and the glyphs added so far: the summary of
    // their glyphs, for Finish's check.
    void Formatted(const DxfSummary& glyphs);

private:
    struct State;
    void Add(Contour* contours, std::size_t count, const std::vector<bool>* closed);
    std::unique_ptr<State> state_;
};

// The shape of the ordered map that formats a drawing's entities on workers:
// a pool of 2 MiB, and an output buffer's worth of its blocks (and a few
// more) kept while they are written from where they lie (util::PassOn).
util::OrderedMapShape EntityMapShape(int workers, std::size_t slots);

// The entities of glyphs laid out on a worker, for a drawing whose lines are
// laid out side by side: a run of glyphs at a time, formatted into the
// worker's block output as they gather (32 at a time), their handles from
// the run's first; DxfStream::Formatted then takes the run's summary.
class DxfRunWriter {
public:
    explicit DxfRunWriter(const DxfOptions& options);
    ~DxfRunWriter();
    DxfRunWriter(const DxfRunWriter&) = delete;
    DxfRunWriter& operator=(const DxfRunWriter&) = delete;

    // A run into out, its first entity's handle firstHandle.
    void Begin(util::BlockOutput& out, unsigned firstHandle);
    // As DxfStream::AddGlyph.
    void AddGlyph(Contour* contours, std::size_t count, const std::vector<bool>& closed);
    // Formats the glyphs left of the run; the summary of its glyphs.
    const DxfSummary& End();

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace writers
