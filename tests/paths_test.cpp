// A glyph's paths for machines: strokes joined into polylines, the order of
// cutting (nearest next start, holes first) and the pen-up travel.
#include "writers/paths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "font/codes.h"
#include "font/glyph_source.h"
#include "font/line_font.h"
#include "font/stroke_font.h"
#include "tests/test_support.h"
#include "writers/dxf.h"

namespace {

using layout::Point;
using writers::Contour;
using writers::GlyphPaths;
using writers::PathOrder;

// A path's points and its flag in one value, so that a case table reads path by path; Glyph splits
// them into the two parallel vectors of GlyphPaths. A closed path does not repeat its first point
// at the end: the edge back to it is implied by the flag.
struct Path {
    Contour points;
    bool closed;
};

Path Open(Contour points) { return {std::move(points), false}; }
Path Closed(Contour points) { return {std::move(points), true}; }

// Pushes one flag with each contour, so the two vectors come out equally long. JoinStrokes,
// OrderPaths and PenUpTravel throw std::invalid_argument when they are not.
GlyphPaths Glyph(const std::vector<Path>& paths) {
    GlyphPaths g;
    for (const Path& p : paths) {
        g.contours.push_back(p.points);
        g.closed.push_back(p.closed);
    }
    return g;
}

// A square's corners counter-clockwise from its lower left one.
Contour Square(double x0, double y0, double size) {
    // The index of a corner matters to the cases that use Turned: 0 is the lower left, 1 the lower
    // right, 2 the upper right, 3 the upper left. Turned(Square(0, 0, 1), 2) therefore begins at
    // (1,1).
    return {{x0, y0}, {x0 + size, y0}, {x0 + size, y0 + size}, {x0, y0 + size}};
}

// A path with its first point moved to index first.
Contour Turned(Contour c, std::size_t first) {
    // The index may be at most the number of points; a larger one would put the middle iterator
    // past the end.
    std::rotate(c.begin(), c.begin() + static_cast<std::ptrdiff_t>(first), c.end());
    return c;
}

Contour Reversed(Contour c) {
    std::reverse(c.begin(), c.end());
    return c;
}

bool SamePoints(const Contour& a, const Contour& b) {
    // The sizes are compared first because std::equal is given no end for b and would read past it
    // if b were shorter. Coordinates are compared with ==, without a tolerance, so points that
    // differ only by rounding count as different.
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](Point p, Point q) { return p.x == q.x && p.y == q.y; });
}

// Only for failure messages. std::to_string writes six decimals, so two points that differ by less
// can print alike although SamePoints tells them apart.
std::string Text(const GlyphPaths& g) {
    std::string s;
    for (std::size_t i = 0; i < g.size(); ++i) {
        s += g.closed[i] ? "closed" : "open";
        for (const Point& p : g.contours[i]) s += " (" + std::to_string(p.x) + "," + std::to_string(p.y) + ")";
        s += "\n";
    }
    return s;
}

void ExpectPaths(const GlyphPaths& actual, const GlyphPaths& expected) {
    // Once the sizes or flags differ, same is false and the loop does not start, so
    // expected.contours is not indexed past its end.
    bool same = actual.size() == expected.size() && actual.closed == expected.closed;
    for (std::size_t i = 0; same && i < actual.size(); ++i) same = SamePoints(actual.contours[i], expected.contours[i]);
    EXPECT_TRUE(same) << "got\n" << Text(actual) << "expected\n" << Text(expected);
}

