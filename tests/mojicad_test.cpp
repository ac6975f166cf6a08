// The converter's parts: command line and options, the font list, the
// direction angle and the text layout into line records.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "exchange/records.h"
#include "exchange/session.h"
#include "font/font_writer.h"
#include "font/vertical.h"
#include "font/stroke_font.h"
#include "mojicad/line_records.h"
#include "mojicad/settings.h"
#include "platform/platform.h"
#include "tests/test_support.h"
#include "util/number.h"

using mojicad::ConverterSettings;
using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::WriteFile;

namespace {

using util::kPi;

struct CommandLineCase {
    std::vector<std::string> words;
    int fontNumber;
    double width;
    double height;
    double step;
    double pitchDegrees;
    bool vertical;
    bool copyMode;
    bool echoRecords;
    std::string drawText;
};

const CommandLineCase kCommandLineCases[] = {
    // words                         font width height step pitch  vert   copy   echo   text
    {{}, 0, 10, 10, 10, 0, false, false, false, ""},
    {{"-W5"}, 0, 5, 5, 5, 0, false, false, false, ""},
    // 0 is below H's range: the default 10, not the width.
    {{"-W5", "-H0"}, 0, 5, 10, 5, 0, false, false, false, ""},
    {{"-S0", "-W4"}, 0, 4, 4, 4, 0, false, false, false, ""},
    {{"-S5", "-S", "-W4"}, 0, 4, 4, 4, 0, false, false, false, ""},
    {{"-W5", "-W"}, 0, 10, 10, 10, 0, false, false, false, ""},
    {{"-W5", "-W9999"}, 0, 10, 10, 10, 0, false, false, false, ""},
    {{"-W0.01"}, 0, 0.01, 0.01, 0.01, 0, false, false, false, ""},
    {{"-W1000"}, 0, 1000, 1000, 1000, 0, false, false, false, ""},
    {{"-W0.009"}, 0, 10, 10, 10, 0, false, false, false, ""},
    {{"-W1000.5"}, 0, 10, 10, 10, 0, false, false, false, ""},
    {{"-W4", "-H2000", "-S-1"}, 0, 4, 10, 10, 0, false, false, false, ""},
    {{"-W4", "-H1000", "-S1000"}, 0, 4, 1000, 1000, 0, false, false, false, ""},
    {{"-W4", "-S1001"}, 0, 4, 4, 10, 0, false, false, false, ""},
    {{"/h2.5"}, 0, 10, 2.5, 10, 0, false, false, false, ""},
    {{"/w5"}, 0, 5, 5, 5, 0, false, false, false, ""},
    {{"-w5"}, 0, 5, 5, 5, 0, false, false, false, ""},
    {{"-W$10"}, 0, 16, 16, 16, 0, false, false, false, ""},
    {{"-W7abc"}, 0, 7, 7, 7, 0, false, false, false, ""},
    {{"-Wabc"}, 0, 10, 10, 10, 0, false, false, false, ""},
    {{"-P-60"}, 0, 10, 10, 10, -60, false, false, false, ""},
    {{"-P60"}, 0, 10, 10, 10, 60, false, false, false, ""},
    {{"-P-15"}, 0, 10, 10, 10, -15, false, false, false, ""},
    {{"-P30", "-P61"}, 0, 10, 10, 10, 0, false, false, false, ""},
    {{"-P90"}, 0, 10, 10, 10, 0, false, false, false, ""},
    {{"-F2.9"}, 2, 10, 10, 10, 0, false, false, false, ""},
    {{"-F20"}, 20, 10, 10, 10, 0, false, false, false, ""},
    {{"-F3", "-F20.5"}, 0, 10, 10, 10, 0, false, false, false, ""},
    {{"-F3", "-F21"}, 0, 10, 10, 10, 0, false, false, false, ""},
    {{"-F3", "-F-1"}, 0, 10, 10, 10, 0, false, false, false, ""},
    {{"-D1"}, 0, 10, 10, 10, 0, true, false, false, ""},
    {{"-D0.5"}, 0, 10, 10, 10, 0, false, false, false, ""},
    {{"-D1", "-D2"}, 0, 10, 10, 10, 0, false, false, false, ""},
    {{"-D1", "-D"}, 0, 10, 10, 10, 0, false, false, false, ""},
    {{"-C"}, 0, 10, 10, 10, 0, false, true, false, ""},
    {{"-C0"}, 0, 10, 10, 10, 0, false, true, false, ""},
    {{"-C7"}, 0, 10, 10, 10, 0, false, true, false, ""},
    {{"-C1"}, 0, 10, 10, 10, 0, false, true, true, ""},
    {{"/c1"}, 0, 10, 10, 10, 0, false, true, true, ""},
    {{"-C1.9"}, 0, 10, 10, 10, 0, false, true, false, ""},
    {{"-C1", "-C0"}, 0, 10, 10, 10, 0, false, true, false, ""},
    {{"-X5", "-", "/"}, 0, 10, 10, 10, 0, false, false, false, ""},
    {{"=abc", "="}, 0, 10, 10, 10, 0, false, false, false, ""},
    {{"ab", "-W3", "cd"}, 0, 3, 3, 3, 0, false, false, false, "ab cd"},
    {{"ab", "=x", "/D1", "cd", "ef"}, 0, 10, 10, 10, 0, true, false, false, "ab cd ef"},
    {{"\x82\xa0", "-w2", "A"}, 0, 2, 2, 2, 0, false, false, false, "\x82\xa0 A"},
};

TEST(MojicadCommandLine, OptionsAndWords) {
    for (const CommandLineCase& c : kCommandLineCases) {
        std::string name;
        for (const std::string& w : c.words) name += "[" + w + "]";
        SCOPED_TRACE(name);
        ConverterSettings s;
        s.fontBaseName = "left over";
        s.drawText = "left over";
        mojicad::ReadCommandLine(s, c.words, false);
        EXPECT_EQ(s.fontNumber, c.fontNumber);
        EXPECT_EQ(s.width, c.width);
        EXPECT_EQ(s.height, c.height);
        EXPECT_EQ(s.step, c.step);
        EXPECT_NEAR(s.pitch, c.pitchDegrees * kPi / 180, 1e-15);
        EXPECT_EQ(s.vertical, c.vertical);
        EXPECT_EQ(s.copyMode, c.copyMode);
        EXPECT_EQ(s.echoRecords, c.echoRecords);
        EXPECT_EQ(s.drawText, c.drawText);
        EXPECT_EQ(s.fontBaseName, "");
    }
}

TEST(MojicadCommandLine, PitchInRadians) {
    ConverterSettings s;
    mojicad::ReadCommandLine(s, {"-P-60"}, false);
    EXPECT_NEAR(s.pitch, -1.0471975512, 1e-10);
}

TEST(MojicadCommandLine, TextKeepsItsFirst255Bytes) {
    ConverterSettings s;
    mojicad::ReadCommandLine(s, {std::string(200, 'a'), std::string(100, 'b'), "c"}, false);
    EXPECT_EQ(s.drawText, std::string(200, 'a') + " " + std::string(54, 'b'));
}

TEST(MojicadCommandLine, TextWordsFromUtf8) {
    ConverterSettings s;
    mojicad::ReadCommandLine(s, {"\xe3\x81\x82", "-W3", "A\xe3\x81\x84"}, true);
    EXPECT_EQ(s.drawText, "\x82\xa0 A\x82\xa2");
    EXPECT_EQ(s.width, 3);
    // In a locale that is not UTF-8 the bytes are Shift-JIS already.
    mojicad::ReadCommandLine(s, {"\xe3\x81\x82"}, false);
    EXPECT_EQ(s.drawText, "\xe3\x81\x82");
}

TEST(MojicadFontList, TheNumberedUsableLineNamesTheFont) {
    // Usable lines are counted: not an empty line, nor one that starts with
    // a blank (a tab does not mark a comment, nor end a name: only the blank
    // does). A name keeps its first 255 bytes; the list ends at ^Z.
    const std::string counted = "\r\n  comment line\r\nfirst a description\r\nsecond\r\n";
    const std::string separators =
        "\tx y\ra\tb c\n d\r\n" + std::string(300, 'n') + "\r\nlast\x1a" "after\r\n";
    const struct {
        const std::string& list;
        int number;
        std::string name;
    } cases[] = {
        {counted, 0, "first"},
        {counted, 1, "second"},
        {counted, 2, ""},
        {counted, 20, ""},
        {separators, 0, "\tx"},
        {separators, 1, "a\tb"},
        {separators, 2, std::string(255, 'n')},
        {separators, 3, "last"},
        {separators, 4, ""},
    };
    TempDir dir;
    int files = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.list);
        const std::string path = dir / ("list" + std::to_string(files++));
        WriteFile(path, c.list);
        ConverterSettings s;
        s.fontNumber = static_cast<std::int16_t>(c.number);
        EXPECT_EQ(mojicad::ReadFontList(s, {path}), path);
        EXPECT_EQ(s.fontBaseName, c.name) << "font number " << c.number;
    }
}

