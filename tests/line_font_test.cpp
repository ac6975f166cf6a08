// The line font as a glyph source: which code point a code draws, the map
// from font units onto the grid, the strokes as open contours without
// repeated points, and, where both fonts are installed, a kanji of the
// Japanese line font placed as one of the default stroke font.
#include "font/line_font.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "font/codes.h"
#include "font/jis_unicode.h"
#include "font/stroke_font.h"
#include "layout/layout.h"
#include "tests/outline_recorder.h"
#include "tests/test_support.h"

namespace {

using font::ContourKind;
using font::GlyphCode;
using font::LineFont;

GlyphCode CodeOfJis(std::uint16_t jis) { return font::JisToGlyphCode(jis); }

// The Shift-JIS bytes of a JIS code.
std::string SjisOf(std::uint16_t jis) {
    const std::uint16_t pair = font::ShiftJisOfJis(jis);
    return {static_cast<char>(pair >> 8), static_cast<char>(pair & 0xFF)};
}

// Logs a walk: "S x,y" for a start, "P x,y" for a point, "O" or "E" for an
// open or closed end, "G" for the glyph's end.
class WalkLog : public font::OutlineSink {
public:
    void ContourStart(int x, int y) override { Add("S", x, y); }
    void ContourPoint(int x, int y) override { Add("P", x, y); }
    void ContourEnd(ContourKind kind) override { Word(kind == ContourKind::kOpen ? "O" : "E"); }
    void GlyphEnd() override { Word("G"); }
    std::string text;

private:
    void Add(const char* what, int x, int y) { Word(std::string(what) + std::to_string(x) + "," + std::to_string(y)); }
    void Word(const std::string& word) { text += (text.empty() ? "" : " ") + word; }
};

LineFont FontOf(const std::string& text) {
    std::string error;
    std::optional<LineFont> font = LineFont::FromText(text, error);
    EXPECT_TRUE(font) << error;
    return font ? std::move(*font) : LineFont(font::LffFont());
}

// "(absent)" where the walk says the font has no glyph.
std::string Walk(LineFont& font, GlyphCode code) {
    WalkLog log;
    const bool present = font.WalkGlyph(code, log);
    if (!present) return log.text.empty() ? "(absent)" : "(absent, but called: " + log.text + ")";
    return log.text;
}

// One glyph per line of strokes, glyphs apart by blank lines.
std::string Glyph(const char* codePoint, const std::string& strokes) {
    return std::string("[") + codePoint + "] x\n" + strokes + "\n\n";
}

TEST(LineFont, MapsFontUnitsOntoTheGrid) {
    // grid x = 54 + 105 x, grid y = 1042 - 105 y, rounded, then clamped.
    struct Case {
        const char* stroke;
        const char* walk;
    };
    const Case cases[] = {
        {"0,5;8.44,5", "S54,517 P940,517 O G"},
        {"1,2;3,9.92", "S159,832 P369,0 O G"},
        // Halves round away from zero: 54 + 105 * 0.5 = 106.5, 1042 - 52.5 = 989.5.
        {"0.5,0.5;2.5,2.5", "S107,990 P317,780 O G"},
        // Beyond the cell: clamped to x 0..1022, y 0..1023.
        {"-1,-1;10,10", "S0,1023 P1022,0 O G"},
        {"-1e6,1e6;1e6,-1e6", "S0,0 P1022,1023 O G"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stroke);
        LineFont font = FontOf(Glyph("4e00", c.stroke));
        EXPECT_EQ(Walk(font, CodeOfJis(0x306C)), c.walk);  // 一
    }
}

TEST(LineFont, EachStrokeIsAnOpenContourWithoutRepeatedPoints) {
    struct Case {
        const char* why;
        const char* strokes;
        const char* walk;
    };
    const Case cases[] = {
        {"several strokes, each open", "0,5;8,5\n4,9;4,1;2,1", "S54,517 P894,517 O S474,97 P474,937 P264,937 O G"},
        {"points that round to one are dropped", "0,5;0.001,5;0.002,5.001;1,5;1.003,5",
         "S54,517 P159,517 O G"},
        {"a return to an earlier point stays", "0,0;1,1;0,0", "S54,1023 P159,937 P54,1023 O G"},
        {"a stroke of one point is a start alone", "3,3", "S369,727 O G"},
        {"a stroke that rounds to one point", "2,2;2.001,2.001;1.999,2", "S264,832 O G"},
        {"points clamped to one", "-1,0;-2,-1;0,5", "S0,1023 P54,517 O G"},
        {"a glyph without strokes", "", "G"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        LineFont font = FontOf(Glyph("4e00", c.strokes));
        EXPECT_EQ(Walk(font, CodeOfJis(0x306C)), c.walk);
    }
}

TEST(LineFont, ArcsFlattenWithinHalfAGridUnit) {
    // A half circle of radius 4 font units (420 grid units) about (4.5, 5).
    LineFont font = FontOf(Glyph("4e00", "0.5,5;8.5,5,A1"));
    const auto& strokes = *font.Font().Glyph(U'一');
    ASSERT_EQ(strokes.size(), 1u);
    double farthest = 0;  // the largest gap between arc and segment, in grid units
    for (std::size_t i = 1; i < strokes[0].size(); ++i) {
        const double mx = (strokes[0][i - 1].x + strokes[0][i].x) / 2 - 4.5;
        const double my = (strokes[0][i - 1].y + strokes[0][i].y) / 2 - 5;
        farthest = std::max(farthest, (4 - std::hypot(mx, my)) * font::kLineFontScale);
    }
    EXPECT_LE(farthest, 0.5);
    EXPECT_GT(farthest, 0.4);  // not flattened far finer than needed
}

TEST(LineFont, FindsTheCodePointOfACode) {
    // Each glyph one point, told apart by its x.
    const std::string all = Glyph("4e00", "1,5") + Glyph("3042", "2,5") + Glyph("ff21", "3,5") + Glyph("0041", "4,5") +
                            Glyph("0042", "5,5") + Glyph("ff5e", "6,5") + Glyph("2460", "7,5") + Glyph("0020", "");
    const std::string asciiOnly = Glyph("0041", "4,5") + Glyph("007e", "8,5") + Glyph("0020", "");
    struct Case {
        const char* what;
        const std::string* font;
        std::uint16_t jis;
        char32_t codePoint;  // 0: absent
    };
    const Case cases[] = {
        {"a kanji", &all, 0x306C, U'一'},
        {"a kana", &all, 0x2422, U'あ'},
        {"full-width Latin, the font's own", &all, 0x2341, U'Ａ'},
        {"full-width Latin, ASCII where the font has no full-width form", &all, 0x2342, U'B'},
        {"full-width Latin in a Latin font", &asciiOnly, 0x2341, U'A'},
        {"the wave dash's other spelling", &all, 0x2141, U'～'},
        {"the wave dash, its other spelling's ASCII", &asciiOnly, 0x2141, U'~'},
        {"a character of row 13", &all, 0x2D21, U'①'},
        {"the ideographic space as the space", &all, 0x2121, U' '},
        {"a kana the font lacks", &asciiOnly, 0x2422, 0},
        {"full-width Latin without either form", &all, 0x2343, 0},
        {"an unassigned code", &all, 0x2F7E, 0},
        {"no JIS code at all", &all, 0x2020, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LineFont font = FontOf(*c.font);
        EXPECT_EQ(static_cast<unsigned>(font.CodePointOf(CodeOfJis(c.jis))), static_cast<unsigned>(c.codePoint));
        WalkLog log;
        EXPECT_EQ(font.WalkGlyph(CodeOfJis(c.jis), log), c.codePoint != 0);
        if (c.codePoint == 0) {
            EXPECT_EQ(log.text, "");
        } else {
            const auto* strokes = font.Font().Glyph(c.codePoint);
            ASSERT_NE(strokes, nullptr);
            const std::string expected =
                strokes->empty() ? "G"
                                 : "S" + std::to_string(font::LineFontToGrid(strokes->front().front()).x) + ",517 O G";
            EXPECT_EQ(log.text, expected);
        }
    }
}

TEST(LineFont, HeaderSpacingsInGridUnits) {
    LineFont font = FontOf("# LetterSpacing: 3\n# WordSpacing: 6.75\n");
    EXPECT_EQ(font.LetterSpacing(), 315.0);
    EXPECT_EQ(font.WordSpacing(), 6.75 * 105);
    EXPECT_EQ(FontOf("").LetterSpacing(), std::nullopt);
}

using testing_support::PlacedLog;

TEST(LineFont, LaysOutAsOpenStrokesInTheCells) {
    LineFont font = FontOf(Glyph("4e00", "0,5;8.44,5") + Glyph("3042", "1,9;1,1\n5,5") + Glyph("0041", "0,0;4,9"));
    // 一, あ, then the one-byte A: half a cell, A's own narrow glyph there at
    // the font's proportions (twice the x scale, about the narrow body's
    // centre, x 2 here).
    const std::string text = SjisOf(0x306C) + SjisOf(0x2422) + "A";
    const layout::TextStyle style{20, 10, 30, 0, false};
    PlacedLog placed;
    layout::LayoutText(font, text, style, {100, 200}, 0, placed);
    EXPECT_EQ(placed.log, "S P O G S P O S O G S P O G ");
    ASSERT_EQ(placed.points.size(), 7u);
    struct Expected {
        double u, v;  // the cell's pen plus the grid point in a cell of that width
    };
    const Expected expected[] = {
        {54 / 1023.0 * 20, (1023 - 517) / 1023.0 * 10},
        {940 / 1023.0 * 20, (1023 - 517) / 1023.0 * 10},
        {30 + 159 / 1023.0 * 20, (1023 - 97) / 1023.0 * 10},
        {30 + 159 / 1023.0 * 20, (1023 - 937) / 1023.0 * 10},
        {30 + 579 / 1023.0 * 20, (1023 - 517) / 1023.0 * 10},
        {60 + 92 / 1023.0 * 10, 0},
        {60 + 932 / 1023.0 * 10, (1023 - 97) / 1023.0 * 10},
    };
    for (std::size_t i = 0; i < placed.points.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(placed.points[i].x, 100 + expected[i].u, 1e-9);
        EXPECT_NEAR(placed.points[i].y, 200 + expected[i].v, 1e-9);
    }
}

TEST(LineFont, OpensAFontFile) {
    testing_support::TempDir dir;
    testing_support::WriteFile(dir / "one.lff", "# Name: One\n" + Glyph("4e00", "0,5;8.44,5"));
    std::string error;
    std::optional<LineFont> font = LineFont::Open(dir / "one.lff", error);
    ASSERT_TRUE(font) << error;
    EXPECT_EQ(font->Font().Name(), "One");
    EXPECT_EQ(Walk(*font, CodeOfJis(0x306C)), "S54,517 P940,517 O G");

    for (const std::string& bad : {dir / "missing.lff", dir.path()}) {
        SCOPED_TRACE(bad);
        error.clear();
        EXPECT_FALSE(LineFont::Open(bad, error));
        EXPECT_EQ(error.rfind("cannot read " + bad + ": ", 0), 0u) << error;
    }
}

// The installed fonts, where both are there; with CI=true a missing one fails.
bool InCi() {
    const char* ci = std::getenv("CI");
    return ci != nullptr && std::string(ci) == "true";
}

struct Box {
    int x0 = 1 << 20, y0 = 1 << 20, x1 = -(1 << 20), y1 = -(1 << 20);
    bool Empty() const { return x1 < x0; }
};

class BoxSink : public font::OutlineSink {
public:
    void ContourStart(int x, int y) override { Add(x, y); }
    void ContourPoint(int x, int y) override { Add(x, y); }
    void ContourEnd(ContourKind) override {}
    void GlyphEnd() override {}
    Box box;

private:
    void Add(int x, int y) {
        box.x0 = std::min(box.x0, x);
        box.y0 = std::min(box.y0, y);
        box.x1 = std::max(box.x1, x);
        box.y1 = std::max(box.y1, y);
    }
};

// Mean box centre and size of a set of glyphs, in grid units.
struct Means {
    double cx = 0, cy = 0, w = 0, h = 0;
    int count = 0;
};

void Add(Means& m, const Box& b) {
    m.cx += (b.x0 + b.x1) / 2.0;
    m.cy += (b.y0 + b.y1) / 2.0;
    m.w += b.x1 - b.x0;
    m.h += b.y1 - b.y0;
    ++m.count;
}

void Finish(Means& m) {
    m.cx /= m.count;
    m.cy /= m.count;
    m.w /= m.count;
    m.h /= m.count;
}

// The percent of the cell by which a differs from b.
double Percent(double a, double b) { return (a - b) / 1023 * 100; }

TEST(LineFont, InstalledJapaneseLineFontSitsAsTheStrokeFont) {
    const std::string programs = MOJICAD_PATH;
    const std::string gothic = programs.substr(0, programs.rfind('/') + 1) + "GOTHIC";
    const std::string kst = "/usr/share/librecad/fonts/kst32b.lff";
    for (const std::string& needed : {gothic + ".qs1", gothic + ".qs2", kst}) {
        if (!testing_support::PathExists(needed)) {
            if (InCi()) FAIL() << needed << " missing (the built fonts; Debian: librecad-data)";
            GTEST_SKIP() << needed << " missing (the built fonts; Debian: librecad-data)";
        }
    }
    std::string error;
    std::optional<LineFont> line = LineFont::Open(kst, error);
    ASSERT_TRUE(line) << error;
    font::StrokeFont stroke;
    std::vector<unsigned char> buffer(1024);
    stroke.SetFont(gothic, buffer.data(), static_cast<std::uint16_t>(buffer.size()));

    // The glyph boxes of both fonts over the codes that both hold.
    const auto measure = [&](GlyphCode first, GlyphCode last, Means& inStroke, Means& inLine) {
        for (GlyphCode code = first; code <= last; ++code) {
            const int cell = code & 0xFF;
            if (cell < 1 || cell > 94) continue;
            BoxSink s, l;
            if (!stroke.WalkGlyph(code, s) || s.box.Empty() || !line->WalkGlyph(code, l) || l.box.Empty()) continue;
            Add(inStroke, s.box);
            Add(inLine, l.box);
        }
        ASSERT_GT(inStroke.count, 0);
        Finish(inStroke);
        Finish(inLine);
    };
    const auto report = [](const char* what, const Means& s, const Means& l) {
        std::printf("%-9s %4d glyphs: stroke font centre (%.1f, %.1f) size %.1f x %.1f; line font centre (%.1f, "
                    "%.1f) size %.1f x %.1f; difference centre %+.1f %% %+.1f %%, size %+.1f %% %+.1f %%\n",
                    what, s.count, s.cx, s.cy, s.w, s.h, l.cx, l.cy, l.w, l.h, Percent(l.cx, s.cx),
                    Percent(l.cy, s.cy), Percent(l.w, s.w), Percent(l.h, s.h));
    };

    Means kanjiS, kanjiL;
    measure(0x1001, 0x2F33, kanjiS, kanjiL);  // the first-level kanji
    report("kanji", kanjiS, kanjiL);
    EXPECT_GT(kanjiS.count, 2900);
    EXPECT_NEAR(Percent(kanjiL.cx, kanjiS.cx), 0, 3);
    EXPECT_NEAR(Percent(kanjiL.cy, kanjiS.cy), 0, 3);
    EXPECT_NEAR(Percent(kanjiL.w, kanjiS.w), 0, 3);
    EXPECT_NEAR(Percent(kanjiL.h, kanjiS.h), 0, 3);

    // Kana: centred as the kanji; their size is the fonts' own design.
    struct Range {
        const char* what;
        GlyphCode first, last;
    };
    for (const Range& kana : {Range{"hiragana", 0x0401, 0x0453}, Range{"katakana", 0x0501, 0x0556}}) {
        SCOPED_TRACE(kana.what);
        Means s, l;
        measure(kana.first, kana.last, s, l);
        report(kana.what, s, l);
        EXPECT_NEAR(Percent(l.cx, s.cx), 0, 3);
        EXPECT_NEAR(Percent(l.cy, s.cy), 0, 3);
    }
    Means latinS, latinL;
    measure(0x0321, 0x035A, latinS, latinL);  // Ａ to ｚ
    report("Latin", latinS, latinL);

    // 、 and 。 wholly in the lower left quarter of the cell.
    for (const GlyphCode code : {GlyphCode{0x0102}, GlyphCode{0x0103}}) {
        SCOPED_TRACE(code);
        Means s, l;
        measure(code, code, s, l);
        report(code == 0x0102 ? "comma" : "full stop", s, l);
        BoxSink box;
        ASSERT_TRUE(line->WalkGlyph(code, box));
        EXPECT_LT(box.box.x1, 512);
        EXPECT_GT(box.box.y0, 512);
    }
    stroke.CloseFont();
}

}  // namespace
