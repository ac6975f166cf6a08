// The line font's vertical forms and half-width characters: a character
// with a vertical form gets its glyph turned or moved by the rule the font
// maker uses (font/vertical.h), its strokes still open; a one-byte
// character draws the font's narrow glyph in the half cell at the font's
// own proportions, the squeezed full-width glyph where the font lacks it;
// and, where the fonts are installed, how that sits for the Japanese and a
// Latin line font.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>

#include "font/codes.h"
#include "font/jis_unicode.h"
#include "font/line_font.h"
#include "font/vertical.h"
#include "layout/layout.h"
#include "tests/outline_recorder.h"
#include "tests/test_support.h"

namespace {

using font::GlyphCode;
using font::LineFont;
using testing_support::OutlineRecorder;

LineFont FontOf(const std::string& text) {
    std::string error;
    std::optional<LineFont> font = LineFont::FromText(text, error);
    EXPECT_TRUE(font) << error;
    return font ? std::move(*font) : LineFont(font::LffFont());
}

std::string Glyph(const char* codePoint, const std::string& strokes) {
    return std::string("[") + codePoint + "] x\n" + strokes + "\n\n";
}

GlyphCode CodeOf(char32_t cp) { return font::JisToGlyphCode(font::JisOfUnicode(cp)); }
GlyphCode CodeOfByte(unsigned char b) { return font::GlyphCodeOfByte(b); }

// The log of a walk, "(absent)" when the font says it has no glyph.
template <typename Walk>
std::string LogOf(Walk walk) {
    OutlineRecorder r;
    if (!walk(r)) return r.log.empty() ? "(absent)" : "(absent, but called: " + r.log + ")";
    return r.log;
}

TEST(LineFontVertical, FormsTurnedOrMovedByTheFontMakersRule) {
    // Grid x = 54 + 105 x, y = 1042 - 105 y; turned: (1023 - y, x), x at
    // most 1022; moved: mirrored through the centre from the lower left
    // quarter, else 102 right and up, cut short at the cell's edges.
    struct Case {
        const char* what;
        const char* codePoint;  // the glyph's, in the font
        char32_t character;
        const char* strokes;
        const char* horizontal;
        const char* vertical;
    };
    const Case cases[] = {
        {"ー turned", "30fc", U'ー', "0.5,5;8.5,5", "S(107,517) P(947,517) O G", "S(506,107) P(506,947) O G"},
        {"「 turned", "300c", U'「', "6,9;3,9;3,2\n4,4", "S(684,97) P(369,97) P(369,832) O S(474,622) O G",
         "S(926,684) P(926,369) P(191,369) O S(401,474) O G"},
        {"ー at the top edge: the turn's clamp joins two points", "30fc", U'ー', "4,9.93;4,9.914;6,9.914",
         "S(474,0) P(474,1) P(684,1) O G", "S(1022,474) P(1022,684) O G"},
        {"。 in the lower left quarter, mirrored", "3002", U'。', "1,1;2,1;2,2;1,2;1,1",
         "S(159,937) P(264,937) P(264,832) P(159,832) P(159,937) O G",
         "S(759,191) P(864,191) P(864,86) P(759,86) P(759,191) O G"},
        {"ぁ moved a tenth up and right", "3041", U'ぁ', "2,1;6,1;6,5", "S(264,937) P(684,937) P(684,517) O G",
         "S(366,835) P(786,835) P(786,415) O G"},
        {"ぁ near the corner, the move cut short", "3041", U'ぁ', "8,9;8.91,9.905", "S(894,97) P(990,2) O G",
         "S(926,95) P(1022,0) O G"},
        {"あ has no vertical form", "3042", U'あ', "1,1;5,5", "S(159,937) P(579,517) O G",
         "S(159,937) P(579,517) O G"},
        {"？ is upright", "ff1f", U'？', "1,1;5,5", "S(159,937) P(579,517) O G", "S(159,937) P(579,517) O G"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LineFont font = FontOf(Glyph(c.codePoint, c.strokes));
        const GlyphCode code = CodeOf(c.character);
        OutlineRecorder horizontal, vertical;
        ASSERT_TRUE(font.WalkGlyph(code, horizontal));
        ASSERT_TRUE(font.WalkVerticalGlyph(code, vertical));
        EXPECT_EQ(horizontal.log, c.horizontal);
        EXPECT_EQ(vertical.log, c.vertical);
        // Exactly the font maker's rule on the horizontal glyph, but for the
        // point the clamp repeats.
        const font::VerticalForm* form = font::VerticalFormOf(code);
        font::GlyphOutline expected = horizontal.outline;
        if (form != nullptr && form->kind == font::VerticalKind::Turned) expected = font::TurnedClockwise(expected);
        if (form != nullptr && form->kind == font::VerticalKind::Moved) expected = font::MovedToUpperRight(expected);
        for (font::Contour& contour : expected) {
            contour.erase(std::unique(contour.begin(), contour.end(),
                                      [](const font::GridPoint& a, const font::GridPoint& b) {
                                          return a.x == b.x && a.y == b.y;
                                      }),
                          contour.end());
        }
        EXPECT_EQ(vertical.outline, expected);
    }
}

TEST(LineFontVertical, AbsentGlyphAndTheLayoutsVerticalText) {
    LineFont font = FontOf(Glyph("3002", "1,1;2,1;2,2") + Glyph("0028", "2,1;1,5;2,9"));
    EXPECT_EQ(LogOf([&](OutlineRecorder& r) { return font.WalkVerticalGlyph(CodeOf(U'」'), r); }), "(absent)");
    // Vertical text through the layout takes the moved 。: its first point
    // (759, 191) in a 10 x 10 cell, x across the line, y along it.
    testing_support::PlacedLog placed;
    layout::LayoutText(font, std::string("\x81\x42", 2), {10, 10, 10, 0, true}, {0, 0}, layout::DefaultAngle(true),
                       placed);
    ASSERT_FALSE(placed.points.empty());
    EXPECT_NEAR(placed.points[0].x, 759 / 1023.0 * 10, 1e-9);
    EXPECT_NEAR(placed.points[0].y, -191 / 1023.0 * 10, 1e-9);

    // A one-byte ( in vertical text: the turned form of （, here drawn by the
    // glyph of (, (264, 937) (159, 517) (264, 97) turned, in the half cell
    // that is half across the column.
    testing_support::PlacedLog paren;
    layout::LayoutText(font, "(", {10, 10, 10, 0, true}, {0, 0}, layout::DefaultAngle(true), paren);
    EXPECT_EQ(paren.log, "S P P O G ");
    const int turned[][2] = {{86, 264}, {506, 159}, {926, 264}};
    ASSERT_EQ(paren.points.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_NEAR(paren.points[i].x, turned[i][0] / 1023.0 * 5, 1e-9) << i;
        EXPECT_NEAR(paren.points[i].y, -turned[i][1] / 1023.0 * 10, 1e-9) << i;
    }
}

TEST(HalfWidthCharacters, EachByteGivesBackItsOwnCodePoint) {
    struct Case {
        unsigned char byte;
        char32_t codePoint;
    };
    const Case cases[] = {
        {'A', U'A'},   {'-', U'-'},  // its counterpart is − U+2212, not a full-width form
        {0x5C, 0xA5},  {0x7E, 0x203E}, {0x20, 0x20}, {0x7F, 0x20}, {0xA0, 0x20}, {0x01, 0x20},
        {0xA1, 0xFF61}, {0xB0, 0xFF70}, {0xDE, 0xFF9E}, {0xDF, 0xFF9F},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.byte));
        EXPECT_EQ(static_cast<unsigned>(font::UnicodeOfHalfWidth(CodeOfByte(c.byte))),
                  static_cast<unsigned>(c.codePoint));
    }
    // The text conversion takes each of them back to its byte.
    for (unsigned b = 0x21; b <= 0xDF; ++b) {
        if (b >= 0x7F && b <= 0xA0) continue;
        const char32_t cp = font::UnicodeOfHalfWidth(CodeOfByte(static_cast<unsigned char>(b)));
        std::string utf8;
        if (cp < 0x80) {
            utf8 = std::string(1, static_cast<char>(cp));
        } else if (cp < 0x800) {
            utf8 = {static_cast<char>(0xC0 | (cp >> 6)), static_cast<char>(0x80 | (cp & 0x3F))};
        } else {
            utf8 = {static_cast<char>(0xE0 | (cp >> 12)), static_cast<char>(0x80 | ((cp >> 6) & 0x3F)),
                    static_cast<char>(0x80 | (cp & 0x3F))};
        }
        std::string sjis;
        ASSERT_TRUE(font::Utf8ToShiftJis(utf8, sjis));
        EXPECT_EQ(sjis, std::string(1, static_cast<char>(b))) << std::hex << b;
    }
    // Codes that no byte gives.
    EXPECT_EQ(font::UnicodeOfHalfWidth(CodeOf(U'あ')), 0u);
    EXPECT_EQ(font::UnicodeOfHalfWidth(CodeOf(U'＼')), 0u);
}

