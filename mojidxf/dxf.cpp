/*
 * Collects glyph outlines and writes them as a DXF file in one of two versions. AddGlyph orients a
 * glyph's contours, appends them to flat arrays of points and end indexes, and counts the handles
 * their entities will take; Write then puts out the header, tables and blocks, the entities and
 * the closing sections. The header names the next free handle before any entity is written, so
 * AddGlyph, HandlesOfGlyph and EntityWriter must agree on which entities take one. The entities
 * are formatted on the calling thread or, for many glyphs, in runs by worker threads, with the
 * same bytes either way.
 */
#include "mojidxf/dxf.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>
#include <memory>
#include <string_view>
#include <system_error>
#include <utility>

#include "util/ordered_map.h"
#include "util/run_stop.h"

namespace mojidxf {

namespace {

// Fixed handles of the file's structure; the entities take handles from
// kFirstEntityHandle on, and $HANDSEED is the next free one.
enum : unsigned {
    // The structure's handles count up from 1 to 26, well below the entities'. 0 stays unused,
    // since it is written as the owner of the tables and of the root dictionary.
    kVportTable = 1, kLtypeTable, kLayerTable, kStyleTable, kViewTable, kUcsTable, kAppidTable,
    kDimstyleTable, kBlockRecordTable,
    kActiveVport, kLtypeByBlock, kLtypeByLayer, kLtypeContinuous, kLayerZero, kLayerText, kStyleStandard,
    kAppidAcad, kDimstyleStandard, kModelSpaceRecord, kPaperSpaceRecord,
    kModelSpaceBlock, kModelSpaceEnd, kPaperSpaceBlock, kPaperSpaceEnd,
    kRootDictionary, kGroupDictionary,
    kFirstEntityHandle = 0x100,
};

// The shortest text of the numbers met lately, by their bits: the points of
// a line of text share their y (and a glyph's strokes their x) many times.
class NumberCache {
public:
    // The text of x (not zero) at text; returns its end.
    char* Put(double x, char* text) {
        if (slots_.empty()) slots_.resize(kSlots);  // at the first number: many writers format only a few
        std::uint64_t bits;
        std::memcpy(&bits, &x, sizeof bits);
        // The product's top 12 bits choose the slot, 0 to 4095. Numbers that fall on the same slot
        // replace one another, which costs a new conversion but no wrong text, as the full bits
        // are compared.
        Slot& slot = slots_[(bits * 0x9E3779B97F4A7C15u) >> (64 - kSlotBits)];
        // No slot holds the bits of 0 (x is never 0), so a fresh slot never matches.
        if (slot.bits != bits) {
            slot.bits = bits;
            slot.length = static_cast<std::uint32_t>(std::to_chars(slot.text, slot.text + sizeof slot.text, x).ptr -
                                                     slot.text);
        }
        // Copies all 28 bytes whatever the length, so the caller must have that much room at text;
        // Groups asks for kMaxNumber, 32.
        std::memcpy(text, slot.text, sizeof slot.text);
        return text + slot.length;
    }

private:
    // 4096 slots of 40 bytes make 160 KiB for a Groups that has formatted a number.
    static constexpr int kSlotBits = 12;
    static constexpr std::size_t kSlots = std::size_t{1} << kSlotBits;
    struct Slot {
        std::uint64_t bits = 0;
        std::uint32_t length = 0;
        char text[28] = {};  // the longest shortest form has 24 characters
    };
    std::vector<Slot> slots_;
};

// Where formatted bytes go: the output, or a worker's item.
class Sink {
public:
    // The view holds good only during the call: Groups overwrites its block afterwards.
    virtual void Put(std::string_view bytes) = 0;

protected:
    // Protected and not virtual, so a sink cannot be deleted through this base.
    ~Sink() = default;
};

class OutputSink final : public Sink {
public:
    explicit OutputSink(util::OutputBuffer& out) : out_(out) {}
    void Put(std::string_view bytes) override { out_.Append(bytes); }

private:
    util::OutputBuffer& out_;
};

class BlockSink final : public Sink {
public:
    explicit BlockSink(util::BlockOutput& out) : out_(out) {}
    void Put(std::string_view bytes) override { out_.Write(bytes.data(), bytes.size()); }

private:
    util::BlockOutput& out_;
};

// Group code and value lines, formatted straight into a block that goes to
// the sink whole: a file of a thousand characters holds a few hundred
// thousand groups.
class Groups {
public:
    // Without a sink, Retarget has to come before the first Drain, as EntityStage does it for its
    // items.
    explicit Groups(Sink* out = nullptr) : out_(out), block_(new char[kBlock]) {}
    // The bytes from here on go to out (the ones before are drained).
    void Retarget(Sink& out) { out_ = &out; }
    Groups(const Groups&) = delete;
    Groups& operator=(const Groups&) = delete;

