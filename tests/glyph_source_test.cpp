// A font that is no stroke font, behind the glyph-source interface: open and
// closed contours reach every consumer with their kind, and each draws them
// its own way (the line records close only a closed contour, the dumper
// repeats only a closed contour's first point); vertical text takes the
// font's vertical form where it gives one.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "font/codes.h"
#include "font/glyph_source.h"
#include "layout/layout.h"
#include "mojicad/line_records.h"
#include "mojixy/dumper.h"
#include "tests/outline_recorder.h"
#include "util/text_file.h"

namespace {

using font::ContourKind;
using font::GlyphCode;

struct GridPoint {
    int x;
    int y;
};

struct FakeContour {
    std::vector<GridPoint> points;
    ContourKind kind;
};

using FakeGlyph = std::vector<FakeContour>;

// Glyphs by code; vertical forms of their own where verticals holds any.
class FakeFont : public font::GlyphSource {
public:
    std::map<GlyphCode, FakeGlyph> glyphs;
    std::map<GlyphCode, FakeGlyph> verticals;
    bool hasVerticalForms = false;

    bool WalkGlyph(GlyphCode code, font::OutlineSink& sink) override { return Walk(glyphs, code, sink); }
    bool WalkVerticalGlyph(GlyphCode code, font::OutlineSink& sink) override {
        if (hasVerticalForms && Walk(verticals, code, sink)) return true;
        return GlyphSource::WalkVerticalGlyph(code, sink);
    }

private:
    static bool Walk(const std::map<GlyphCode, FakeGlyph>& from, GlyphCode code, font::OutlineSink& sink) {
        const auto it = from.find(code);
        if (it == from.end()) return false;
        for (const FakeContour& c : it->second) {
            sink.ContourStart(c.points[0].x, c.points[0].y);
            for (std::size_t i = 1; i < c.points.size(); ++i) sink.ContourPoint(c.points[i].x, c.points[i].y);
            sink.ContourEnd(c.kind);
        }
        sink.GlyphEnd();
        return true;
    }
};

// Keeps the bytes an output buffer writes out.
struct Kept : util::ByteSink {
    void Take(const char* data, std::size_t size) override { bytes.append(data, size); }
    std::string bytes;
};

std::vector<std::vector<double>> NumberLines(const std::string& text, std::vector<bool>* empty = nullptr) {
    std::vector<std::vector<double>> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::vector<double> numbers;
        const char* p = line.c_str();
        for (;;) {
            char* end = nullptr;
            const double v = std::strtod(p, &end);
            if (end == p) break;
            numbers.push_back(v);
            p = end;
        }
        lines.push_back(numbers);
        if (empty) empty->push_back(line.empty());
    }
    return lines;
}

using testing_support::PlacedLog;

const std::string kKanji = "\x88\x9f";  // a full-width character

GlyphCode CodeOf(const std::string& text) {
    std::size_t pos = 0;
    return font::NextCharacter(text, pos).code;
}

// An open stroke of three points, then a closed triangle.
const FakeGlyph kStrokeAndTriangle = {
    {{{0, 0}, {1022, 0}, {1022, 1023}}, ContourKind::kOpen},
    {{{100, 100}, {500, 100}, {100, 500}}, ContourKind::kClosed},
};

class GlyphSourceTest : public ::testing::Test {
protected:
    void SetUp() override { font.glyphs[CodeOf(kKanji)] = kStrokeAndTriangle; }
    FakeFont font;
    const layout::TextStyle style{20, 10, 20, 0, false};
};

TEST_F(GlyphSourceTest, LayoutHandsOnEachContourWithItsKind) {
    PlacedLog log;
    layout::LayoutText(font, kKanji + kKanji, style, {0, 0}, 0, log);
    EXPECT_EQ(log.log, "S P P O S P P E G S P P O S P P E G ");
}