TEST(HalfWidthCharacters, NarrowGlyphsInTheHalfCellAtTheFontsProportions) {
    // Narrow glyphs within x 0 to 4 (the body's centre 2): half-cell grid
    // x = 511.5 + 210 (x - 2), y as for a full-width glyph.
    const std::string narrow = Glyph("0041", "0,0;4,9") + Glyph("ff71", "1,1;3,8") + Glyph("00a5", "2,0;2,5") +
                               Glyph("005c", "0,9;4,0") + Glyph("203e", "0,9;4,9") + Glyph("0020", "");
    const std::string fullOnly = Glyph("ff22", "0,0;8,9") + Glyph("ffe5", "1,1;7,7") + Glyph("0041", "0,0;4,9");
    // The body from -2 to 6: W reaches 4 units (840 grid units) from the
    // centre, past the half cell's 511.5, so it is narrowed to fit.
    const std::string wide = narrow + Glyph("0057", "-2,0;6,9");
    struct Case {
        const char* what;
        const std::string* font;
        unsigned char byte;
        bool vertical;
        const char* walk;
    };
    const Case cases[] = {
        {"A", &narrow, 'A', false, "S(92,1023) P(932,97) O G"},
        {"half-width katakana", &narrow, 0xB1, false, "S(302,937) P(722,202) O G"},
        {"0x5C is the yen sign, not the backslash", &narrow, 0x5C, false, "S(512,1023) P(512,517) O G"},
        {"0x7E is the overline", &narrow, 0x7E, false, "S(92,97) P(932,97) O G"},
        {"the space", &narrow, ' ', false, "G"},
        {"a glyph wider than the half cell, narrowed", &wide, 'W', false, "S(0,1023) P(1022,97) O G"},
        {"the others keep their proportions beside it", &wide, 'A', false, "S(92,1023) P(932,97) O G"},
        // Without the narrow glyph: the full-width one, for the half cell
        // to squeeze.
        {"B without a narrow glyph", &fullOnly, 'B', false, "S(54,1023) P(894,97) O G"},
        {"0x5C without the yen sign", &fullOnly, 0x5C, false, "S(159,937) P(789,307) O G"},
        {"0x7E without any overline", &fullOnly, 0x7E, false, "(absent)"},
        {"half-width katakana the font lacks", &fullOnly, 0xB1, false, "(absent)"},
        // Vertical text: the full-width form (Ａ stands in by A's glyph).
        {"A in vertical text", &narrow, 'A', true, "S(54,1023) P(474,97) O G"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LineFont font = FontOf(*c.font);
        const GlyphCode code = CodeOfByte(c.byte);
        EXPECT_EQ(LogOf([&](OutlineRecorder& r) { return font.WalkHalfWidthGlyph(code, c.vertical, r); }), c.walk);
        // Where the narrow glyph is missing, exactly the full-width walk.
        if (c.font == &fullOnly || c.vertical) {
            EXPECT_EQ(LogOf([&](OutlineRecorder& r) {
                          return c.vertical ? font.WalkVerticalGlyph(code, r) : font.WalkGlyph(code, r);
                      }),
                      c.walk);
        }
    }
    EXPECT_EQ(FontOf(narrow).NarrowCentre(), 2);
    EXPECT_EQ(FontOf(wide).NarrowCentre(), 2);
}

// The installed fonts: skipped where missing, a failure with CI=true.
bool InCi() {
    const char* ci = std::getenv("CI");
    return ci != nullptr && std::string(ci) == "true";
}

struct Box {
    int x0 = 1 << 20, y0 = 1 << 20, x1 = -(1 << 20), y1 = -(1 << 20);
    double Cx() const { return (x0 + x1) / 2.0; }
};

Box BoxOf(const font::GlyphOutline& outline) {
    Box b;
    for (const font::Contour& contour : outline) {
        for (const font::GridPoint& p : contour) {
            b.x0 = std::min(b.x0, p.x);
            b.y0 = std::min(b.y0, p.y);
            b.x1 = std::max(b.x1, p.x);
            b.y1 = std::max(b.y1, p.y);
        }
    }
    return b;
}

std::optional<LineFont> Installed(const std::string& name) {
    const std::string path = "/usr/share/librecad/fonts/" + name;
    if (!testing_support::PathExists(path)) return std::nullopt;
    std::string error;
    std::optional<LineFont> font = LineFont::Open(path, error);
    EXPECT_TRUE(font) << error;
    return font;
}

#define INSTALLED_OR_SKIP(font, name)                                                       \
    std::optional<LineFont> font = Installed(name);                                         \
    if (!font) {                                                                            \
        if (InCi()) FAIL() << name << " missing (Debian: librecad-data)";                   \
        GTEST_SKIP() << name << " missing (Debian: librecad-data)";                         \
    }

TEST(LineFontInstalled, JapaneseNarrowGlyphsFitTheirHalfCellsAndFormsSitAsMade) {
    INSTALLED_OR_SKIP(kst, "kst32b.lff");
    std::printf("kst32b.lff: the narrow body's centre at x %.3f\n", kst->NarrowCentre());
    // Every narrow glyph at its own proportions within the half cell, none
    // clamped or narrowed: its width twice that of the same strokes on the
    // full-width map.
    int narrowGlyphs = 0;
    for (unsigned b = 0x21; b <= 0xDF; ++b) {
        if (b >= 0x7F && b <= 0xA0) continue;
        const char32_t cp = font::UnicodeOfHalfWidth(CodeOfByte(static_cast<unsigned char>(b)));
        const auto* strokes = kst->Font().Glyph(cp);
        if (strokes == nullptr || strokes->empty()) continue;
        ++narrowGlyphs;
        SCOPED_TRACE(static_cast<int>(b));
        OutlineRecorder half;
        ASSERT_TRUE(kst->WalkHalfWidthGlyph(CodeOfByte(static_cast<unsigned char>(b)), false, half));
        const Box box = BoxOf(half.outline);
        EXPECT_GT(box.x0, 0);
        EXPECT_LT(box.x1, 1022);
        double low = 1e9, high = -1e9;
        for (const auto& stroke : *strokes) {
            for (const auto& p : stroke) {
                low = std::min(low, p.x);
                high = std::max(high, p.x);
            }
        }
        EXPECT_NEAR(box.x1 - box.x0, (high - low) * font::kLineFontHalfScale, 1.0);
    }
    EXPECT_GT(narrowGlyphs, 150);  // ASCII and the half-width katakana

    struct Sample {
        const char* what;
        unsigned char byte;
    };
    for (const Sample& s : {Sample{"A", 'A'}, Sample{"ｱ", 0xB1}, Sample{"｡", 0xA1}}) {
        OutlineRecorder half;
        ASSERT_TRUE(kst->WalkHalfWidthGlyph(CodeOfByte(s.byte), false, half));
        const Box b = BoxOf(half.outline);
        std::printf("  %-3s in its half cell: x %d..%d y %d..%d\n", s.what, b.x0, b.x1, b.y0, b.y1);
        if (s.byte == 'A') {
            EXPECT_NEAR(b.Cx(), 511.5, 52);  // within 5 % of the half cell's centre
        }
    }
    // The half-width full stop keeps its place in the lower left quarter,
    // its right edge on the centre line as the font draws it.
    OutlineRecorder stop;
    ASSERT_TRUE(kst->WalkHalfWidthGlyph(CodeOfByte(0xA1), false, stop));
    EXPECT_LE(BoxOf(stop.outline).x1, 512);
    EXPECT_GT(BoxOf(stop.outline).y0, 512);

    // Vertical text: 、 and 。 from the lower left to the upper right; ー and
    // 「 turned, ー standing as a vertical bar.
    for (const char32_t cp : {U'、', U'。'}) {
        OutlineRecorder v;
        ASSERT_TRUE(kst->WalkVerticalGlyph(CodeOf(cp), v));
        EXPECT_GT(BoxOf(v.outline).x0, 512);
        EXPECT_LT(BoxOf(v.outline).y1, 512);
    }
    OutlineRecorder bar;
    ASSERT_TRUE(kst->WalkVerticalGlyph(CodeOf(U'ー'), bar));
    const Box barBox = BoxOf(bar.outline);
    EXPECT_GT(barBox.y1 - barBox.y0, 4 * (barBox.x1 - barBox.x0));
}

TEST(LineFontInstalled, LatinNarrowGlyphsStandAboutTheHalfCellsCentre) {
    INSTALLED_OR_SKIP(iso, "iso3098.lff");
    std::printf("iso3098.lff: the narrow body's centre at x %.3f\n", iso->NarrowCentre());
    // The font draws its letters about one centre line: i and the full stop
    // on it, so on the half cell's centre line.
    for (const unsigned char b : {static_cast<unsigned char>('i'), static_cast<unsigned char>('.'),
                                  static_cast<unsigned char>('A'), static_cast<unsigned char>('W')}) {
        SCOPED_TRACE(b);
        OutlineRecorder half;
        ASSERT_TRUE(iso->WalkHalfWidthGlyph(CodeOfByte(b), false, half));
        const Box box = BoxOf(half.outline);
        std::printf("  %c in its half cell: x %d..%d y %d..%d\n", b, box.x0, box.x1, box.y0, box.y1);
        EXPECT_NEAR(box.Cx(), 511.5, 52);
        EXPECT_GE(box.x0, 0);
        EXPECT_LE(box.x1, 1022);
    }
}

}  // namespace
