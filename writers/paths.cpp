#include "writers/paths.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <stdexcept>
#include <utility>

#include "writers/dxf.h"

namespace writers {

namespace {

void CheckFlags(const GlyphPaths& glyph) {
    if (glyph.closed.size() != glyph.contours.size()) {
        throw std::invalid_argument("writers::GlyphPaths: one closed flag per path");
    }
}

bool Same(layout::Point a, layout::Point b) { return a.x == b.x && a.y == b.y; }

double Distance2(layout::Point a, layout::Point b) {
    const double dx = a.x - b.x;
    const double dy = a.y - b.y;
    return dx * dx + dy * dy;
}

// Where a path drawn as it stands leaves the pen.
layout::Point EndOf(const Contour& path, bool closed) { return closed ? path.front() : path.back(); }

// Which closed paths lie inside which: a closed path j lies inside a closed
// path i of three points or more when j's first point does, by the even-odd
// rule (as OrientContours decides holes). around[j] lists the paths around
// j, holes[i] counts the paths inside i.
struct Nesting {
    std::vector<std::vector<std::size_t>> around;
    std::vector<std::size_t> holes;
};

Nesting NestingOf(const GlyphPaths& glyph) {
    const std::size_t n = glyph.size();
    struct Box {
        layout::Point lo, hi;
    };
    std::vector<Box> boxes(n);
    for (std::size_t i = 0; i < n; ++i) {
        if (glyph.contours[i].empty()) continue;
        Box& b = boxes[i];
        b.lo = b.hi = glyph.contours[i][0];
        for (const layout::Point& p : glyph.contours[i]) {
            b.lo = {std::min(b.lo.x, p.x), std::min(b.lo.y, p.y)};
            b.hi = {std::max(b.hi.x, p.x), std::max(b.hi.y, p.y)};
        }
    }
    Nesting nesting{std::vector<std::vector<std::size_t>>(n), std::vector<std::size_t>(n, 0)};
    for (std::size_t i = 0; i < n; ++i) {
        if (!glyph.closed[i] || glyph.contours[i].size() < 3) continue;
        const Box& b = boxes[i];
        for (std::size_t j = 0; j < n; ++j) {
            if (j == i || !glyph.closed[j] || glyph.contours[j].empty()) continue;
            const layout::Point p = glyph.contours[j][0];
            if (p.x < b.lo.x || p.x > b.hi.x || p.y < b.lo.y || p.y > b.hi.y) continue;
            if (Inside(p, glyph.contours[i])) {
                nesting.around[j].push_back(i);
                ++nesting.holes[i];
            }
        }
    }
    return nesting;
}

// The start nearest the pen of a path: for an open path its first point or
// (reversed) its last, for a closed one any of its points; ties go to the
// path as it stands.
struct Start {
    double distance2;
    std::size_t point;  // the closed path's first point to be
    bool reversed;      // the open path's
};

Start NearestStart(const Contour& path, bool closed, layout::Point pen) {
    if (!closed) {
        const double first = Distance2(pen, path.front());
        const double last = Distance2(pen, path.back());
        return last < first ? Start{last, 0, true} : Start{first, 0, false};
    }
    Start best{Distance2(pen, path[0]), 0, false};
    for (std::size_t k = 1; k < path.size(); ++k) {
        const double d = Distance2(pen, path[k]);
        if (d < best.distance2) best = {d, k, false};
    }
    return best;
}

void OrderShort(GlyphPaths& glyph, layout::Point& pen) {
    const std::size_t n = glyph.size();
    Nesting nesting = NestingOf(glyph);
    std::vector<bool> taken(n, false);
    GlyphPaths ordered;
    ordered.contours.reserve(n);
    ordered.closed.reserve(n);
    const auto take = [&](std::size_t i, const Start& s) {
        taken[i] = true;
        Contour& path = glyph.contours[i];
        if (s.reversed) std::reverse(path.begin(), path.end());
        std::rotate(path.begin(), path.begin() + static_cast<std::ptrdiff_t>(s.point), path.end());
        pen = EndOf(path, glyph.closed[i]);
        ordered.contours.push_back(std::move(path));
        ordered.closed.push_back(glyph.closed[i]);
    };
    std::size_t remaining = 0;
    for (std::size_t i = 0; i < n; ++i) remaining += glyph.contours[i].empty() ? 0 : 1;
    for (; remaining > 0; --remaining) {
        // The nearest path whose holes are all cut; where paths lie inside
        // one another both ways (crossing outlines) and none is free, the
        // nearest of all.
        std::size_t best = n;
        Start bestStart{};
        for (int pass = 0; pass < 2 && best == n; ++pass) {
            for (std::size_t i = 0; i < n; ++i) {
                if (taken[i] || glyph.contours[i].empty() || (pass == 0 && nesting.holes[i] > 0)) continue;
                const Start s = NearestStart(glyph.contours[i], glyph.closed[i], pen);
                if (best == n || s.distance2 < bestStart.distance2) {
                    best = i;
                    bestStart = s;
                }
            }
        }
        take(best, bestStart);
        // The paths around the one just cut have one hole fewer to wait for.
        for (std::size_t i : nesting.around[best]) --nesting.holes[i];
    }
    // Paths without points go last, in the glyph's order.
    for (std::size_t i = 0; i < n; ++i) {
        if (taken[i]) continue;
        ordered.contours.push_back(std::move(glyph.contours[i]));
        ordered.closed.push_back(glyph.closed[i]);
    }
    glyph = std::move(ordered);
}

}  // namespace

void JoinStrokes(GlyphPaths& glyph) {
    CheckFlags(glyph);
    std::size_t out = 0;
    for (std::size_t i = 0; i < glyph.size(); ++i) {
        Contour& path = glyph.contours[i];
        if (out > 0) {
            Contour& before = glyph.contours[out - 1];
            if (!glyph.closed[i] && !glyph.closed[out - 1] && !before.empty() && !path.empty() &&
                Same(before.back(), path.front())) {
                before.insert(before.end(), path.begin() + 1, path.end());
                continue;
            }
        }
        if (out != i) {
            glyph.contours[out] = std::move(path);
            glyph.closed[out] = glyph.closed[i];
        }
        ++out;
    }
    glyph.contours.resize(out);
    glyph.closed.resize(out);
}

void OrderPaths(GlyphPaths& glyph, PathOrder order, layout::Point& pen) {
    CheckFlags(glyph);
    if (order == PathOrder::kShort) {
        OrderShort(glyph, pen);
        return;
    }
    for (std::size_t i = 0; i < glyph.size(); ++i) {
        if (!glyph.contours[i].empty()) pen = EndOf(glyph.contours[i], glyph.closed[i]);
    }
}

double PenUpTravel(const GlyphPaths& glyph, layout::Point& pen) {
    CheckFlags(glyph);
    double travel = 0;
    for (std::size_t i = 0; i < glyph.size(); ++i) {
        const Contour& path = glyph.contours[i];
        if (path.empty()) continue;
        travel += std::hypot(path.front().x - pen.x, path.front().y - pen.y);
        pen = EndOf(path, glyph.closed[i]);
    }
    return travel;
}

}  // namespace writers