TEST(MojicadFontList, MissingList) {
    TempDir dir;
    ConverterSettings s;
    EXPECT_EQ(mojicad::ReadFontList(s, {dir / "mojicad.cfg"}), "");
    EXPECT_EQ(s.fontBaseName, "");
    // A directory of that name is no list either.
    ASSERT_EQ(::mkdir((dir / "sub").c_str(), 0755), 0);
    EXPECT_EQ(mojicad::ReadFontList(s, {dir / "sub"}), "");
}

TEST(MojicadDirectionAngle, Quadrants) {
    struct Case {
        double dx, dy, angle;
    };
    const Case cases[] = {
        {1, 0, 0},
        {5, 0, 0},
        {1, 1, kPi / 4},
        {0, 1, kPi / 2},
        {0, 3, kPi / 2},
        {-1, 1, 3 * kPi / 4},
        {-1, 0, kPi},
        {-1, -1, 5 * kPi / 4},
        {0, -1, 3 * kPi / 2},
        {1, -1, 7 * kPi / 4},
        {0, 0, 3 * kPi / 2},
        {2, -1e-9, 2 * kPi - 5e-10},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(mojicad::DirectionAngle(c.dx, c.dy), c.angle, 1e-14) << c.dx << ", " << c.dy;
    }
    EXPECT_NEAR(mojicad::DirectionAngle(1, -1), 5.49778714378, 1e-11);
    EXPECT_NEAR(mojicad::DirectionAngle(0, 0), 4.71238898038, 1e-11);
}