    void Text(int code, std::string_view value) {
        Code(code);
        // A value of more than 32 KiB goes to the sink directly, as Room can only promise what
        // fits the block. The Drain before it keeps the group code ahead of its value.
        if (value.size() > kBlock / 2) {
            Drain();
            out_->Put(value);
        } else {
            char* c = Room(value.size());
            std::memcpy(c, value.data(), value.size());
            used_ += value.size();
        }
        LineEnd();
    }
    void Int(int code, long value) {
        Code(code);
        char* c = Room(24);
        used_ = static_cast<std::size_t>(std::to_chars(c, c + 24, value).ptr - block_.get());
        LineEnd();
    }
    void Real(int code, double value) {
        Code(code);
        Number(value);
        LineEnd();
    }
    // The groups 10 and 20 of a vertex.
    void Point(layout::Point p) {
        // One request covers the whole vertex: at most 5 + 32 + 7 + 32 of these 84 bytes are used,
        // so the second heading can be copied in without asking again.
        char* c = Room(2 * (kMaxNumber + 10));
        std::memcpy(c, " 10\r\n", 5);
        used_ += 5;
        Number(p.x);
        c = block_.get() + used_;
        std::memcpy(c, "\r\n 20\r\n", 7);
        used_ += 7;
        Number(p.y);
        LineEnd();
    }
    // Handles are hexadecimal: 26 is written as 1A, 256 as 100.
    void Handle(int code, unsigned handle) {
        Code(code);
        char* c = Room(16);
        char* end = std::to_chars(c, c + 16, handle, 16).ptr;
        for (char* d = c; d != end; ++d) {
            if (*d >= 'a' && *d <= 'f') *d = static_cast<char>(*d - 'a' + 'A');  // as "%X" writes it
        }
        used_ = static_cast<std::size_t>(end - block_.get());
        LineEnd();
    }
    // Hands what is formatted to the output.
    void Drain() {
        out_->Put(std::string_view(block_.get(), used_));
        used_ = 0;
    }

private:
    static constexpr std::size_t kBlock = std::size_t{1} << 16;
    static constexpr std::size_t kMaxNumber = 32;

    // Room for n more bytes (n well below the block's size).
    char* Room(std::size_t n) {
        // The 2 is for the line end that LineEnd writes without a check. After a Drain the block
        // is empty, so n + 2 has to fit into the whole block.
        if (used_ + n + 2 > kBlock) Drain();
        return block_.get() + used_;
    }
    // The group code right-aligned in three characters, as "%3d" writes it.
    void Code(int code) {
        char* c = Room(24);
        char text[16];
        const char* end = std::to_chars(text, text + sizeof text, code).ptr;
        const std::size_t length = static_cast<std::size_t>(end - text);
        // A code of 8 gets two blanks in front, 62 one and 330 none.
        for (std::size_t i = length; i < 3; ++i) *c++ = ' ';
        std::memcpy(c, text, length);
        c += length;
        std::memcpy(c, "\r\n", 2);
        used_ = static_cast<std::size_t>(c + 2 - block_.get());
    }
    void Number(double x) {
        char* c = Room(kMaxNumber);
        // Zero must not reach the cache: an unused slot holds the bits of 0.0 and would match it
        // with an empty text.
        if (x == 0) {
            *c = '0';  // also negative zero
            ++used_;
        } else {
            used_ = static_cast<std::size_t>(numbers_.Put(x, c) - block_.get());
        }
    }
    void LineEnd() {
        std::memcpy(block_.get() + used_, "\r\n", 2);  // Room keeps two bytes for it
        used_ += 2;
    }