TEST_F(GlyphSourceTest, LineRecordsCloseOnlyTheClosedContour) {
    PlacedLog placed;
    layout::LayoutText(font, kKanji, style, {5, -3}, 0.5, placed);
    ASSERT_EQ(placed.points.size(), 6u);
    const std::vector<layout::Point>& p = placed.points;
    // The stroke's two segments as they run; the triangle's three, the
    // closing one included.
    const layout::Point expected[][2] = {{p[0], p[1]}, {p[1], p[2]}, {p[3], p[4]}, {p[4], p[5]}, {p[5], p[3]}};

    Kept kept;
    util::OutputBuffer out;
    out.AttachSink(kept);
    mojicad::WriteTextLines(font, kKanji, style, {5, -3}, 0.5, out);
    out.Flush();
    const std::vector<std::vector<double>> lines = NumberLines(kept.bytes);
    ASSERT_EQ(lines.size(), std::size(expected)) << kept.bytes;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        ASSERT_EQ(lines[i].size(), 4u) << i;
        // The line records keep 11 significant digits.
        EXPECT_NEAR(lines[i][0], expected[i][0].x, 1e-8) << i;
        EXPECT_NEAR(lines[i][1], expected[i][0].y, 1e-8) << i;
        EXPECT_NEAR(lines[i][2], expected[i][1].x, 1e-8) << i;
        EXPECT_NEAR(lines[i][3], expected[i][1].y, 1e-8) << i;
    }
}

TEST_F(GlyphSourceTest, DumperRepeatsOnlyAClosedContoursFirstPoint) {
    mojixy::DumperSettings settings;
    settings.dumpText = kKanji;
    settings.step = settings.width;
    Kept kept;
    util::OutputBuffer out;
    out.AttachSink(kept);
    mojixy::DumpText(settings, font, out);
    out.Flush();
    std::vector<bool> empty;
    const std::vector<std::vector<double>> lines = NumberLines(kept.bytes, &empty);
    // The stroke: 3 points and an empty line; the triangle: 3 points, its
    // first again and an empty line; the glyph's empty line.
    ASSERT_EQ(lines.size(), 3u + 1 + 4 + 1 + 1) << kept.bytes;
    const std::vector<bool> expectedEmpty = {false, false, false, true, false, false, false, false, true, true};
    EXPECT_EQ(empty, expectedEmpty);
    EXPECT_NE(lines[2], lines[0]);  // the stroke ends where it ends
    EXPECT_EQ(lines[7], lines[4]);  // the triangle closes
    // In millimetres: the stroke runs from the cell's top left to its
    // bottom right.
    EXPECT_DOUBLE_EQ(lines[0][0], 0);
    EXPECT_DOUBLE_EQ(lines[0][1], 10);
    EXPECT_DOUBLE_EQ(lines[2][1], 0);
}

TEST_F(GlyphSourceTest, VerticalTextTakesTheFontsVerticalFormWhereItHasOne) {
    const FakeGlyph verticalForm = {{{{1, 2}, {3, 4}}, ContourKind::kOpen}};
    font.verticals[CodeOf(kKanji)] = verticalForm;
    layout::TextStyle vertical = style;
    vertical.vertical = true;
    struct Case {
        bool hasVerticalForms;
        std::size_t points;
        const char* log;
    };
    const Case cases[] = {
        {false, 6, "S P P O S P P E G "},  // the interface's own fallback: the ordinary glyph
        {true, 2, "S P O G "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hasVerticalForms);
        font.hasVerticalForms = c.hasVerticalForms;
        PlacedLog log;
        layout::LayoutText(font, kKanji, vertical, {0, 0}, layout::DefaultAngle(true), log);
        EXPECT_EQ(log.log, c.log);
        EXPECT_EQ(log.points.size(), c.points);
        // Horizontal text never asks for the vertical form.
        PlacedLog horizontal;
        layout::LayoutText(font, kKanji, style, {0, 0}, 0, horizontal);
        EXPECT_EQ(horizontal.log, "S P P O S P P E G ");
    }
}

TEST_F(GlyphSourceTest, AMissingGlyphDrawsNothingButEndsItsCharacter) {
    PlacedLog log;
    layout::LayoutText(font, "\x88\xa0" + kKanji, style, {0, 0}, 0, log);
    EXPECT_EQ(log.log, "G S P P O S P P E G ");
}

}  // namespace
