// The geometry of mojifont: curve flattening, the em box on the grid, and the
// clean-up of flattened contours.
#include "tools/mojifont/outline.h"

#include <gtest/gtest.h>

#include <chrono>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "tools/mojifont/builder.h"

namespace mojifont {
namespace {

double DistanceToSegment(Vec2 p, Vec2 a, Vec2 b) {
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    const double len2 = dx * dx + dy * dy;
    double t = len2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

double DistanceToPolyline(Vec2 p, const std::vector<Vec2>& line) {
    double best = INFINITY;
    for (std::size_t i = 1; i < line.size(); ++i) {
        best = std::min(best, DistanceToSegment(p, line[i - 1], line[i]));
    }
    return best;
}

struct Curve {
    std::string name;
    std::vector<Vec2> control;  // 3 points: quadratic, 4: cubic
};

Vec2 Evaluate(const std::vector<Vec2>& c, double t) {
    const double u = 1 - t;
    if (c.size() == 3) {
        return {u * u * c[0].x + 2 * u * t * c[1].x + t * t * c[2].x,
                u * u * c[0].y + 2 * u * t * c[1].y + t * t * c[2].y};
    }
    return {u * u * u * c[0].x + 3 * u * u * t * c[1].x + 3 * u * t * t * c[2].x + t * t * t * c[3].x,
            u * u * u * c[0].y + 3 * u * u * t * c[1].y + 3 * u * t * t * c[2].y + t * t * t * c[3].y};
}

std::vector<Vec2> Flatten(const std::vector<Vec2>& c, double tolerance) {
    std::vector<Vec2> out{c[0]};
    if (c.size() == 3) {
        FlattenQuadratic(c[0], c[1], c[2], tolerance, out);
    } else {
        FlattenCubic(c[0], c[1], c[2], c[3], tolerance, out);
    }
    return out;
}

constexpr int kSamples = 2000;

// About the fewest chords between points of the curve that stay within
// tolerance: each chord reaches as far along the dense samples as it can.
int FewestPieces(const std::vector<Vec2>& curve, double tolerance) {
    std::vector<Vec2> s;
    for (int i = 0; i <= kSamples; ++i) s.push_back(Evaluate(curve, static_cast<double>(i) / kSamples));
    int pieces = 0;
    for (int from = 0; from < kSamples;) {
        int to = from + 1;
        for (int next = to + 1; next <= kSamples; ++next) {
            bool fits = true;
            for (int k = from + 1; k < next && fits; ++k) {
                fits = DistanceToSegment(s[k], s[from], s[next]) <= tolerance;
            }
            if (!fits) break;
            to = next;
        }
        ++pieces;
        from = to;
    }
    return pieces;
}

// A quarter circle of radius 500 as the usual cubic (control arm 0.5523 r),
// a parabola as a quadratic, curves whose control points lie on a line (one
// of them run at an uneven pace), an S bend, and a cubic that is nearly
// straight at one end and tight at the other.
const std::vector<Curve> kCurves = {
    {"quarter circle", {{500, 0}, {500, 276.14}, {276.14, 500}, {0, 500}}},
    {"parabola", {{-200, 100}, {0, -100}, {200, 100}}},
    {"straight quadratic", {{0, 0}, {30, 40}, {300, 400}}},
    {"straight cubic", {{0, 0}, {100, 0}, {200, 0}, {900, 0}}},
    {"S bend", {{0, 0}, {600, 0}, {-100, 700}, {500, 700}}},
    {"hook", {{0, 0}, {700, 0}, {1000, 0}, {1000, 60}}},
};

TEST(Flattening, StaysWithinToleranceWithFewPoints) {
    for (const Curve& curve : kCurves) {
        for (double tolerance : {0.5, 0.05}) {
            const std::vector<Vec2> line = Flatten(curve.control, tolerance);
            const int pieces = static_cast<int>(line.size()) - 1;
            const std::string what = curve.name + " at tolerance " + std::to_string(tolerance);
            EXPECT_EQ(line.back().x, curve.control.back().x) << what;
            EXPECT_EQ(line.back().y, curve.control.back().y) << what;
            double worst = 0;
            for (int i = 0; i <= 4 * kSamples; ++i) {
                worst = std::max(worst, DistanceToPolyline(Evaluate(curve.control, i / (4.0 * kSamples)), line));
            }
            EXPECT_LE(worst, tolerance * 1.0001) << what;
            const int fewest = FewestPieces(curve.control, tolerance);
            EXPECT_LE(pieces, fewest * 5 / 4 + 1) << what << ": " << fewest << " would do";
            std::printf("  %-20s tolerance %-4g %4d pieces (about %d would do), %.3f off at most\n",
                        curve.name.c_str(), tolerance, pieces, fewest, worst);
        }
    }
}

TEST(Flattening, PointsLieOnTheCurve) {
    // Every point handed out is a point of the curve, not a control point.
    const Curve& circle = kCurves[0];
    const std::vector<Vec2> line = Flatten(circle.control, 0.5);
    for (const Vec2& p : line) {
        EXPECT_NEAR(std::hypot(p.x, p.y), 500, 0.2) << p.x << "," << p.y;  // the cubic's own deviation
    }
}

struct EmBoxCase {
    std::string name;
    VerticalMetrics metrics;
    double bottom;
};

TEST(Flattening, HugeControlArmsStayWithinThePieceBound) {
    // Control points far beyond any font's units (a damaged font): the
    // curve cannot be flattened to the tolerance in kMaxPieces pieces, and
    // it stops there, ending at the curve's end point; also for values that
    // are no numbers at all.
    struct Case {
        const char* name;
        Vec2 c0;
        Vec2 c1;
    };
    const double nan = std::nan("");
    const Case cases[] = {
        {"arms of 1e12", {1e12, 1e12}, {-1e12, 1e12}},
        {"arms of 1e300", {1e300, -1e300}, {-1e300, 1e300}},
        {"not a number", {nan, 0}, {0, nan}},
        {"infinite", {HUGE_VAL, 0}, {0, -HUGE_VAL}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Vec2> out;
        const auto start = std::chrono::steady_clock::now();
        mojifont::FlattenCubic({0, 0}, c.c0, c.c1, {1, 0}, 0.5, out);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        EXPECT_GE(out.size(), 1u);
        EXPECT_LE(out.size(), static_cast<std::size_t>(mojifont::kMaxPieces));
        ASSERT_FALSE(out.empty());
        EXPECT_EQ(out.back().x, 1);
        EXPECT_EQ(out.back().y, 0);
        // Far below what an unbounded walk over 2^20 and more steps takes.
        EXPECT_LT(seconds, 5.0);
        std::vector<Vec2> quadratic;
        mojifont::FlattenQuadratic({0, 0}, c.c0, {1, 0}, 0.5, quadratic);
        EXPECT_LE(quadratic.size(), static_cast<std::size_t>(mojifont::kMaxPieces));
    }
}

TEST(EmBox, BottomFromTheFontsMetrics) {
    const std::vector<EmBoxCase> cases = {
        // The CJK fonts: typographic values span the em exactly.
        {"typographic", {2048, true, 1802, -246, 1802, -246}, -246},
        // A Latin font whose typographic values span the em, the horizontal
        // header's not.
        {"typographic, wider header", {2048, true, 1556, -492, 1901, -483}, -492},
        {"header spans the em", {1000, true, 900, -300, 880, -120}, -120},
        {"no typographic values", {1000, false, 0, 0, 880, -120}, -120},
        // Neither spans the em: split in the typographic ratio 3:1.
        {"ratio", {1000, true, 900, -300, 1100, -400}, -250},
        {"nothing usable", {1000, false, 0, 0, 0, 0}, -125},
    };
    for (const EmBoxCase& c : cases) EXPECT_DOUBLE_EQ(EmBoxBottom(c.metrics), c.bottom) << c.name;
}

TEST(EmBox, MapsOntoTheGrid) {
    const GridMapping mapping(2048, -246);
    struct {
        double x, y;
        double gx, gy;
    } cases[] = {
        {0, -246, 0, 1023},            // bottom left corner of the em box
        {2048, 1802, 1023, 0},         // top right corner
        {1024, 0, 511.5, 1023 - 246 * 1023.0 / 2048},  // on the baseline
    };
    for (const auto& c : cases) {
        const Vec2 g = mapping.ToGrid(c.x, c.y);
        EXPECT_DOUBLE_EQ(g.x, c.gx);
        EXPECT_DOUBLE_EQ(g.y, c.gy);
    }
}

struct ContourCase {
    std::string name;
    std::vector<Vec2> points;
    font::Contour stored;
};

TEST(GridContour, RoundsClampsAndDropsWhatDrawsNothing) {
    const std::vector<ContourCase> cases = {
        {"closing point and repeats after rounding",
         {{10.2, 20.4}, {10.4, 19.6}, {100.5, 20}, {100, 200.49}, {10.3, 20.1}},
         {{10, 20}, {101, 20}, {100, 200}}},
        {"clamped into the grid", {{-5, -3}, {1030, 10}, {500, 1100.7}}, {{0, 0}, {1022, 10}, {500, 1023}}},
        {"not a repeat unless in a row", {{1, 1}, {5, 1}, {1, 1}, {5, 5}}, {{1, 1}, {5, 1}, {1, 1}, {5, 5}}},
        {"two distinct points: a sliver is kept", {{7, 7}, {7.2, 7}, {9, 7}, {7, 7}}, {{7, 7}, {9, 7}}},
        {"collapses to one point", {{7, 7}, {7.3, 6.8}, {6.9, 7.4}, {7, 7}}, {}},
        {"off the grid on one side only", {{-40, 5}, {-20, 6}, {-30, 7}}, {{0, 5}, {0, 6}, {0, 7}}},
    };
    for (const ContourCase& c : cases) {
        const font::Contour got = GridContour(c.points);
        ASSERT_EQ(got.size(), c.stored.size()) << c.name;
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i], c.stored[i]) << c.name << " point " << i;
        }
    }
}

TEST(CodePointChoice, TakesTheSpellingTheFontHas) {
    struct {
        std::uint16_t jis;
        std::vector<char32_t> fontHas;
        char32_t chosen;
    } cases[] = {
        {0x2141, {0x301C, 0xFF5E}, 0x301C},  // wave dash: both, the standard one wins
        {0x2141, {0xFF5E}, 0xFF5E},          // only the full-width tilde
        {0x215D, {0xFF0D}, 0xFF0D},          // minus sign spelled as the full-width hyphen-minus
        {0x2172, {}, 0},                     // pound sign in neither spelling
        {0x3441, {0x6F22}, 0x6F22},          // 漢 has one spelling only
        {0x3441, {0xFF5E}, 0},
    };
    for (const auto& c : cases) {
        const auto has = [&c](char32_t cp) {
            return std::find(c.fontHas.begin(), c.fontHas.end(), cp) != c.fontHas.end();
        };
        EXPECT_EQ(CodePointInFont(c.jis, has), c.chosen) << std::hex << c.jis;
    }
}

TEST(CharacterNames, GiveJisShiftJisUnicodeAndTheCharacter) {
    struct {
        CharacterName character;
        const char* described;
    } cases[] = {
        {{0x3441, 0x6F22}, "JIS 3441 Shift-JIS 8ABF U+6F22 \xE6\xBC\xA2"},      // odd row, cell below 64
        {{0x2178, 0x00A7}, "JIS 2178 Shift-JIS 8198 U+00A7 \xC2\xA7"},           // odd row, cell past 63
        {{0x2422, 0x3042}, "JIS 2422 Shift-JIS 82A0 U+3042 \xE3\x81\x82"},      // even row
        {{0x5F21, 0x6F3E}, "JIS 5F21 Shift-JIS E040 U+6F3E \xE6\xBC\xBE"},      // row 63: leads from E0
        {{0x7C7E, 0xFF02}, "JIS 7C7E Shift-JIS EEFC U+FF02 \xEF\xBC\x82"},      // row 92 (code page 932), last cell
    };
    for (const auto& c : cases) EXPECT_EQ(DescribeCharacter(c.character), c.described);
}

TEST(CharacterNames, NarrowCounterpartsOfTheFullWidthForms) {
    EXPECT_EQ(NarrowCounterpart(0xFF01), U'!');
    EXPECT_EQ(NarrowCounterpart(0xFF21), U'A');
    EXPECT_EQ(NarrowCounterpart(0xFF5E), U'~');
    EXPECT_EQ(NarrowCounterpart(0xFFE3), 0x00AFu);
    EXPECT_EQ(NarrowCounterpart(0xFFE5), 0x00A5u);
    for (char32_t none : {0xFF00u, 0xFF5Fu, 0xFF61u, 0xFFE0u, 0xFFE4u, 0x3000u, 0x0041u}) {
        EXPECT_EQ(NarrowCounterpart(none), 0u) << std::hex << static_cast<unsigned>(none);
    }
}

}  // namespace
}  // namespace mojifont