    Sink* out_;
    std::unique_ptr<char[]> block_;
    std::size_t used_ = 0;
    NumberCache numbers_;
};

}  // namespace

// Gives the same text as Groups writes for x: the shortest one that reads back as the same double,
// and "0" for either zero.
std::string NumberText(double x) {
    if (x == 0) return "0";
    char text[32];
    const auto result = std::to_chars(text, text + sizeof text, x);
    return std::string(text, result.ptr);
}

// Twice the area by the shoelace sum, positive where the points run counterclockwise with y
// upwards. The square (0,0), (1,0), (1,1), (0,1) gives 0 + 1 + 1 + 0 = 2, and in reverse order -2.
// An empty contour gives 0.
double SignedArea2(const Contour& c) {
    double sum = 0;
    const std::size_t n = c.size();
    for (std::size_t i = 0; i < n; ++i) {
        const layout::Point& a = c[i];
        const layout::Point& b = c[(i + 1) % n];
        sum += a.x * b.y - b.x * a.y;
    }
    return sum;
}

// Follows a ray from p towards larger x and flips the result at each edge it crosses: an odd
// number of crossings means inside. An empty polygon gives false.
bool Inside(layout::Point p, const Contour& polygon) {
    bool inside = false;
    const std::size_t n = polygon.size();
    // j trails i by one and starts at the last point, so the closing edge is tested too.
    for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
        const layout::Point& a = polygon[i];
        const layout::Point& b = polygon[j];
        // The first comparison counts a vertex level with p as below it, so a ray through a corner
        // is not counted twice by mistake. It also rejects horizontal edges, which keeps the
        // divisor from being 0.
        if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) inside = !inside;
    }
    return inside;
}

std::vector<bool> OrientContours(std::vector<Contour>& contours) {
    return OrientContours(contours.data(), contours.size());
}

// A contour is a hole where its first point lies in an odd number of the others. In a ring with a
// dot in its middle, the outer contour lies in none, the inner one in one (a hole), and the dot in
// two (an outer contour again). Testing one point is enough as long as the contours do not cross.
// Outer contours end up counterclockwise and holes clockwise, with y upwards.
std::vector<bool> OrientContours(Contour* contours, std::size_t count) {
    std::vector<bool> holes(count, false);
    // Each contour's bounding box: a point outside it is outside the contour.
    struct Box {
        layout::Point lo, hi;
    };
    std::vector<Box> boxes(count);
    for (std::size_t j = 0; j < count; ++j) {
        // The box of an empty contour stays unset; the test below skips contours of fewer than
        // three points before it looks at their boxes.
        if (contours[j].empty()) continue;
        Box& b = boxes[j];
        b.lo = b.hi = contours[j][0];
        for (const layout::Point& p : contours[j]) {
            b.lo = {std::min(b.lo.x, p.x), std::min(b.lo.y, p.y)};
            b.hi = {std::max(b.hi.x, p.x), std::max(b.hi.y, p.y)};
        }
    }
    for (std::size_t i = 0; i < count; ++i) {
        if (contours[i].empty()) continue;
        const layout::Point p = contours[i][0];
        int around = 0;
        for (std::size_t j = 0; j < count; ++j) {
            if (j == i || contours[j].size() < 3) continue;
            const Box& b = boxes[j];
            if (p.x < b.lo.x || p.x > b.hi.x || p.y < b.lo.y || p.y > b.hi.y) continue;
            if (Inside(p, contours[j])) ++around;
        }
        holes[i] = around % 2 == 1;
    }
    for (std::size_t i = 0; i < count; ++i) {
        const double area = SignedArea2(contours[i]);
        if (area == 0) continue;
        // Reverses a contour whose direction does not suit its role. The first point keeps its
        // place, and begin() + 1 exists because an area other than 0 rules out an empty contour.
        if ((area < 0) != holes[i]) std::reverse(contours[i].begin() + 1, contours[i].end());
    }
    return holes;
}

DxfDocument::DxfDocument(DxfOptions options) : options_(std::move(options)), nextHandle_(kFirstEntityHandle) {}

// The points come from std::realloc, so they must go back through std::free.
PointStore::~PointStore() { std::free(points_); }

