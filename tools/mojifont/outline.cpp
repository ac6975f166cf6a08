#include "tools/mojifont/outline.h"

#include <algorithm>
#include <cmath>

namespace mojifont {

namespace {

double DistanceToSegment(Vec2 p, Vec2 a, Vec2 b) {
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    const double len2 = dx * dx + dy * dy;
    double t = len2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2 : 0;
    t = std::min(1.0, std::max(0.0, t));
    return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

// How far the cubic c can stray from its chord c[0]-c[3]. When both inner
// control points lie beside the chord (project onto it), so does the whole
// curve, and its distance from the chord is 3ut (u h1 + t h2) at parameter t
// (u = 1 - t, h1 and h2 the control points' signed distances from the
// chord's line): at most 3/4 of the larger one. Otherwise the curve still
// lies in the hull of its control points, each of which lies within its own
// distance of the chord.
double ChordDeviation(const Vec2 c[4]) {
    const Vec2 a = c[0];
    const Vec2 b = c[3];
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    const double len2 = dx * dx + dy * dy;
    double beside = 0;
    double anywhere = 0;
    bool allBeside = len2 > 0;
    for (int i = 1; i <= 2; ++i) {
        const Vec2 p = c[i];
        anywhere = std::max(anywhere, DistanceToSegment(p, a, b));
        if (len2 > 0) {
            const double t = ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2;
            if (t < 0 || t > 1) allBeside = false;
            beside = std::max(beside, std::fabs((p.x - a.x) * dy - (p.y - a.y) * dx) / std::sqrt(len2));
        }
    }
    return allBeside ? 0.75 * beside : anywhere;
}

// The part of the cubic between parameters t0 and t1, as a cubic of its own.
void CubicPart(const Vec2 c[4], double t0, double t1, Vec2 part[4]) {
    // The blossom of the curve at (a, b, c) for the control points of the part.
    const auto blossom = [c](double a, double b, double d) {
        Vec2 p[4] = {c[0], c[1], c[2], c[3]};
        const double ts[3] = {a, b, d};
        for (int level = 0; level < 3; ++level) {
            for (int i = 0; i < 3 - level; ++i) {
                p[i] = {p[i].x + (p[i + 1].x - p[i].x) * ts[level], p[i].y + (p[i + 1].y - p[i].y) * ts[level]};
            }
        }
        return p[0];
    };
    part[0] = blossom(t0, t0, t0);
    part[1] = blossom(t0, t0, t1);
    part[2] = blossom(t0, t1, t1);
    part[3] = blossom(t1, t1, t1);
}

// Walks along the curve piece by piece, each piece as long as the tolerance
// allows: a piece is accepted when ChordDeviation proves it flat enough.
// Since the deviation of a piece shrinks about with the square of its
// length in parameter, the deviation of each tried piece tells the length
// of the next try, longer after a piece that was flat with room to spare,
// shorter after one that was not flat enough.
void Cubic(const Vec2 c[4], double tolerance, std::vector<Vec2>& out) {
    constexpr double kShortest = 1.0 / (1 << 20);  // parameter steps, cut no finer
    const auto nextStep = [tolerance](double step, double deviation, double longest) {
        const double factor = deviation > 0 ? 0.9 * std::sqrt(tolerance / deviation) : 2.0;
        return step * std::min(longest, std::max(0.25, factor));
    };
    double t = 0;
    double step = 1;
    int pieces = 0;
    while (t < 1) {
        // The last piece allowed takes the rest of the curve, flat or not.
        const bool forced = pieces == kMaxPieces - 1;
        const bool last = forced || step >= 1 - t;
        const double end = last ? 1 : t + step;
        const double length = end - t;
        Vec2 part[4];
        CubicPart(c, t, end, part);
        const double deviation = ChordDeviation(part);
        if (!forced && deviation > tolerance && length > kShortest) {
            step = std::max(kShortest, nextStep(length, deviation, 1.0));
            continue;
        }
        out.push_back(last ? c[3] : part[3]);
        ++pieces;
        t = end;
        step = nextStep(length, deviation, 2.0);
    }
}

int RoundInto(double v, int low, int high) {
    if (!(v > low)) return low;  // also NaN
    if (v >= high) return high;
    return static_cast<int>(std::lround(v));
}

}  // namespace

void FlattenQuadratic(Vec2 p0, Vec2 c, Vec2 p1, double tolerance, std::vector<Vec2>& out) {
    // The same curve written as a cubic.
    const Vec2 cubic[4] = {p0,
                           {p0.x + 2 * (c.x - p0.x) / 3, p0.y + 2 * (c.y - p0.y) / 3},
                           {p1.x + 2 * (c.x - p1.x) / 3, p1.y + 2 * (c.y - p1.y) / 3},
                           p1};
    Cubic(cubic, tolerance, out);
}

void FlattenCubic(Vec2 p0, Vec2 c0, Vec2 c1, Vec2 p1, double tolerance, std::vector<Vec2>& out) {
    const Vec2 c[4] = {p0, c0, c1, p1};
    Cubic(c, tolerance, out);
}

double EmBoxBottom(const VerticalMetrics& m) {
    const int em = m.unitsPerEm;
    if (m.hasTypoMetrics && m.typoAscender - m.typoDescender == em) return m.typoDescender;
    if (m.ascender - m.descender == em) return m.descender;
    int ascent = m.ascender;
    int descent = m.descender;
    if (m.hasTypoMetrics && m.typoAscender > m.typoDescender) {
        ascent = m.typoAscender;
        descent = m.typoDescender;
    }
    if (ascent > descent && descent <= 0 && ascent >= 0) {
        return static_cast<double>(em) * descent / (ascent - descent);
    }
    return -em / 8.0;
}

GridMapping::GridMapping(double unitsPerEm, double emBoxBottom)
    : scale_(1023.0 / unitsPerEm), bottom_(emBoxBottom) {}

Vec2 GridMapping::ToGrid(double x, double y) const {
    return {x * scale_, 1023.0 - (y - bottom_) * scale_};
}

font::Contour GridContour(const std::vector<Vec2>& points) {
    font::Contour contour;
    for (const Vec2& p : points) {
        const font::GridPoint g{RoundInto(p.x, 0, 1022), RoundInto(p.y, 0, 1023)};
        if (contour.empty() || contour.back() != g) contour.push_back(g);
    }
    while (contour.size() > 1 && contour.back() == contour.front()) contour.pop_back();
    if (contour.size() < 2) contour.clear();
    return contour;
}

}  // namespace mojifont