// Each path of after is one of before, each once: an open one as it was or
// reversed, a closed one still closed and turned to begin at any point.
void ExpectSamePaths(const GlyphPaths& before, const GlyphPaths& after) {
    // An ASSERT in a helper leaves only the helper; the calling test goes on after it. Here it
    // keeps the loops below from running on lists of different length.
    ASSERT_EQ(after.size(), before.size()) << Text(after);
    ASSERT_EQ(after.closed.size(), after.contours.size());
    // Marks the paths already matched, so that a path that comes out twice cannot hide one that
    // was lost. Taking the first match is enough: being equal up to reversal, or up to rotation,
    // splits the paths into groups, and members of a group are interchangeable.
    std::vector<bool> used(before.size(), false);
    for (std::size_t i = 0; i < after.size(); ++i) {
        bool found = false;
        for (std::size_t j = 0; j < before.size() && !found; ++j) {
            if (used[j] || before.closed[j] != after.closed[i]) continue;
            const Contour& a = after.contours[i];
            const Contour& b = before.contours[j];
            // Only an open path may come back reversed. A closed one may start elsewhere but has
            // to keep its direction, so a reversed outline is reported as not found.
            if (!after.closed[i]) {
                found = SamePoints(a, b) || SamePoints(a, Reversed(b));
            } else {
                // The bound of at least 1 gives a closed path without points one round, in which
                // it matches another empty one. With a bound of b.size() the loop would not run
                // and such a path would count as lost.
                for (std::size_t k = 0; k < std::max<std::size_t>(b.size(), 1) && !found; ++k) {
                    found = SamePoints(a, b.empty() ? b : Turned(b, k));
                }
            }
            if (found) used[j] = true;
        }
        EXPECT_TRUE(found) << "path " << i << " is none of the glyph's:\n" << Text(after) << "was\n" << Text(before);
    }
}

// The glyph's strokes after JoinStrokes: each path before runs unchanged
// inside one after (a closed one is one after), and each join drops one
// shared point.
void ExpectJoinedFrom(const GlyphPaths& before, const GlyphPaths& after) {
    std::size_t pointsBefore = 0, pointsAfter = 0;
    for (const Contour& c : before.contours) pointsBefore += c.size();
    for (const Contour& c : after.contours) pointsAfter += c.size();
    // Has to hold before the next line, where the unsigned difference of the two counts would wrap
    // around. Example for that line: strokes of 2, 2 and 3 points joined into one path give 7 - (3
    // - 1) = 5 points.
    ASSERT_LE(after.size(), before.size());
    EXPECT_EQ(pointsAfter, pointsBefore - (before.size() - after.size()));
    for (std::size_t i = 0; i < before.size(); ++i) {
        const Contour& b = before.contours[i];
        bool found = false;
        for (std::size_t k = 0; k < after.size() && !found; ++k) {
            const Contour& a = after.contours[k];
            // An open path is looked for only in open ones and a closed one only in closed ones,
            // where it must also be the whole path, from the same first point. Nothing is marked
            // as used, since several strokes are expected inside the same polyline.
            if (after.closed[k] != before.closed[i] || (before.closed[i] && !SamePoints(a, b))) continue;
            // Slides b along a, one point further each time. The bound is written as a sum because
            // a.size() - b.size() is unsigned and would wrap around when b is the longer one.
            for (std::size_t at = 0; at + b.size() <= a.size() && !found; ++at) {
                found = SamePoints(Contour(a.begin() + static_cast<std::ptrdiff_t>(at),
                                           a.begin() + static_cast<std::ptrdiff_t>(at + b.size())),
                                   b);
            }
        }
        EXPECT_TRUE(found) << "path " << i << " lost:\n" << Text(before) << "became\n" << Text(after);
    }
}

// No closed path lies inside one cut before it (the shapes of these glyphs
// do not cross, so any point of a path tells).
void ExpectHolesFirst(const GlyphPaths& g) {
    for (std::size_t i = 0; i < g.size(); ++i) {
        for (std::size_t j = i + 1; j < g.size(); ++j) {
            // Fewer than three points enclose no area, and a path without points has no first
            // point to test. Open paths are left out on both sides: they neither enclose anything
            // nor have to be cut before an outline.
            if (!g.closed[i] || !g.closed[j] || g.contours[i].size() < 3 || g.contours[j].empty()) continue;
            EXPECT_FALSE(writers::Inside(g.contours[j][0], g.contours[i]))
                << "path " << j << " lies inside path " << i << ", cut before it:\n"
                << Text(g);
        }
    }
}