// May move the stored points, so pointers into them do not outlive this call, and the points
// passed in must not lie in the store itself.
void PointStore::Append(const layout::Point* points, std::size_t count) {
    static_assert(std::is_trivially_copyable_v<layout::Point>, "points are moved as bytes");
    // Subtracting cannot overflow here, as size_ is at most capacity_; size_ + count could.
    if (count > capacity_ - size_) {
        // Doubles until the new points fit: with 4000 of 4096 places used and 5000 points to add,
        // 8192 leaves 4192, so it goes on to 16384.
        std::size_t capacity = std::max<std::size_t>(capacity_ * 2, 4096);
        while (capacity - size_ < count) capacity *= 2;
        if (capacity > SIZE_MAX / sizeof(layout::Point)) throw std::bad_alloc();
        // On failure the old block stays valid and still belongs to points_, which is why the
        // result is checked before it is stored.
        void* grown = std::realloc(points_, capacity * sizeof(layout::Point));
        if (grown == nullptr) throw std::bad_alloc();
        points_ = static_cast<layout::Point*>(grown);
        capacity_ = capacity;
    }
    std::memcpy(points_ + size_, points, count * sizeof(layout::Point));
    size_ += count;
}

// Orients the caller's contours in place and appends them. The arrays hold ends, and a start is
// the end before it or 0: a first glyph with contours of 4 and 3 points gives contourEnds_ 4, 7
// and glyphEnds_ 2. No entity is written yet, but nextHandle_ moves on for those to come.
void DxfDocument::AddGlyph(Contour* contours, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        for (const layout::Point& p : contours[i]) {
            // The first point sets both corners; starting from (0, 0) would draw the origin into
            // the extents.
            if (!any_) {
                min_ = max_ = p;
                any_ = true;
            }
            min_ = {std::min(min_.x, p.x), std::min(min_.y, p.y)};
            max_ = {std::max(max_.x, p.x), std::max(max_.y, p.y)};
        }
    }
    const std::vector<bool> holes = OrientContours(contours, count);
    const bool r2000 = options_.version == DxfVersion::R2000;
    bool hatch = false;  // paths of fewer than three points bound nothing
    for (std::size_t i = 0; i < count; ++i) {
        // An empty contour gets no entry at all, so that holes_ and contourEnds_ keep the same
        // index.
        if (contours[i].empty()) continue;
        points_.Append(contours[i].data(), contours[i].size());
        contourEnds_.push_back(points_.size());
        holes_.push_back(holes[i]);
        if (r2000) ++nextHandle_;
        hatch = hatch || contours[i].size() >= 3;
    }
    // A glyph without contours gets an entry too, equal to the one before it, and later writes no
    // entities.
    glyphEnds_.push_back(contourEnds_.size());
    // The HATCH takes one handle after those of the glyph's polylines, under the same conditions
    // as in WriteGlyphs and Hatch.
    if (options_.fill && r2000 && hatch) ++nextHandle_;
}

namespace {

// The entities of the document's glyphs, handles from kFirstEntityHandle on:
// each glyph's contours as polylines, then its HATCH.
class EntityWriter {
public:
    EntityWriter(const DxfOptions& options, Groups& g, unsigned firstHandle)
        : o_(options), g_(g), handle_(firstHandle) {}