// LayoutText over a small fixture font, its line records read back.
struct Segment {
    double x1, y1, x2, y2;
};

class MojicadLayout : public ::testing::Test {
protected:
    void SetUp() override {
        font::StrokeFontWriter w;
        w.SetGlyph(0x0321, {{{0, 0}, {1022, 0}, {1022, 1023}, {0, 1023}}});  // Ａ: the whole cell
        w.SetGlyph(0x0322, {{{0, 0}}});                                     // Ｂ: one point, top left
        w.SetGlyph(0x0324, {{{0, 1023}}});                                  // Ｄ: one point, bottom left
        // Ｅ: a contour back to its start with a repeated point, then a one-point contour.
        w.SetGlyph(0x0325, {{{0, 0}, {0, 0}, {1022, 0}, {0, 0}}, {{341, 682}}});
        w.SetGlyph(0x0326, {});  // Ｆ: no contours
        // Ｃ (0x0323) is missing.
        ASSERT_TRUE(w.Write(dir_ / "fix"));
        font_.SetFont(dir_ / "fix", buffer_, sizeof buffer_);
        settings_.width = settings_.height = settings_.step = 10;
    }

    void TearDown() override { font_.CloseFont(); }

    std::vector<Segment> Draw(const std::string& text, exchange::RealPoint origin, double angle) {
        const std::string path = dir_ / ("out" + std::to_string(runs_++));
        platform::File file;
        EXPECT_TRUE(file.Create(path));
        session_.outgoing().Attach(std::move(file));
        settings_.drawText = text;
        mojicad::Converter converter{settings_, state_, session_, font_};
        mojicad::LayoutText(converter, origin, angle);
        EXPECT_EQ(settings_.drawText, "");
        session_.outgoing().Close();
        std::vector<Segment> segments;
        std::istringstream lines(ReadFile(path));
        std::string line;
        while (std::getline(lines, line)) {
            EXPECT_EQ(line.size(), 72u) << line;  // 71 and the CR
            Segment s{};
            std::istringstream(line) >> s.x1 >> s.y1 >> s.x2 >> s.y2;
            segments.push_back(s);
        }
        return segments;
    }

