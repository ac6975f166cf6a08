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

bool Inside(layout::Point p, const Contour& polygon) {
    bool inside = false;
    const std::size_t n = polygon.size();
    for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
        const layout::Point& a = polygon[i];
        const layout::Point& b = polygon[j];
        if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) inside = !inside;
    }
    return inside;
}

std::vector<bool> OrientContours(std::vector<Contour>& contours) {
    return OrientContours(contours.data(), contours.size());
}

std::vector<bool> OrientContours(Contour* contours, std::size_t count, const std::vector<bool>* closed) {
    const auto isClosed = [&](std::size_t i) { return closed == nullptr || (*closed)[i]; };
    std::vector<bool> holes(count, false);
    // Each contour's bounding box: a point outside it is outside the contour.
    struct Box {
        layout::Point lo, hi;
    };
    std::vector<Box> boxes(count);
    for (std::size_t j = 0; j < count; ++j) {
        if (contours[j].empty()) continue;
        Box& b = boxes[j];
        b.lo = b.hi = contours[j][0];
        for (const layout::Point& p : contours[j]) {
            b.lo = {std::min(b.lo.x, p.x), std::min(b.lo.y, p.y)};
            b.hi = {std::max(b.hi.x, p.x), std::max(b.hi.y, p.y)};
        }
    }
    for (std::size_t i = 0; i < count; ++i) {
        if (contours[i].empty() || !isClosed(i)) continue;
        const layout::Point p = contours[i][0];
        int around = 0;
        for (std::size_t j = 0; j < count; ++j) {
            if (j == i || contours[j].size() < 3 || !isClosed(j)) continue;
            const Box& b = boxes[j];
            if (p.x < b.lo.x || p.x > b.hi.x || p.y < b.lo.y || p.y > b.hi.y) continue;
            if (Inside(p, contours[j])) ++around;
        }
        holes[i] = around % 2 == 1;
    }
    for (std::size_t i = 0; i < count; ++i) {
        if (!isClosed(i)) continue;
        const double area = SignedArea2(contours[i]);
        if (area == 0) continue;
        if ((area < 0) != holes[i]) std::reverse(contours[i].begin() + 1, contours[i].end());
    }
    return holes;
}

PointStore::~PointStore() { std::free(points_); }

void PointStore::Append(const layout::Point* points, std::size_t count) {
    static_assert(std::is_trivially_copyable_v<layout::Point>, "points are moved as bytes");
    if (count > capacity_ - size_) {
        std::size_t capacity = std::max<std::size_t>(capacity_ * 2, 4096);
        while (capacity - size_ < count) capacity *= 2;
        if (capacity > SIZE_MAX / sizeof(layout::Point)) throw std::bad_alloc();
        void* grown = std::realloc(points_, capacity * sizeof(layout::Point));
        if (grown == nullptr) throw std::bad_alloc();
        points_ = static_cast<layout::Point*>(grown);
        capacity_ = capacity;
    }
    std::memcpy(points_ + size_, points, count * sizeof(layout::Point));
    size_ += count;
}

DxfDocument::DxfDocument(DxfOptions options) : options_(std::move(options)) {}

void DxfDocument::AddGlyph(Contour* contours, std::size_t count) { Keep(contours, count, nullptr); }

void DxfDocument::AddGlyph(Contour* contours, std::size_t count, const std::vector<bool>& closed) {
    if (closed.size() != count) throw std::invalid_argument("DxfDocument::AddGlyph: one closed flag per contour");
    Keep(contours, count, &closed);
}

void DxfDocument::Keep(Contour* contours, std::size_t count, const std::vector<bool>* closed) {
    for (std::size_t i = 0; i < count; ++i) {
        for (const layout::Point& p : contours[i]) {
            if (!any_) {
                min_ = max_ = p;
                any_ = true;
            }
            min_ = {std::min(min_.x, p.x), std::min(min_.y, p.y)};
            max_ = {std::max(max_.x, p.x), std::max(max_.y, p.y)};
        }
    }
    const std::vector<bool> holes = OrientContours(contours, count, closed);
    for (std::size_t i = 0; i < count; ++i) {
        if (contours[i].empty()) continue;
        points_.Append(contours[i].data(), contours[i].size());
        contourEnds_.push_back(points_.size());
        holes_.push_back(holes[i]);
        closed_.push_back(closed == nullptr || (*closed)[i]);
    }
    glyphEnds_.push_back(contourEnds_.size());
    handles_.Skip(HandlesOfGlyph(glyphEnds_.size() - 1));
}

bool DxfDocument::Hatched(std::size_t glyph) const {
    if (!options_.fill || options_.version != DxfVersion::R2000) return false;
    bool path = false;  // paths of fewer than three points bound nothing
    for (std::size_t c = FirstContour(glyph); c < glyphEnds_[glyph]; ++c) {
        if (!closed_[c]) return false;
        path = path || contourEnds_[c] - FirstPoint(c) >= 3;
    }
    return path;
}

unsigned DxfDocument::HandlesOfGlyph(std::size_t glyph) const {
    if (options_.version != DxfVersion::R2000) return 0;
    const std::size_t polylines = glyphEnds_[glyph] - FirstContour(glyph);
    return static_cast<unsigned>(polylines) + (Hatched(glyph) ? 1 : 0);
}

void DxfDocument::Write(util::OutputBuffer& out) const {
    dxf::OutputSink sink(out);
    dxf::Groups g(&sink);
    const dxf::Extents extents = any_ ? dxf::Extents{min_, max_} : dxf::Extents{};
    dxf::WriteHeader(g, options_, extents, handles_.Seed());
    dxf::WriteTables(g, options_, extents);
    dxf::WriteBlocks(g, options_);
    dxf::WriteEntities(g, *this, options_, glyphEnds_.size(), out);
    dxf::WriteObjects(g, options_);
    g.Text(0, "EOF");
    g.Drain();
}

}  // namespace writers
