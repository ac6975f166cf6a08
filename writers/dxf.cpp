/*
 * Gathers glyph contours and writes them out as a DXF document. Each contour is classed as outline
 * or hole by how many other contours of its glyph surround it, and turned so that outlines have
 * positive signed area and holes negative. The points then lie in one flat array, with running end
 * indices marking contours and glyphs. A summary of extents, glyph count and entity handles grows
 * alongside, because Write hands it to the part that precedes the entities. Contours are oriented
 * either as they are kept or afterwards, when they were stored as they came and Orient is run over
 * the store.
 */
#include "writers/dxf.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <stdexcept>
#include <type_traits>
#include <utility>

#include "writers/dxf_output.h"

namespace writers {

std::vector<bool> OrientContours(std::vector<Contour>& contours) {
    return OrientContours(contours.data(), contours.size());
}

namespace {

// A contour's points where they lie: in a Contour or in a glyph store.
struct Span {
    layout::Point* first;
    std::size_t size;
    bool empty() const { return size == 0; }
    layout::Point* begin() const { return first; }
    layout::Point* end() const { return first + size; }
};

// Shoelace sum: twice the area, positive when the points run counter-clockwise with y upward. The
// modulo joins the last point to the first. The unit square (0,0), (1,0), (1,1), (0,1) gives 0 + 1
// + 1 + 0 = 2; no points give 0.
double Area2(const layout::Point* c, std::size_t n) {
    double sum = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const layout::Point& a = c[i];
        const layout::Point& b = c[(i + 1) % n];
        sum += a.x * b.y - b.x * a.y;
    }
    return sum;
}

// Counts the edges crossed by a ray from p towards larger x; an odd number means inside. With n =
// 0 the start value of j wraps, but the loop body never runs.
bool InsidePolygon(layout::Point p, const layout::Point* polygon, std::size_t n) {
    bool inside = false;
    for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
        const layout::Point& a = polygon[i];
        const layout::Point& b = polygon[j];
        // An end exactly at p.y counts as not above, so a ray through a vertex counts a passing
        // outline once, not twice. Horizontal edges fail the first test, which keeps the divisor
        // from being zero.
        if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) inside = !inside;
    }
    return inside;
}

// OrientContours of contours given as spans; isClosed(i) tells whether the
// i-th is closed. Sets holes[i] for each.
template <class IsClosed>
void OrientSpans(const Span* contours, std::size_t count, IsClosed isClosed, std::vector<bool>& holes) {
    // Each contour's bounding box: a point outside it is outside the contour.
    struct Box {
        layout::Point lo, hi;
    };
    std::vector<Box> boxes(count);
    for (std::size_t j = 0; j < count; ++j) {
        // An empty contour has no first point to read. Its box stays zero and is not consulted,
        // since the size test below passes over it.
        if (contours[j].empty()) continue;
        Box& b = boxes[j];
        b.lo = b.hi = contours[j].first[0];
        for (const layout::Point& p : contours[j]) {
            b.lo = {std::min(b.lo.x, p.x), std::min(b.lo.y, p.y)};
            b.hi = {std::max(b.hi.x, p.x), std::max(b.hi.y, p.y)};
        }
    }
    for (std::size_t i = 0; i < count; ++i) {
        holes[i] = false;
        if (contours[i].empty() || !isClosed(i)) continue;
        // One point stands for the whole contour, which is sound as long as the contours do not
        // cross one another.
        const layout::Point p = contours[i].first[0];
        int around = 0;
        for (std::size_t j = 0; j < count; ++j) {
            if (j == i || contours[j].size < 3 || !isClosed(j)) continue;
            const Box& b = boxes[j];
            if (p.x < b.lo.x || p.x > b.hi.x || p.y < b.lo.y || p.y > b.hi.y) continue;
            if (InsidePolygon(p, contours[j].first, contours[j].size)) ++around;
        }
        // Even-odd nesting: an outer ring has 0 around it and is no hole, a ring inside it has 1
        // and is a hole, an island within that has 2 and is an outline again.
        holes[i] = around % 2 == 1;
    }
    for (std::size_t i = 0; i < count; ++i) {
        if (!isClosed(i)) continue;
        const double area = Area2(contours[i].first, contours[i].size);
        // Without area there is no direction to correct. This also catches empty contours, for
        // which begin() + 1 would lie past the end.
        if (area == 0) continue;
        // Reversing from the second point on keeps each contour's starting point in place.
        if ((area < 0) != holes[i]) std::reverse(contours[i].begin() + 1, contours[i].end());
    }
}