    static void ExpectSegments(const std::vector<Segment>& got, const std::vector<Segment>& want) {
        ASSERT_EQ(got.size(), want.size());
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_NEAR(got[i].x1, want[i].x1, 1e-9) << "segment " << i;
            EXPECT_NEAR(got[i].y1, want[i].y1, 1e-9) << "segment " << i;
            EXPECT_NEAR(got[i].x2, want[i].x2, 1e-9) << "segment " << i;
            EXPECT_NEAR(got[i].y2, want[i].y2, 1e-9) << "segment " << i;
        }
    }

    TempDir dir_;
    unsigned char buffer_[1024];
    font::StrokeFont font_;
    ConverterSettings settings_;
    exchange::ExchangeState state_;
    exchange::ExchangeSession session_;
    int runs_ = 0;
};

constexpr double kEdge = 1022.0 / 1023.0;

TEST_F(MojicadLayout, FullAndHalfWidthCellsHorizontalAndVertical) {
    const double e = 10 * kEdge;
    const double h = 5 * kEdge;
    const struct {
        const char* name;
        bool vertical;
        std::string text;
        double angle;
        std::vector<Segment> segments;
    } cases[] = {
        {"horizontal, full width", false, "\x82\x60\x82\x60", 0,
         {{0, 10, e, 10}, {e, 10, e, 0}, {e, 0, 0, 0}, {0, 0, 0, 10},
          {10, 10, 10 + e, 10}, {10 + e, 10, 10 + e, 0}, {10 + e, 0, 10, 0}, {10, 0, 10, 10}}},
        {"horizontal, half width", false, "AA", 0,
         {{0, 10, h, 10}, {h, 10, h, 0}, {h, 0, 0, 0}, {0, 0, 0, 10},
          {5, 10, 5 + h, 10}, {5 + h, 10, 5 + h, 0}, {5 + h, 0, 5, 0}, {5, 0, 5, 10}}},
        // Vertical at three quarters of a turn: the glyph's top at the pen,
        // its left side on the writing line.
        {"vertical, full width", true, "\x82\x60\x82\x60", 3 * kPi / 2,
         {{0, 0, e, 0}, {e, 0, e, -10}, {e, -10, 0, -10}, {0, -10, 0, 0},
          {0, -10, e, -10}, {e, -10, e, -20}, {e, -20, 0, -20}, {0, -20, 0, -10}}},
        // Half-width: the cell height is halved; the next cell starts half a step on.
        {"vertical, half width", true, "AA", 3 * kPi / 2,
         {{0, 0, h, 0}, {h, 0, h, -10}, {h, -10, 0, -10}, {0, -10, 0, 0},
          {0, -5, h, -5}, {h, -5, h, -15}, {h, -15, 0, -15}, {0, -15, 0, -5}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        settings_.vertical = c.vertical;
        ExpectSegments(Draw(c.text, {0, 0}, c.angle), c.segments);
    }
}

TEST_F(MojicadLayout, VerticalTextTakesAVerticalFormWhereTheFontHasOne) {
    // ー (0x011C) and 。 (0x0103) with vertical forms in their cells of rows
    // 14 and 15, one point each; ー's ordinary glyph is one point too.
    // Vertical text draws the vertical form, horizontal text never does, and
    // a character whose vertical cell is empty (「, 0x0136) draws its
    // ordinary glyph in both.
    font_.CloseFont();
    font::StrokeFontWriter w;
    w.SetGlyph(0x011C, {{{0, 511}}});                             // ー: a point at the left
    w.SetGlyph(font::VerticalCellOf(0x011C), {{{511, 0}}});       // its vertical form: at the top
    w.SetGlyph(0x0103, {{{0, 1023}}});                            // 。: at the bottom left
    w.SetGlyph(font::VerticalCellOf(0x0103), {{{1022, 0}}});      // its vertical form: top right
    w.SetGlyph(0x0136, {{{1022, 1023}}});                         // 「: bottom right
    ASSERT_TRUE(w.Write(dir_ / "vertical"));
    font_.SetFont(dir_ / "vertical", buffer_, sizeof buffer_);
    const std::string text = "\x81\x5b\x81\x42\x81\x75";  // ー。「
    const double half = 10 * (1023 - 511) / 1023.0;
    const double edge = 10 * kEdge;
    settings_.vertical = false;
    ExpectSegments(Draw(text, {0, 0}, 0),
                   {{0, half, 0, half}, {10, 0, 10, 0}, {20 + edge, 0, 20 + edge, 0}});
    settings_.vertical = true;
    // In vertical text a grid point (x, y) lands x across and y down from
    // the pen.
    const double across = 10 * 511 / 1023.0;
    ExpectSegments(Draw(text, {0, 0}, 3 * kPi / 2),
                   {{across, 0, across, 0}, {edge, -10, edge, -10}, {edge, -30, edge, -30}});
}

TEST_F(MojicadLayout, GridCornersPenAdvanceAndMissingGlyphs) {
    settings_.height = 20;
    settings_.step = 30;
    // Ｂ at (0, 0) maps to (pen, cell height); Ｄ at y 1023 to the writing line.
    // Ｃ is missing and Ｆ has no contours: both still advance the pen; so
    // does the lead byte left alone at the end.
    ExpectSegments(Draw("\x82\x61\x82\x62\x82\x63\x82\x65\x82\x61\x82", {100, 200}, 0),
                   {{100, 220, 100, 220}, {160, 200, 160, 200}, {220, 220, 220, 220}});
    // Half-width B and D: half the step each.
    ExpectSegments(Draw("BCD", {0, 0}, 0), {{0, 20, 0, 20}, {30, 0, 30, 0}});
}

TEST_F(MojicadLayout, ContoursClosedFromTheirLastPoint) {
    settings_.width = settings_.height = 1023;
    // The repeated point is handed out once; the closing segment from the
    // last point (equal to the first) is written with zero length.
    ExpectSegments(Draw("\x82\x64", {0, 0}, 0),
                   {{0, 1023, 1022, 1023}, {1022, 1023, 0, 1023}, {0, 1023, 0, 1023},
                    {341, 341, 341, 341}});
}

TEST_F(MojicadLayout, SlantAndDirection) {
    settings_.pitch = 45 * kPi / 180;
    // The local point (0, 10) moves to (10, 10) before it is turned.
    ExpectSegments(Draw("\x82\x61", {0, 0}, 0), {{10, 10, 10, 10}});
    ExpectSegments(Draw("\x82\x61", {100, 50}, kPi), {{90, 40, 90, 40}});
    ExpectSegments(Draw("\x82\x61", {100, 50}, kPi / 2), {{90, 60, 90, 60}});
    settings_.pitch = -30 * kPi / 180;
    ExpectSegments(Draw("\x82\x61", {0, 0}, 0), {{-10 * std::tan(kPi / 6), 10, -10 * std::tan(kPi / 6), 10}});
    // Turned by pi the text runs to the left and stands upside down.
    settings_.pitch = 0;
    const double e = 10 * kEdge;
    ExpectSegments(Draw("\x82\x60", {100, 50}, kPi),
                   {{100, 40, 100 - e, 40}, {100 - e, 40, 100 - e, 50}, {100 - e, 50, 100, 50},
                    {100, 50, 100, 40}});
}

}  // namespace