// A stroke is joined to the path just before it when both are open and its first point equals that
// path's last point exactly. The cases that stay as they were each break one part of this: a gap
// of 0.000001, a stroke drawn the other way, strokes in the wrong order, a closed path, or another
// stroke between.
TEST(JoinStrokes, JoinsOnlyStrokesThatContinueOneAnother) {
    struct Case {
        const char* name;
        std::vector<Path> glyph;
        std::vector<Path> joined;
    };
    // Joins chain: in the first case the second stroke makes the first end at (1,1), which is
    // where the third begins, so all three become one line of five points. The second case stops
    // the chain at the jump from (2,0) to (0,5) and starts a new line there.
    const Case cases[] = {
        {"a line drawn as three strokes",
         {Open({{0, 0}, {1, 0}}), Open({{1, 0}, {1, 1}}), Open({{1, 1}, {2, 1}, {2, 2}})},
         {Open({{0, 0}, {1, 0}, {1, 1}, {2, 1}, {2, 2}})}},
        {"two lines, each of two strokes",
         {Open({{0, 0}, {1, 0}}), Open({{1, 0}, {2, 0}}), Open({{0, 5}, {1, 5}}), Open({{1, 5}, {2, 5}})},
         {Open({{0, 0}, {1, 0}, {2, 0}}), Open({{0, 5}, {1, 5}, {2, 5}})}},
        {"a gap", {Open({{0, 0}, {1, 0}}), Open({{1.000001, 0}, {2, 0}})},
         {Open({{0, 0}, {1, 0}}), Open({{1.000001, 0}, {2, 0}})}},
        {"the next stroke drawn the other way", {Open({{0, 0}, {1, 0}}), Open({{2, 0}, {1, 0}})},
         {Open({{0, 0}, {1, 0}}), Open({{2, 0}, {1, 0}})}},
        {"a stroke ending where the one before begins", {Open({{1, 0}, {2, 0}}), Open({{0, 0}, {1, 0}})},
         {Open({{1, 0}, {2, 0}}), Open({{0, 0}, {1, 0}})}},
        {"a closed path between", {Open({{0, 0}, {1, 0}}), Closed(Square(1, 0, 1)), Open({{1, 0}, {2, 0}})},
         {Open({{0, 0}, {1, 0}}), Closed(Square(1, 0, 1)), Open({{1, 0}, {2, 0}})}},
        {"a closed path beginning where the stroke ends", {Open({{0, 0}, {1, 0}}), Closed(Square(1, 0, 1))},
         {Open({{0, 0}, {1, 0}}), Closed(Square(1, 0, 1))}},
        {"a stroke beginning at a closed path's last point",
         {Closed({{0, 0}, {1, 0}, {1, 1}}), Open({{1, 1}, {2, 2}})},
         {Closed({{0, 0}, {1, 0}, {1, 1}}), Open({{1, 1}, {2, 2}})}},
        {"continuing a stroke two before, not the one just before",
         {Open({{0, 0}, {1, 0}}), Open({{5, 5}, {6, 5}}), Open({{1, 0}, {2, 0}})},
         {Open({{0, 0}, {1, 0}}), Open({{5, 5}, {6, 5}}), Open({{1, 0}, {2, 0}})}},
        {"joined after a closed path",
         {Closed(Square(0, 0, 1)), Open({{3, 3}, {4, 3}}), Open({{4, 3}, {4, 4}})},
         {Closed(Square(0, 0, 1)), Open({{3, 3}, {4, 3}, {4, 4}})}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GlyphPaths g = Glyph(c.glyph);
        writers::JoinStrokes(g);
        ExpectPaths(g, Glyph(c.joined));
    }
}

TEST(JoinStrokes, JoinsTheStrokesOfALineFontGlyphAsPlaced) {
    // 口 of a line font, its lines drawn from stroke to stroke: the left side
    // down, then the top and right side as one line, then the bottom. The
    // placed points are the same double wherever the grid point is.
    const std::string text = "[53e3] \xE5\x8F\xA3\n1,8;1,1\n1,8;8,8\n8,8;8,1\n1,1;8,1\n\n";
    std::string error;
    std::optional<font::LineFont> font = font::LineFont::FromText(text, error);
    ASSERT_TRUE(font) << error;
    struct Sink : font::OutlineSink {
        // The contour is opened with its first point already in it, so ContourPoint can append to
        // the last contour. The flag becomes known only at ContourEnd; one push there for each
        // contour keeps the two vectors of equal length.
        void ContourStart(int x, int y) override { g.contours.push_back({Place(x, y)}); }
        void ContourPoint(int x, int y) override { g.contours.back().push_back(Place(x, y)); }
        void ContourEnd(font::ContourKind kind) override { g.closed.push_back(kind == font::ContourKind::kClosed); }
        void GlyphEnd() override {}
        // The scale and offset bring rounding into the coordinates, but equal grid points go
        // through the same arithmetic and give equal doubles, which is what the exact comparison
        // in JoinStrokes needs. 1023 - y turns the grid's y, which runs down, into one that runs
        // up.
        static Point Place(int x, int y) { return {x / 1023.0 * 7.3 + 12.1, (1023 - y) / 1023.0 * 7.3}; }
        GlyphPaths g;
    } sink;
    ASSERT_TRUE(font->WalkGlyph(font::JisToGlyphCode(0x387D), sink));  // 口
    ASSERT_EQ(sink.g.size(), 4u);
    // A copy, because JoinStrokes changes its argument in place and the expected paths are built
    // from the placed points as they were before.
    const GlyphPaths strokes = sink.g;
    writers::JoinStrokes(sink.g);
    ASSERT_EQ(sink.g.size(), 3u) << Text(sink.g);
    // Only the second and third strokes touch end to start, at the grid point of 8,8, so four
    // strokes become three. That corner is listed once, as the last point of contours[1]; from
    // contours[2] only the end is taken.
    ExpectPaths(sink.g, Glyph({Open(strokes.contours[0]),
                               Open({strokes.contours[1][0], strokes.contours[1][1], strokes.contours[2][1]}),
                               Open(strokes.contours[3])}));
}

// Each case gives the pen's place before and after. The pen ends at the last point of an open path
// and at the starting point of a closed one, so the choice of start also decides which path is
// nearest next.
TEST(OrderPaths, ShortTakesTheNearestStartHolesFirst) {
    struct Case {
        const char* name;
        std::vector<Path> glyph;
        Point pen;
        std::vector<Path> ordered;
        Point penAfter;
    };
    const Contour outer = Square(0, 0, 10);
    const Contour hole = Square(4, 4, 2);
    // In the two-part case the pen at (-1,-1) takes the hole at (1,1), then the one at (1,6). Only
    // now is their outline free, and its corner (0,10), at 4.12, is nearer than (0,0), at 6.08:
    // hence Turned by 3. From there the other hole is entered at (22,4), and its outline at
    // (20,0). In the case of outlines inside one another, the first point of each lies in the
    // other, so holes first cannot decide and distance does: (10,10) is nearer to (20,20) than
    // (5,5).
    const Case cases[] = {
        {"strokes by distance", {Open({{10, 0}, {10, 1}}), Open({{0, 0}, {0, 1}}), Open({{5, 1}, {5, 2}})}, {0, 0},
         {Open({{0, 0}, {0, 1}}), Open({{5, 1}, {5, 2}}), Open({{10, 1}, {10, 0}})}, {10, 0}},
        {"a stroke drawn from its nearer end", {Open({{10, 0}, {5, 0}, {0, 0}})}, {-1, 0},
         {Open({{0, 0}, {5, 0}, {10, 0}})}, {10, 0}},
        {"a closed path begins at its point nearest the pen", {Closed(Square(0, 0, 1))}, {3, 3},
         {Closed(Turned(Square(0, 0, 1), 2))}, {1, 1}},
        {"a hole before its outline, though the outline is nearer", {Closed(outer), Closed(hole)}, {0, 0},
         {Closed(hole), Closed(outer)}, {0, 0}},
        {"an island in a hole in an outline",
         {Closed(Square(0, 0, 20)), Closed(Square(4, 4, 12)), Closed(Square(8, 8, 4))}, {0, 0},
         {Closed(Square(8, 8, 4)), Closed(Square(4, 4, 12)), Closed(Square(0, 0, 20))}, {0, 0}},
        {"two parts, each with its holes",
         {Closed(Square(20, 0, 10)), Closed(Square(22, 2, 2)), Closed(outer), Closed(Square(1, 1, 3)),
          Closed(Square(1, 6, 3))},
         {-1, -1},
         {Closed(Square(1, 1, 3)), Closed(Square(1, 6, 3)), Closed(Turned(outer, 3)),
          Closed(Turned(Square(22, 2, 2), 3)), Closed(Square(20, 0, 10))},
         {20, 0}},
        {"a stroke inside an outline keeps nothing waiting", {Open({{4, 5}, {6, 5}}), Closed(outer)}, {-1, -1},
         {Closed(outer), Open({{4, 5}, {6, 5}})}, {6, 5}},
        {"an open path around a square is no outline",
         {Closed(Square(4, 4, 2)), Open({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}})}, {0, 0},
         {Open({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}), Closed(Square(4, 4, 2))}, {4, 4}},
        {"ties: the earliest path, as it stands", {Open({{1, 0}, {-1, 0}}), Open({{0, 1}, {0, 3}})}, {0, 0},
         {Open({{1, 0}, {-1, 0}}), Open({{0, 1}, {0, 3}})}, {0, 3}},
        {"ties in a closed path: its first point", {Closed({{1, 0}, {0, 1}, {-1, 0}})}, {0, 0},
         {Closed({{1, 0}, {0, 1}, {-1, 0}})}, {1, 0}},
        {"outlines inside one another both ways: the nearest first",
         {Closed(Square(0, 0, 10)), Closed({{5, 5}, {-5, 5}, {-5, -5}, {5, -5}})}, {20, 20},
         {Closed(Turned(Square(0, 0, 10), 2)), Closed({{5, 5}, {-5, 5}, {-5, -5}, {5, -5}})}, {5, 5}},
        {"a path without points goes last", {Open({}), Open({{1, 1}})}, {0, 0}, {Open({{1, 1}}), Open({})},
         {1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // OrderPaths reorders, turns and reverses in place, so the original is kept for
        // ExpectSamePaths.
        const GlyphPaths before = Glyph(c.glyph);
        GlyphPaths g = before;
        Point pen = c.pen;
        writers::OrderPaths(g, PathOrder::kShort, pen);
        ExpectPaths(g, Glyph(c.ordered));
        ExpectSamePaths(before, g);
        EXPECT_EQ(pen.x, c.penAfter.x);
        EXPECT_EQ(pen.y, c.penAfter.y);
    }
}

// In the font's order the pen still has to move, or the next glyph's travel would be measured from
// the wrong place. It goes to the end of the last path that has points: its last point if open,
// its first if closed.
TEST(OrderPaths, FontOrderLeavesThePathsAndMovesThePen) {
    struct Case {
        const char* name;
        std::vector<Path> glyph;
        Point penAfter;
    };
    const Case cases[] = {
        {"a hole after its outline, far strokes first",
         {Open({{9, 9}, {8, 8}}), Closed(Square(0, 0, 10)), Closed(Square(4, 4, 1)), Open({{3, 0}, {3, 7}})}, {3, 7}},
        {"ending with a closed path: its start", {Open({{3, 0}, {3, 7}}), Closed(Square(4, 4, 1))}, {4, 4}},
        {"a path without points moves nothing", {Open({{3, 0}, {3, 7}}), Open({})}, {3, 7}},
        {"nothing", {}, {100, 100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GlyphPaths g = Glyph(c.glyph);
        Point pen{100, 100};
        writers::OrderPaths(g, PathOrder::kFont, pen);
        ExpectPaths(g, Glyph(c.glyph));
        EXPECT_EQ(pen.x, c.penAfter.x);
        EXPECT_EQ(pen.y, c.penAfter.y);
    }
}

TEST(PenUpTravel, SumsTheMovesToEachStart) {
    struct Case {
        const char* name;
        std::vector<Path> glyph;
        Point pen;
        double travel;
        Point penAfter;
    };
    // In the case with empty paths the pen goes from (0,0) to (0,1), a move of 1, draws to (6,9),
    // then moves 3 to (6,12): 4 in all. The closed path in the second case returns to (3,4), where
    // the next stroke begins, so only the first move of 5 counts.
    const Case cases[] = {
        {"one stroke", {Open({{3, 4}, {9, 9}})}, {0, 0}, 5, {9, 9}},
        {"a closed path ends at its start", {Closed({{3, 4}, {10, 4}, {10, 0}}), Open({{3, 4}, {3, 0}})}, {0, 0}, 5,
         {3, 0}},
        {"strokes end to end cost nothing", {Open({{0, 0}, {1, 0}}), Open({{1, 0}, {1, 1}})}, {0, 0}, 0, {1, 1}},
        {"paths without points move nothing", {Open({}), Open({{0, 1}, {6, 9}}), Closed({}), Open({{6, 12}})}, {0, 0},
         4, {6, 12}},
        {"nothing", {}, {2, 2}, 0, {2, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // PenUpTravel moves the pen it is given, and the case is const, so it works on a copy.
        Point pen = c.pen;
        EXPECT_DOUBLE_EQ(writers::PenUpTravel(Glyph(c.glyph), pen), c.travel);
        EXPECT_EQ(pen.x, c.penAfter.x);
        EXPECT_EQ(pen.y, c.penAfter.y);
    }
}

TEST(GlyphPaths, OneClosedFlagPerPath) {
    GlyphPaths g = Glyph({Open({{0, 0}, {1, 0}})});
    // Two flags for one contour. Both orders have to refuse this, also kFont, which would not
    // reorder anything.
    g.closed.push_back(true);
    Point pen;
    EXPECT_THROW(writers::JoinStrokes(g), std::invalid_argument);
    EXPECT_THROW(writers::OrderPaths(g, PathOrder::kShort, pen), std::invalid_argument);
    EXPECT_THROW(writers::OrderPaths(g, PathOrder::kFont, pen), std::invalid_argument);
    EXPECT_THROW(writers::PenUpTravel(g, pen), std::invalid_argument);
}

// The pen-up travel of a line of glyphs drawn in the font's order and in the
// short one, the pen carried from glyph to glyph.
struct Travel {
    double font = 0;
    // The travel in the order of PathOrder::kShort. Taking the nearest next start does not promise
    // the least travel possible.
    double shortest = 0;
};

// Both orders start from the same joined strokes, so the difference in travel comes from the
// ordering alone. Each order has its own pen, as they can leave a glyph at different points and
// the next glyph is then entered from there.
void AddGlyph(const GlyphPaths& glyph, Point& fontPen, Point& shortPen, Travel& travel) {
    GlyphPaths joined = glyph;
    writers::JoinStrokes(joined);
    GlyphPaths ordered = joined;
    travel.font += writers::PenUpTravel(joined, fontPen);
    Point pen = shortPen;
    writers::OrderPaths(ordered, PathOrder::kShort, pen);
    ExpectSamePaths(joined, ordered);
    ExpectHolesFirst(ordered);
    // OrderPaths and PenUpTravel both start from shortPen, on copies of their own, and must agree
    // on where the pen ends. shortPen is moved on only afterwards; moved earlier, it would have
    // the travel measured from the glyph's end.
    Point measured = shortPen;
    travel.shortest += writers::PenUpTravel(ordered, measured);
    EXPECT_EQ(measured.x, pen.x);
    EXPECT_EQ(measured.y, pen.y);
    shortPen = pen;
}

TEST(OrderPaths, ShortTravelsNoFartherOnRealLookingGlyphs) {
    struct Case {
        const char* name;
        std::vector<std::vector<Path>> glyphs;  // a line of them, left to right
    };
    // 日 as outlines: the frame and its two windows, then the same shifted.
    const std::vector<Path> sun = {Closed({{1, 0}, {9, 0}, {9, 10}, {1, 10}}), Closed({{2, 6}, {2, 9}, {8, 9}, {8, 6}}),
                                   Closed({{2, 1}, {2, 4}, {8, 4}, {8, 1}})};
    // The second glyph of a line stands 12 units to the right; the glyphs are at most 8 wide, from
    // 1 to 9, so neighbours do not overlap.
    std::vector<Path> sun2 = sun;
    for (Path& p : sun2)
        for (Point& q : p.points) q.x += 12;
    // 田 as strokes of a line font: the frame's sides and the cross.
    const std::vector<Path> field = {Open({{1, 9}, {1, 1}}),  Open({{1, 9}, {9, 9}}), Open({{9, 9}, {9, 1}}),
                                     Open({{5, 9}, {5, 1}}),  Open({{1, 5}, {9, 5}}), Open({{1, 1}, {9, 1}})};
    // 三 drawn top to bottom, each bar from the left, and 川 from the left.
    const std::vector<Path> three = {Open({{2, 9}, {8, 9}}), Open({{3, 5}, {7, 5}}), Open({{1, 1}, {9, 1}})};
    const std::vector<Path> river = {Open({{2, 9}, {2, 4}, {1, 1}}), Open({{5, 8}, {5, 2}}),
                                     Open({{8, 9}, {8, 1}})};
    std::vector<Path> fieldRight = field;
    for (Path& p : fieldRight)
        for (Point& q : p.points) q.x += 12;
    std::vector<Path> riverRight = river;
    for (Path& p : riverRight)
        for (Point& q : p.points) q.x += 12;
    // For 三 alone, from (0,0), the font's order travels 9.22 + 6.40 + 7.21 = 22.83, going back to
    // the left for each bar. The short order begins with the bottom bar and draws the middle one
    // from the right: 1.41 + 4.47 + 4.12 = 10.01.
    const Case cases[] = {
        {"日日", {sun, sun2}},
        {"田田", {field, fieldRight}},
        {"三川", {three, riverRight}},
        {"川田", {river, fieldRight}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Travel travel;
        Point fontPen{0, 0}, shortPen{0, 0};
        for (const std::vector<Path>& glyph : c.glyphs) AddGlyph(Glyph(glyph), fontPen, shortPen, travel);
        EXPECT_LE(travel.shortest, travel.font);
        // Keeps the comparison above from holding merely because both sums are zero.
        EXPECT_GT(travel.font, 0);
    }
}

// A glyph walked from a font, on the grid with y up.
class PathsSink : public font::OutlineSink {
public:
    void ContourStart(int x, int y) override { glyph.contours.push_back({Place(x, y)}); }
    void ContourPoint(int x, int y) override { glyph.contours.back().push_back(Place(x, y)); }
    void ContourEnd(font::ContourKind kind) override { glyph.closed.push_back(kind == font::ContourKind::kClosed); }
    void GlyphEnd() override {}
    // Whole numbers of this size are exact as doubles, so strokes that share a grid point share
    // the placed point as well and can be joined.
    static Point Place(int x, int y) { return {static_cast<double>(x), 1023.0 - y}; }
    GlyphPaths glyph;
};

// True only when the variable is exactly "true"; unset, or set to another value such as "1", it
// gives false. It decides whether an absent font file fails the test or skips it.
bool InCi() {
    const char* ci = std::getenv("CI");
    return ci != nullptr && std::string(ci) == "true";
}

// The first-level kanji of the default stroke font (outlines with holes) and
// of the installed Japanese line font (strokes), each glyph from the lower
// left corner of its cell: the short order keeps every path, cuts holes
// first, and takes the pen up over much less than the font's order (about
// half, measured; a few glyphs go a little farther than in the font's
// order, as nearest-next does).
TEST(OrderPaths, ShortOrderOfTheInstalledFonts) {
    const std::string programs = MOJICAD_PATH;
    // The directory of the program, with its slash. For a path without a slash, rfind gives npos,
    // npos + 1 wraps to 0, and the name is taken relative to the working directory.
    const std::string gothic = programs.substr(0, programs.rfind('/') + 1) + "GOTHIC";
    const std::string kst = "/usr/share/librecad/fonts/kst32b.lff";
    for (const std::string& needed : {gothic + ".qs1", gothic + ".qs2", kst}) {
        if (!testing_support::PathExists(needed)) {
            if (InCi()) FAIL() << needed << " missing (the built fonts; Debian: librecad-data)";
            GTEST_SKIP() << needed << " missing (the built fonts; Debian: librecad-data)";
        }
    }
    std::string error;
    std::optional<font::LineFont> line = font::LineFont::Open(kst, error);
    ASSERT_TRUE(line) << error;
    font::StrokeFont stroke;
    std::vector<unsigned char> buffer(1024);
    stroke.SetFont(gothic, buffer.data(), static_cast<std::uint16_t>(buffer.size()));
    struct Font {
        const char* name;
        font::GlyphSource* source;
        int holesAfter;          // at least: holes the order has to move
        std::size_t joinedAway;  // at least
    };
    // The lower bounds show that each font puts something to the test. If no hole followed its
    // outline, ExpectHolesFirst would pass without any reordering, and if no strokes were joined,
    // ExpectJoinedFrom would compare equal lists.
    for (const Font& f : {Font{"stroke font", &stroke, 1000, 0}, Font{"line font", &*line, 0, 10000}}) {
        SCOPED_TRACE(f.name);
        Travel travel;
        int glyphs = 0, holesAfter = 0;
        std::size_t joinedAway = 0;
        for (std::uint16_t jis = 0x3021; jis <= 0x4F53; ++jis) {
            // A row has 94 cells, with low bytes 0x21 to 0x7E, so 0x307E is followed by 0x3121.
            // That makes 31 full rows and 51 cells of the last, 2965 codes; the check for more
            // than 2900 glyphs below lets at most 64 of them be without one.
            if ((jis & 0xFF) < 0x21 || (jis & 0xFF) > 0x7E) continue;
            PathsSink sink;
            if (!f.source->WalkGlyph(font::JisToGlyphCode(jis), sink)) continue;
            ++glyphs;
            GlyphPaths g = sink.glyph;
            writers::JoinStrokes(g);
            ExpectJoinedFrom(sink.glyph, g);
            joinedAway += sink.glyph.size() - g.size();
            for (std::size_t i = 0; i < g.size(); ++i) {
                for (std::size_t j = i + 1; j < g.size(); ++j) {
                    const bool inside = g.closed[i] && g.closed[j] && g.contours[i].size() >= 3 &&
                                        writers::Inside(g.contours[j][0], g.contours[i]);
                    // Counts pairs, not holes: an island in a hole in an outline, stored from the
                    // outside in, adds three.
                    holesAfter += inside ? 1 : 0;
                }
            }
            // New pens for each glyph, unlike in the test of whole lines, so the moves from one
            // glyph to the next stay out of the sums.
            Point fontPen, shortPen;
            SCOPED_TRACE(jis);
            AddGlyph(g, fontPen, shortPen, travel);
        }
        std::printf("%s: %d kanji, %d holes after their outline, %zu strokes joined away, pen-up travel %.0f in the "
                    "font's order, %.0f short\n",
                    f.name, glyphs, holesAfter, joinedAway, travel.font, travel.shortest);
        EXPECT_GT(glyphs, 2900);
        // Compares the sums over the whole font, so single glyphs may travel farther in the short
        // order.
        EXPECT_LT(travel.shortest, 0.7 * travel.font);
        EXPECT_GE(holesAfter, f.holesAfter);
        EXPECT_GE(joinedAway, f.joinedAway);
    }
}

}  // namespace