// Whether a glyph is written with a HATCH after its polylines, told its
// contours with points one by one: every one closed, and one of three points
// or more (paths of fewer bound nothing).
class HatchRule {
public:
    void Add(bool closed, std::size_t points) {
        allClosed_ = allClosed_ && closed;
        path_ = path_ || points >= 3;
    }
    // A glyph without contours is not hatched: allClosed_ is still true then, but path_ is false.
    bool Hatched() const { return allClosed_ && path_; }

private:
    bool allClosed_ = true;
    bool path_ = false;
};

}  // namespace

double SignedArea2(const Contour& c) { return Area2(c.data(), c.size()); }

bool Inside(layout::Point p, const Contour& polygon) { return InsidePolygon(p, polygon.data(), polygon.size()); }

std::vector<bool> OrientContours(Contour* contours, std::size_t count, const std::vector<bool>* closed) {
    std::vector<Span> spans(count);
    // The spans point into the caller's contours, so orienting them reorders those contours in
    // place.
    for (std::size_t i = 0; i < count; ++i) spans[i] = {contours[i].data(), contours[i].size()};
    std::vector<bool> holes(count, false);
    OrientSpans(spans.data(), count, [&](std::size_t i) { return closed == nullptr || (*closed)[i]; }, holes);
    return holes;
}

PointStore::~PointStore() { std::free(points_); }

// May move the whole block, so pointers into the store do not outlive a call, and points must not
// itself point into the store.
void PointStore::Append(const layout::Point* points, std::size_t count) {
    static_assert(std::is_trivially_copyable_v<layout::Point>, "points are moved as bytes");
    // Comparing with the room left, rather than adding count to size_, cannot overflow.
    if (count > capacity_ - size_) {
        // Doubling keeps repeated appends cheap. With 4000 of 4096 places used and 5000 points to
        // come, 8192 leaves only 4192, so the capacity becomes 16384.
        std::size_t capacity = std::max<std::size_t>(capacity_ * 2, 4096);
        while (capacity - size_ < count) capacity *= 2;
        if (capacity > SIZE_MAX / sizeof(layout::Point)) throw std::bad_alloc();
        void* grown = std::realloc(points_, capacity * sizeof(layout::Point));
        // points_ is still the old block here and remains owned by the store, because a failed
        // realloc does not free it.
        if (grown == nullptr) throw std::bad_alloc();
        points_ = static_cast<layout::Point*>(grown);
        capacity_ = capacity;
    }
    std::memcpy(points_ + size_, points, count * sizeof(layout::Point));
    size_ += count;
}

void DxfGlyphs::Keep(Contour* contours, std::size_t count, const std::vector<bool>* closed) {
    const std::vector<bool> holes = OrientContours(contours, count, closed);
    for (std::size_t i = 0; i < count; ++i) {
        // Empty contours are dropped from the store, but i keeps counting the caller's contours,
        // as holes and closed are indexed that way. Contours of 4, 0 and 3 points in a fresh store
        // leave the contour ends 4 and 7 and the glyph end 2.
        if (contours[i].empty()) continue;
        points_.Append(contours[i].data(), contours[i].size());
        contourEnds_.push_back(points_.size());
        holes_.push_back(holes[i]);
        closed_.push_back(closed == nullptr || (*closed)[i]);
    }
    // Recorded even for a glyph with no contours, so that glyph indices keep matching the order of
    // the calls.
    glyphEnds_.push_back(contourEnds_.size());
}

void DxfGlyphs::KeepAsTheyCame(const Contour* contours, std::size_t count, const std::vector<bool>* closed) {
    for (std::size_t i = 0; i < count; ++i) {
        if (contours[i].empty()) continue;
        points_.Append(contours[i].data(), contours[i].size());
        contourEnds_.push_back(points_.size());
        // A placeholder that keeps holes_ parallel to contourEnds_ until Orient sets the real
        // value.
        holes_.push_back(false);
        closed_.push_back(closed == nullptr || (*closed)[i]);
    }
    glyphEnds_.push_back(contourEnds_.size());
}

void DxfGlyphs::Orient() {
    std::vector<Span> spans;
    std::vector<bool> holes;
    for (std::size_t glyph = 0; glyph < glyphEnds_.size(); ++glyph) {
        const std::size_t first = FirstContour(glyph);
        const std::size_t count = glyphEnds_[glyph] - first;
        spans.clear();
        for (std::size_t c = first; c < glyphEnds_[glyph]; ++c) {
            // Taking pointers into the store is fine here because nothing is appended while the
            // spans are in use. Reversal moves points only within their contour, so the end
            // indices stay valid.
            spans.push_back({points_.data() + FirstPoint(c), contourEnds_[c] - FirstPoint(c)});
        }
        holes.assign(count, false);
        // Indices count from the glyph's first contour, so contours of other glyphs do not affect
        // nesting.
        OrientSpans(spans.data(), count, [&](std::size_t i) { return static_cast<bool>(closed_[first + i]); }, holes);
        for (std::size_t i = 0; i < count; ++i) holes_[first + i] = holes[i];
    }
}