    // For R2000 one LWPOLYLINE holds all the points and takes one handle. Otherwise a POLYLINE is
    // followed by a VERTEX for each point and a SEQEND, none of them with a handle.
    void Polyline(const layout::Point* first, const layout::Point* end) {
        if (o_.version == DxfVersion::R2000) {
            g_.Text(0, "LWPOLYLINE");
            g_.Handle(5, handle_++);
            g_.Handle(330, kModelSpaceRecord);
            g_.Text(100, "AcDbEntity");
            g_.Text(8, o_.layer);
            g_.Int(62, o_.color);
            g_.Text(100, "AcDbPolyline");
            g_.Int(90, static_cast<long>(end - first));
            // Closed: the last point is joined to the first, which is therefore not repeated.
            g_.Int(70, 1);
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
        g_.Int(70, 1);
        for (const layout::Point* p = first; p != end; ++p) {
            g_.Text(0, "VERTEX");
            g_.Text(8, o_.layer);
            g_.Point(*p);
            g_.Real(30, 0);
        }
        g_.Text(0, "SEQEND");
        g_.Text(8, o_.layer);
    }

    // The glyph's contours from the one ending at contourEnds[first]; their
    // points in points, the first starting at start.
    void Hatch(const layout::Point* points, std::size_t start, const std::size_t* contourEnds, const std::size_t count,
               const std::vector<bool>& holes, std::size_t first) {
        // The paths are counted first because group 91 stands before them. Contours of fewer than
        // three points are left out, and where none remains the glyph gets no HATCH and uses no
        // handle, as AddGlyph counted.
        std::size_t paths = 0;
        for (std::size_t i = 0, from = start; i < count; from = contourEnds[i++]) {
            if (contourEnds[i] - from >= 3) ++paths;
        }
        if (paths == 0) return;
        g_.Text(0, "HATCH");
        g_.Handle(5, handle_++);
        g_.Handle(330, kModelSpaceRecord);
        g_.Text(100, "AcDbEntity");
        g_.Text(8, o_.layer);
        g_.Int(62, o_.color);
        g_.Text(100, "AcDbHatch");
        g_.Real(10, 0);
        g_.Real(20, 0);
        g_.Real(30, 0);
        // The extrusion direction (0, 0, 1), along the z axis.
        g_.Real(210, 0);
        g_.Real(220, 0);
        g_.Real(230, 1);
        g_.Text(2, "SOLID");
        g_.Int(70, 1);  // solid fill
        g_.Int(71, 0);  // not associative
        g_.Int(91, static_cast<long>(paths));
        for (std::size_t i = 0, from = start; i < count; from = contourEnds[i++]) {
            if (contourEnds[i] - from < 3) continue;
            // i counts from the glyph's first contour, as contourEnds does here, but holes covers
            // the whole document: hence first + i.
            g_.Int(92, holes[first + i] ? 2 : 3);  // polyline path, external where it is an outer contour
            g_.Int(72, 0);                         // no bulges
            g_.Int(73, 1);                         // closed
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
    unsigned handle_;
};

}  // namespace

// Writes the glyphs from first up to but not including end. It only reads the document, so workers
// can format different ranges at once. firstHandle must already allow for the handles of all
// glyphs before first.
template <class G>
void DxfDocument::WriteGlyphs(G& g, std::size_t first, std::size_t end, unsigned firstHandle) const {
    const bool r2000 = options_.version == DxfVersion::R2000;
    EntityWriter entities(options_, g, firstHandle);
    std::size_t contour = first == 0 ? 0 : glyphEnds_[first - 1];
    for (std::size_t glyph = first; glyph < end; ++glyph) {
        const std::size_t glyphEnd = glyphEnds_[glyph];
        const std::size_t firstContour = contour;
        const std::size_t start = firstContour == 0 ? 0 : contourEnds_[firstContour - 1];
        for (; contour < glyphEnd; ++contour) {
            const std::size_t from = contour == 0 ? 0 : contourEnds_[contour - 1];
            entities.Polyline(points_.data() + from, points_.data() + contourEnds_[contour]);
        }
        if (options_.fill && r2000) {
            entities.Hatch(points_.data(), start, contourEnds_.data() + firstContour, glyphEnd - firstContour, holes_,
                           firstContour);
        }
    }
}

// Must count what EntityWriter uses up for the glyph: one handle per contour, and one for the
// HATCH. With fill on, contours of 4, 3 and 2 points take 3 + 1 = 4 handles; the last gets a
// polyline but no hatch path. Without R2000 no entity has a handle.
unsigned DxfDocument::HandlesOfGlyph(std::size_t glyph) const {
    if (options_.version != DxfVersion::R2000) return 0;
    const std::size_t first = glyph == 0 ? 0 : glyphEnds_[glyph - 1];
    unsigned handles = 0;
    bool path = false;
    for (std::size_t c = first; c < glyphEnds_[glyph]; ++c) {
        ++handles;
        path = path || contourEnds_[c] - (c == 0 ? 0 : contourEnds_[c - 1]) >= 3;
    }
    return handles + (options_.fill && path ? 1 : 0);
}

namespace {

// Glyphs formatted as one piece of work.
constexpr std::size_t kGlyphsPerItem = 32;

// Runs of glyphs formatted by the workers, passed on to the output in order.
class EntityStage final : public util::OrderedStage {
public:
    // Two items per worker, so that more work can wait while one is being formatted. A worker
    // keeps its Groups from item to item, and with it the block and the number cache.
    EntityStage(const DxfDocument& document, int workers, util::OutputBuffer& out)
        : document_(document), out_(out), items_(static_cast<std::size_t>(2 * workers)) {
        for (int i = 0; i < workers; ++i) groups_.push_back(std::make_unique<Groups>());
    }

    // A run of glyphs, first up to but not including end, and the handle of its first entity.
    struct Item {
        std::size_t first = 0;
        std::size_t end = 0;
        unsigned handle = 0;
    };
    Item& item(std::size_t slot) { return items_[slot]; }
    std::size_t slots() const { return items_.size(); }

    // Runs on a worker's thread, with a Groups no other worker uses. The sink lives only as long
    // as this call, so the Drain at the end is needed: it puts the last bytes into this item and
    // leaves the block empty for the next one.
    void Transform(int worker, std::size_t slot, util::BlockOutput& out) override {
        BlockSink sink(out);
        Groups& g = *groups_[static_cast<std::size_t>(worker)];
        g.Retarget(sink);
        const Item& i = items_[slot];
        document_.WriteGlyphs(g, i.first, i.end, i.handle);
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
void WriteEntities(const DxfDocument& document, int workers, std::size_t glyphs, util::OutputBuffer& out) {
    const auto here = [&] {
        OutputSink sink(out);
        Groups g(&sink);
        document.WriteGlyphs(g, 0, glyphs, kFirstEntityHandle);
        g.Drain();
    };
    // Up to 64 glyphs, two items' worth, are formatted on the calling thread even where more
    // workers are allowed.
    if (workers <= 1 || glyphs <= 2 * kGlyphsPerItem) {
        here();
        return;
    }
    // Declared before the map, so that it is destroyed after it: the map's workers use the stage.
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
    // The runs are formatted at the same time, so each one's first handle is worked out here
    // beforehand. With R2000, fill, and glyphs of two full contours each, an item takes 32 * 3 =
    // 96 handles, and the second starts at 0x160.
    unsigned handle = kFirstEntityHandle;
    for (std::size_t first = 0; first < glyphs; first += kGlyphsPerItem) {
        EntityStage::Item& item = stage.item(map.NextSlot());
        item.first = first;
        item.end = std::min(glyphs, first + kGlyphsPerItem);
        item.handle = handle;
        for (std::size_t glyph = item.first; glyph < item.end; ++glyph) handle += document.HandlesOfGlyph(glyph);
        // The item must be complete by now, as a worker may start on it at once.
        map.Submit();
    }
    // All entities have to be in out before Write goes on with the section's end.
    map.Finish();
}

}  // namespace

// Every glyph must have been added before this. The document itself is not changed.
void DxfDocument::Write(util::OutputBuffer& out) const {
    const bool r2000 = options_.version == DxfVersion::R2000;
    // Layer 0 has a record in any case; a second one is written only for another name, so that the
    // table does not list 0 twice.
    const bool textLayer = options_.layer != "0";
    OutputSink sink(out);
    Groups g(&sink);
    const layout::Point lo = any_ ? min_ : layout::Point{0, 0};
    const layout::Point hi = any_ ? max_ : layout::Point{0, 0};

    g.Text(0, "SECTION");
    g.Text(2, "HEADER");
    g.Text(9, "$ACADVER");
    g.Text(1, r2000 ? "AC1015" : "AC1009");
    if (r2000) {
        g.Text(9, "$HANDSEED");
        // Already past the handles of all entities: one filled glyph with two full contours gives
        // 103, that is 0x100 + 3.
        g.Handle(5, nextHandle_);
        g.Text(9, "$INSUNITS");
        g.Int(70, 4);
        g.Text(9, "$MEASUREMENT");
        g.Int(70, 1);
    }
    g.Text(9, "$EXTMIN");
    g.Real(10, lo.x);
    g.Real(20, lo.y);
    g.Real(30, 0);
    g.Text(9, "$EXTMAX");
    g.Real(10, hi.x);
    g.Real(20, hi.y);
    g.Real(30, 0);
    g.Text(0, "ENDSEC");

    g.Text(0, "SECTION");
    g.Text(2, "TABLES");
    // A table and its records; R12 has no handles and no subclass markers.
    auto table = [&](const char* name, unsigned handle, int count) {
        g.Text(0, "TABLE");
        g.Text(2, name);
        if (r2000) {
            g.Handle(5, handle);
            g.Text(330, "0");
            g.Text(100, "AcDbSymbolTable");
        }
        // count has to match the number of records written before endTable.
        g.Int(70, count);
    };
    // The parameter table is the handle of the owning table and hides the lambda of that name.
    auto record = [&](const char* type, unsigned handle, unsigned table, const char* subclass) {
        g.Text(0, type);
        if (r2000) {
            // A DIMSTYLE record has its handle in group 105 instead of 5. The std::string makes
            // this a comparison of the text, not of pointers.
            g.Handle(std::string(type) == "DIMSTYLE" ? 105 : 5, handle);
            g.Handle(330, table);
            g.Text(100, "AcDbSymbolTableRecord");
            g.Text(100, subclass);
        }
    };
    auto endTable = [&] { g.Text(0, "ENDTAB"); };

    table("VPORT", kVportTable, 1);
    record("VPORT", kActiveVport, kVportTable, "AcDbViewportTableRecord");
    g.Text(2, "*ACTIVE");
    g.Int(70, 0);
    g.Real(10, 0);
    g.Real(20, 0);
    g.Real(11, 1);
    g.Real(21, 1);
    // The view is centered on the drawing's extents.
    g.Real(12, (lo.x + hi.x) / 2);
    g.Real(22, (lo.y + hi.y) / 2);
    {
        const double w = hi.x - lo.x;
        const double h = hi.y - lo.y;
        // The view's height: the drawing's own, or the height at which its width fits the ratio of
        // 1.5, whichever is larger, and a tenth more. A drawing of 300 by 100 gives max(100, 200)
        // * 1.1 = 220. Without any extent, 100 keeps the height from being 0.
        g.Real(40, h > 0 || w > 0 ? std::max(h, w / 1.5) * 1.1 : 100);
        g.Real(41, 1.5);
    }
    endTable();

    const int ltypes = r2000 ? 3 : 1;
    table("LTYPE", kLtypeTable, ltypes);
    auto ltype = [&](const char* name, unsigned handle, const char* description) {
        record("LTYPE", handle, kLtypeTable, "AcDbLinetypeTableRecord");
        g.Text(2, name);
        g.Int(70, 0);
        g.Text(3, description);
        g.Int(72, 65);
        g.Int(73, 0);
        g.Real(40, 0);
    };
    if (r2000) {
        ltype("ByBlock", kLtypeByBlock, "");
        ltype("ByLayer", kLtypeByLayer, "");
    }
    ltype("CONTINUOUS", kLtypeContinuous, "Solid line");
    endTable();

    table("LAYER", kLayerTable, textLayer ? 2 : 1);
    auto layer = [&](const std::string& name, unsigned handle, int color) {
        record("LAYER", handle, kLayerTable, "AcDbLayerTableRecord");
        g.Text(2, name);
        g.Int(70, 0);
        g.Int(62, color);
        g.Text(6, "CONTINUOUS");
    };
    // A layer's own color is 1 to 255; BYBLOCK and BYLAYER are for entities.
    const int layerColor = options_.color >= 1 && options_.color <= 255 ? options_.color : 7;
    // Layer 0 takes the entities' color only where they lie on it.
    layer("0", kLayerZero, textLayer ? 7 : layerColor);
    if (textLayer) layer(options_.layer, kLayerText, layerColor);
    endTable();

    table("STYLE", kStyleTable, 1);
    record("STYLE", kStyleStandard, kStyleTable, "AcDbTextStyleTableRecord");
    g.Text(2, "STANDARD");
    g.Int(70, 0);
    g.Real(40, 0);
    g.Real(41, 1);
    g.Real(50, 0);
    g.Int(71, 0);
    g.Real(42, 2.5);
    g.Text(3, "txt");
    g.Text(4, "");
    endTable();

    table("VIEW", kViewTable, 0);
    endTable();
    table("UCS", kUcsTable, 0);
    endTable();

    table("APPID", kAppidTable, 1);
    record("APPID", kAppidAcad, kAppidTable, "AcDbRegAppTableRecord");
    g.Text(2, "ACAD");
    g.Int(70, 0);
    endTable();

    table("DIMSTYLE", kDimstyleTable, 1);
    if (r2000) g.Text(100, "AcDbDimStyleTable");
    record("DIMSTYLE", kDimstyleStandard, kDimstyleTable, "AcDbDimStyleTableRecord");
    g.Text(2, "STANDARD");
    g.Int(70, 0);
    endTable();

    if (r2000) {
        table("BLOCK_RECORD", kBlockRecordTable, 2);
        record("BLOCK_RECORD", kModelSpaceRecord, kBlockRecordTable, "AcDbBlockTableRecord");
        g.Text(2, "*Model_Space");
        record("BLOCK_RECORD", kPaperSpaceRecord, kBlockRecordTable, "AcDbBlockTableRecord");
        g.Text(2, "*Paper_Space");
        endTable();
    }
    g.Text(0, "ENDSEC");

    g.Text(0, "SECTION");
    g.Text(2, "BLOCKS");
    // Without R2000 the BLOCKS section is left empty.
    if (r2000) {
        // owner is the handle of the block's BLOCK_RECORD above; the block's beginning and its end
        // both refer to it.
        auto block = [&](const char* name, unsigned begin, unsigned end, unsigned owner, bool paper) {
            g.Text(0, "BLOCK");
            g.Handle(5, begin);
            g.Handle(330, owner);
            g.Text(100, "AcDbEntity");
            if (paper) g.Int(67, 1);
            g.Text(8, "0");
            g.Text(100, "AcDbBlockBegin");
            g.Text(2, name);
            g.Int(70, 0);
            g.Real(10, 0);
            g.Real(20, 0);
            g.Real(30, 0);
            g.Text(3, name);
            g.Text(1, "");
            g.Text(0, "ENDBLK");
            g.Handle(5, end);
            g.Handle(330, owner);
            g.Text(100, "AcDbEntity");
            if (paper) g.Int(67, 1);
            g.Text(8, "0");
            g.Text(100, "AcDbBlockEnd");
        };
        block("*Model_Space", kModelSpaceBlock, kModelSpaceEnd, kModelSpaceRecord, false);
        block("*Paper_Space", kPaperSpaceBlock, kPaperSpaceEnd, kPaperSpaceRecord, true);
    }
    g.Text(0, "ENDSEC");

    g.Text(0, "SECTION");
    g.Text(2, "ENTITIES");
    // WriteEntities formats through Groups of its own into the same output, so what g still holds
    // must go out first; otherwise the entities would come before their section's heading.
    g.Drain();
    WriteEntities(*this, options_.workers, glyphEnds_.size(), out);
    g.Text(0, "ENDSEC");
    if (r2000) {
        // The root dictionary and its one entry point at each other: group 350 names the group
        // dictionary, whose group 330 names the root as its owner. The group dictionary has no
        // entries.
        g.Text(0, "SECTION");
        g.Text(2, "OBJECTS");
        g.Text(0, "DICTIONARY");
        g.Handle(5, kRootDictionary);
        g.Text(330, "0");
        g.Text(100, "AcDbDictionary");
        g.Int(281, 1);
        g.Text(3, "ACAD_GROUP");
        g.Handle(350, kGroupDictionary);
        g.Text(0, "DICTIONARY");
        g.Handle(5, kGroupDictionary);
        g.Handle(330, kRootDictionary);
        g.Text(100, "AcDbDictionary");
        g.Int(281, 1);
        g.Text(0, "ENDSEC");
    }
    g.Text(0, "EOF");
    // Groups does not drain when it is destroyed; without this call the end of the file would be
    // lost.
    g.Drain();
}

}  // namespace mojidxf