void DxfGlyphs::Clear() {
    points_.Clear();
    contourEnds_.clear();
    holes_.clear();
    closed_.clear();
    glyphEnds_.clear();
}

bool DxfGlyphs::Hatched(std::size_t glyph) const {
    if (!options_.fill || options_.version != DxfVersion::R2000) return false;
    HatchRule rule;
    for (std::size_t c = FirstContour(glyph); c < glyphEnds_[glyph]; ++c) {
        rule.Add(closed_[c], contourEnds_[c] - FirstPoint(c));
    }
    return rule.Hatched();
}

// One handle for each stored contour and one more for the hatch: a filled ring of two closed
// contours takes 3. The count must agree with DxfSummary::HandlesOf, which reaches it from the
// contours before they are stored.
unsigned DxfGlyphs::HandlesOfGlyph(std::size_t glyph) const {
    if (options_.version != DxfVersion::R2000) return 0;
    const std::size_t polylines = glyphEnds_[glyph] - FirstContour(glyph);
    return static_cast<unsigned>(polylines) + (Hatched(glyph) ? 1 : 0);
}

void DxfSummary::AddGlyph(const Contour* contours, std::size_t count, const std::vector<bool>* closed) {
    for (std::size_t i = 0; i < count; ++i) {
        for (const layout::Point& p : contours[i]) {
            // The first point seeds the box; otherwise the initial values of min_ and max_ would
            // count as a point of the drawing.
            if (!any_) {
                min_ = max_ = p;
                any_ = true;
            }
            min_ = {std::min(min_.x, p.x), std::min(min_.y, p.y)};
            max_ = {std::max(max_.x, p.x), std::max(max_.y, p.y)};
        }
    }
    handles_.Skip(HandlesOf(contours, count, closed));
    ++glyphs_;
}

unsigned DxfSummary::HandlesOf(const Contour* contours, std::size_t count, const std::vector<bool>* closed) const {
    if (!r2000_) return 0;
    unsigned polylines = 0;
    HatchRule rule;
    for (std::size_t i = 0; i < count; ++i) {
        // Skipped as in DxfGlyphs::Keep, so that an empty contour takes no handle and has no say
        // in the hatch.
        if (contours[i].empty()) continue;
        ++polylines;
        rule.Add(closed == nullptr || (*closed)[i], contours[i].size());
    }
    return polylines + (fill_ && rule.Hatched() ? 1 : 0);
}

void DxfSummary::Merge(const DxfSummary& later) {
    glyphs_ += later.glyphs_;
    // The distance from the first entity handle is the number of handles the later part used; this
    // counter moves on by that many.
    handles_.Skip(later.handles_.Seed() - HandleCounter::kFirstEntityHandle);
    // Without points the later box holds nothing meaningful and must not widen this one.
    if (!later.any_) return;
    min_ = any_ ? layout::Point{std::min(min_.x, later.min_.x), std::min(min_.y, later.min_.y)} : later.min_;
    max_ = any_ ? layout::Point{std::max(max_.x, later.max_.x), std::max(max_.y, later.max_.y)} : later.max_;
    any_ = true;
}

bool DxfSummary::SameAs(const DxfSummary& other) const {
    const auto same = [](layout::Point a, layout::Point b) { return a.x == b.x && a.y == b.y; };
    return glyphs_ == other.glyphs_ && handles_.Seed() == other.handles_.Seed() && any_ == other.any_ &&
           (!any_ || (same(min_, other.min_) && same(max_, other.max_)));
}

// Members are initialised in the order the class declares them, so options_ has to come before the
// other two: summary_ reads it, and glyphs_ moves from the parameter that options_ copies.
DxfDocument::DxfDocument(DxfOptions options) : options_(options), summary_(options_), glyphs_(std::move(options)) {}

void DxfDocument::AddGlyph(Contour* contours, std::size_t count) { Keep(contours, count, nullptr); }

void DxfDocument::AddGlyph(Contour* contours, std::size_t count, const std::vector<bool>& closed) {
    // Checked before anything is stored, since the flags are later indexed by contour without a
    // bounds check.
    if (closed.size() != count) throw std::invalid_argument("DxfDocument::AddGlyph: one closed flag per contour");
    Keep(contours, count, &closed);
}

void DxfDocument::Keep(Contour* contours, std::size_t count, const std::vector<bool>* closed) {
    summary_.AddGlyph(contours, count, closed);
    glyphs_.Keep(contours, count, closed);
}

void DxfDocument::Write(util::OutputBuffer& out) const {
    dxf::OutputSink sink(out);
    dxf::Groups g(&sink);
    dxf::WriteBeforeEntities(g, options_, summary_);
    dxf::WriteEntities(g, glyphs_, options_, out);
    dxf::WriteAfterEntities(g, options_);
}

}  // namespace writers
