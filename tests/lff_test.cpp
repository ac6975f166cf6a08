#include "font/lff.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace font {
namespace {

constexpr double kTolerance = 0.01;

using Strokes = std::vector<LffStroke>;

bool operator==(const LffPoint& a, const LffPoint& b) { return a.x == b.x && a.y == b.y; }

std::string Show(const Strokes& strokes) {
    std::ostringstream out;
    for (const LffStroke& stroke : strokes) {
        out << (&stroke == strokes.data() ? "[" : " [");
        for (const LffPoint& p : stroke) out << " " << p.x << "," << p.y;
        out << " ]";
    }
    return out.str();
}

// The glyph's strokes as text, "(absent)" without a glyph.
std::string GlyphText(const LffFont& font, char32_t code) {
    const Strokes* strokes = font.Glyph(code);
    return strokes == nullptr ? "(absent)" : Show(*strokes);
}

TEST(LffFont, HeaderValues) {
    struct Case {
        const char* text;
        const char* name;
        std::optional<double> letter, word, lineFactor;
        std::size_t malformed;
    };
    const Case cases[] = {
        {"# Format: LibreCAD Font 1\n# Name:   Test One\n# LetterSpacing: 3\n# WordSpacing: 6.75\n"
         "# LineSpacingFactor: 1.0\n",
         "Test One", 3.0, 6.75, 1.0, 0},
        // Absent values stay absent; keys in another case still count.
        {"# Name: X\n# letterspacing:0\n", "X", 0.0, std::nullopt, std::nullopt, 0},
        // The first Name and the first number count.
        {"# Name: KST\n# Name: Japanese\n# WordSpacing: 2\n# WordSpacing: 5\n", "KST", std::nullopt, 2.0,
         std::nullopt, 0},
        // A number that does not read is counted and ignored.
        {"# LetterSpacing: three\n# WordSpacing: nan\n# LineSpacingFactor: 1.5x\n", "", std::nullopt, std::nullopt,
         std::nullopt, 3},
        // Comments after the first glyph are no header.
        {"# LetterSpacing: 1\n\n[0041] A\n0,0;1,1\n\n# LetterSpacing: 9\n# Name: Late\n", "", 1.0, std::nullopt,
         std::nullopt, 0},
        {"", "", std::nullopt, std::nullopt, std::nullopt, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const LffFont font = LffFont::Parse(c.text, kTolerance);
        EXPECT_EQ(font.Name(), c.name);
        EXPECT_EQ(font.LetterSpacing(), c.letter);
        EXPECT_EQ(font.WordSpacing(), c.word);
        EXPECT_EQ(font.LineSpacingFactor(), c.lineFactor);
        EXPECT_EQ(font.MalformedLines(), c.malformed);
    }
}

TEST(LffFont, StrokesAsGiven) {
    struct Case {
        const char* text;
        char32_t code;
        const char* strokes;
    };
    const Case cases[] = {
        {"[0041] A\n0,0;2,8\n2,8;4,0\n", U'A', "[ 0,0 2,8 ] [ 2,8 4,0 ]"},
        {"[4e00] 一\n0.00,5.00;8.44,5.00\n", U'一', "[ 0,5 8.44,5 ]"},
        {"[0042] B\n0,0;0,9;4,9;5,7;4,5;0,5\n", U'B', "[ 0,0 0,9 4,9 5,7 4,5 0,5 ]"},
        // A closed stroke stays as given, a single point is a stroke.
        {"[006f] o\n0,0;1,0;1,1;0,0\n3,3\n", U'o', "[ 0,0 1,0 1,1 0,0 ] [ 3,3 ]"},
        // Blanks and tabs, a trailing ";", exponents, "#" before the digits.
        {"[#0043]C\n \t1.5 , -2e1 ;\t.5,+3;\n", U'C', "[ 1.5,-20 0.5,3 ]"},
        // A comment within a glyph does not end it; a zero bulge is a line.
        {"[0044] D\n0,0;1,1\n# between\n1,1;2,0,A0\n", U'D', "[ 0,0 1,1 ] [ 1,1 2,0 ]"},
        // Five hex digits, upper case.
        {"[1F600] x\n1,2;3,4\n", U'\U0001F600', "[ 1,2 3,4 ]"},
        // A glyph without strokes is present and empty.
        {"[0020]  \n\n", U' ', ""},
        // Absent.
        {"[0020]\n\n[0041] A\n0,0;1,1\n", U'B', "(absent)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const LffFont font = LffFont::Parse(c.text, kTolerance);
        EXPECT_EQ(GlyphText(font, c.code), c.strokes);
        EXPECT_EQ(font.MalformedLines(), 0u);
    }
}

TEST(LffFont, GlyphsEndAtBlankLinesAndHeaders) {
    const LffFont font = LffFont::Parse(
        "# Name: T\n\n[0041] A\n0,0;1,1\n[0042] B\n2,2;3,3\n\n# JIS: 21\n[0043] C\n4,4;5,5\n  \t\n6,6;7,7\n",
        kTolerance);
    EXPECT_EQ(GlyphText(font, U'A'), "[ 0,0 1,1 ]");
    EXPECT_EQ(GlyphText(font, U'B'), "[ 2,2 3,3 ]");
    EXPECT_EQ(GlyphText(font, U'C'), "[ 4,4 5,5 ]");
    // The stroke after the blank line belongs to no glyph.
    EXPECT_EQ(font.MalformedLines(), 1u);
    EXPECT_EQ(font.GlyphCount(), 3u);
    EXPECT_EQ(font.CodePoints(), (std::vector<char32_t>{U'A', U'B', U'C'}));
}

TEST(LffFont, LineEndsByteOrderMarkAndBlanksReadAlike) {
    const std::string lf = "# Name: T\n# LetterSpacing: 2.5\n\n[0041] A\n0,0;1,1,A0.5\n1,0;2,2\n\n[0042] B\nC0041\n";
    std::string crlf;
    for (const char c : lf) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    std::string padded;
    for (const char c : lf) padded += c == '\n' ? std::string(" \t\n ") : std::string(1, c);
    const LffFont reference = LffFont::Parse(lf, kTolerance);
    ASSERT_NE(reference.Glyph(U'A'), nullptr);
    EXPECT_GT(reference.Glyph(U'A')->at(0).size(), 2u);  // the arc flattened
    for (const std::string& text : {crlf, "\xEF\xBB\xBF" + lf, "\xEF\xBB\xBF" + crlf, padded}) {
        const LffFont font = LffFont::Parse(text, kTolerance);
        EXPECT_EQ(font.Name(), "T");
        EXPECT_EQ(font.LetterSpacing(), 2.5);
        EXPECT_EQ(font.GlyphCount(), 2u);
        EXPECT_EQ(font.MalformedLines(), 0u);
        EXPECT_EQ(GlyphText(font, U'A'), GlyphText(reference, U'A'));
        EXPECT_EQ(GlyphText(font, U'B'), GlyphText(reference, U'A'));
    }
}

// Arcs given by their circle; the font text gives only the end points and
// the bulge tan(sweep / 4).
TEST(LffFont, ArcsFlattenedWithinTheTolerance) {
    struct Case {
        double cx, cy, r, start, sweep, tolerance;
    };
    const double pi = std::acos(-1.0);
    const Case cases[] = {
        {1, 0, 1, pi, pi, 0.01},           // a semicircle, bulge 1, below the chord
        {0, 0, 1, 0, pi / 2, 0.01},        // a quarter, bulge tan(pi/8)
        {0, 0, 1, 0, pi / 2, 1e-6},        // the same, finely
        {5, 5, 3, pi / 2, -pi / 2, 0.001}, // clockwise, bulge -tan(pi/8)
        {0, 0, 10, 0.3, 1.9 * pi, 0.05},   // nearly a full circle, bulge > 1
        {0, 0, 2, -1, -1.5 * pi, 0.2},     // coarse, clockwise, bulge < -1
        {2, 3, 100, 0, 0.01, 0.01},        // a sagitta within the tolerance: one segment
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "centre " << c.cx << "," << c.cy << " r " << c.r << " sweep " << c.sweep
                                        << " tolerance " << c.tolerance);
        const LffPoint from{c.cx + c.r * std::cos(c.start), c.cy + c.r * std::sin(c.start)};
        const LffPoint to{c.cx + c.r * std::cos(c.start + c.sweep), c.cy + c.r * std::sin(c.start + c.sweep)};
        const double bulge = std::tan(c.sweep / 4);
        char text[256];
        std::snprintf(text, sizeof text, "[0041] A\n%.17g,%.17g;%.17g,%.17gA%.17g\n", from.x, from.y, to.x, to.y, bulge);
        const LffFont font = LffFont::Parse(text, c.tolerance);
        ASSERT_EQ(font.MalformedLines(), 0u);
        const Strokes& strokes = *font.Glyph(U'A');
        ASSERT_EQ(strokes.size(), 1u);
        const LffStroke& s = strokes[0];
        ASSERT_GE(s.size(), 2u);
        EXPECT_TRUE(s.front() == from);
        EXPECT_TRUE(s.back() == to);  // exactly the end point

        const double eps = 1e-9 * c.r;
        // On the circle, turning one way, through the whole sweep.
        double turned = 0;
        for (std::size_t i = 1; i < s.size(); ++i) {
            EXPECT_NEAR(std::hypot(s[i].x - c.cx, s[i].y - c.cy), c.r, eps) << "point " << i;
            const double ax = s[i - 1].x - c.cx, ay = s[i - 1].y - c.cy;
            const double bx = s[i].x - c.cx, by = s[i].y - c.cy;
            const double step = std::atan2(ax * by - ay * bx, ax * bx + ay * by);
            EXPECT_GT(step * c.sweep, 0) << "point " << i;
            turned += step;
        }
        EXPECT_NEAR(turned, c.sweep, 1e-9);
        // Each segment's arc lies within the tolerance of it: the sagitta
        // of a chord of length l is r - sqrt(r^2 - l^2 / 4).
        std::size_t segments = s.size() - 1;
        double worst = 0;
        for (std::size_t i = 0; i < segments; ++i) {
            const double l = std::hypot(s[i + 1].x - s[i].x, s[i + 1].y - s[i].y);
            const double half = std::min(l / 2, c.r);
            worst = std::max(worst, c.r - std::sqrt(c.r * c.r - half * half));
        }
        EXPECT_LE(worst, c.tolerance * (1 + 1e-9) + 1e-12);
        // And not needlessly many: half as many segments would miss it.
        if (segments > 1) {
            const double angle = std::fabs(c.sweep) / (segments / 2.0);
            EXPECT_GT(c.r * (1 - std::cos(angle / 2)), c.tolerance) << segments << " segments";
        }
    }
}

TEST(LffFont, References) {
    struct Case {
        const char* what;
        const char* text;
        char32_t code;
        const char* strokes;
        std::size_t unresolved;
    };
    const Case cases[] = {
        {"before its definition", "[00c0] À\nC0041\n9,9;8,8\n\n[0041] A\n0,0;1,1\n", U'À', "[ 0,0 1,1 ] [ 9,9 8,8 ]",
         0},
        {"after its definition", "[0041] A\n0,0;1,1\n\n[00c0] À\n9,9;8,8\nC41\n", U'À', "[ 9,9 8,8 ] [ 0,0 1,1 ]", 0},
        {"in its place", "[0041] A\n0,0\n\n[0042] B\n1,1\nC0041\n2,2\nC0041\n", U'B', "[ 1,1 ] [ 0,0 ] [ 2,2 ] [ 0,0 ]",
         0},
        {"nested", "[0061] a\nC0062\n1,1\n\n[0062] b\nC0063\n2,2\n\n[0063] c\n3,3\n", U'a', "[ 3,3 ] [ 2,2 ] [ 1,1 ]", 0},
        {"missing", "[0041] A\nC0042\n1,1\n", U'A', "[ 1,1 ]", 1},
        {"to itself", "[0041] A\nC0041\n1,1\n", U'A', "[ 1,1 ]", 1},
        // The cycle is cut where it closes, glyphs taken in code order: A
        // takes B (which could not take A back).
        {"a cycle", "[0041] A\n1,1\nC0042\n\n[0042] B\n2,2\nC0041\n", U'A', "[ 1,1 ] [ 2,2 ]", 1},
        {"a cycle, the other side", "[0041] A\n1,1\nC0042\n\n[0042] B\n2,2\nC0041\n", U'B', "[ 2,2 ]", 1},
        {"to a skipped duplicate", "[0041] A\n1,1\n\n[0041] A\n2,2\n\n[0042] B\nC0041\n", U'B', "[ 1,1 ]", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const LffFont font = LffFont::Parse(c.text, kTolerance);
        EXPECT_EQ(GlyphText(font, c.code), c.strokes);
        EXPECT_EQ(font.UnresolvedReferences(), c.unresolved);
        EXPECT_EQ(font.MalformedLines(), 0u);
    }
}

TEST(LffFont, ReferenceChainsAreCutBeyondTheDepthLimit) {
    // Glyph i (U+0100 + i) has the stroke "i,0" and takes glyph i + 1.
    const int length = kLffMaxReferenceDepth + 4;
    std::string text;
    for (int i = 0; i < length; ++i) {
        char glyph[64];
        std::snprintf(glyph, sizeof glyph, "[%04x] x\n%d,0\nC%04x\n\n", 0x100 + i, i, 0x100 + i + 1);
        text += glyph;
    }
    const LffFont font = LffFont::Parse(text, kTolerance);
    // The top glyph takes kLffMaxReferenceDepth levels below it; the last
    // glyph's reference is missing.
    EXPECT_EQ(font.Glyph(0x100)->size(), static_cast<std::size_t>(kLffMaxReferenceDepth + 1));
    EXPECT_EQ(font.Glyph(0x100 + kLffMaxReferenceDepth + 1)->size(), 3u);
    EXPECT_EQ(font.UnresolvedReferences(), 2u);
}

TEST(LffFont, MalformedLinesAreSkippedAndCounted) {
    std::string manyPoints;
    for (std::size_t i = 0; i <= kLffMaxLinePoints; ++i) manyPoints += (i ? ";" : "") + std::to_string(i) + ",0";
    const std::string cases[] = {
        "1,x", "1", "x,1", "1,2,3", "1;2", "1,2;;3,4", ";", "1,,2", "1,2A", "1,2Ax", "0x10,1", "1 2,3",
        "nan,1", "1,inf", "-infinity,0", "1e400,0", "1000001,0", "0,-1e7",
        "0,0;1,1,A101", "0,0;1,1,A-1e300", "0,0;1,1,Anan",
        "0,0,A1;1,1",  // a bulge on the first point
        "C", "Czz", "C110000", "Cd800", "C0041 0042", "C0000041",
        manyPoints,
    };
    for (const std::string& bad : cases) {
        SCOPED_TRACE(bad.substr(0, 40));
        const LffFont font = LffFont::Parse("[0041] A\n0,0;1,1\n" + bad + "\n2,2;3,3\n", kTolerance);
        EXPECT_EQ(font.MalformedLines(), 1u);
        EXPECT_EQ(GlyphText(font, U'A'), "[ 0,0 1,1 ] [ 2,2 3,3 ]");
        EXPECT_EQ(font.UnresolvedReferences(), 0u);
    }
}

TEST(LffFont, MalformedGlyphHeadersSkipTheirLines) {
    const char* const headers[] = {"[zz] z", "[] x", "[0041 A", "[110000] x", "[d800] x", "[0000041] x", "[[0041] A",
                                   "[-41] x"};
    for (const char* header : headers) {
        SCOPED_TRACE(header);
        const LffFont font = LffFont::Parse(std::string(header) + "\n0,0;1,1\nC0042\n\n[0042] B\n2,2\n", kTolerance);
        EXPECT_EQ(font.MalformedLines(), 1u);
        EXPECT_EQ(font.GlyphCount(), 1u);
        EXPECT_EQ(GlyphText(font, U'B'), "[ 2,2 ]");
    }
}

TEST(LffFont, LaterDefinitionsOfAGlyphAreSkipped) {
    const LffFont font = LffFont::Parse("[0041] A\n1,1\n\n[0041] A\n2,2\n3,3\n\n[41] A\n4,4\n", kTolerance);
    EXPECT_EQ(GlyphText(font, U'A'), "[ 1,1 ]");
    EXPECT_EQ(font.DuplicateGlyphs(), 2u);
    EXPECT_EQ(font.MalformedLines(), 0u);
    EXPECT_EQ(font.GlyphCount(), 1u);
}

std::string PointsLine(std::size_t count) {
    std::string line;
    for (std::size_t i = 0; i < count; ++i) line += i ? ";1,2" : "1,2";
    return line + "\n";
}

TEST(LffFont, PointCapsHold) {
    // A glyph of kLffMaxGlyphPoints points takes no further line, and no
    // reference that would add to it.
    std::string full = "[0041] A\n";
    for (std::size_t i = 0; i < kLffMaxGlyphPoints / kLffMaxLinePoints; ++i) full += PointsLine(kLffMaxLinePoints);
    {
        const LffFont font = LffFont::Parse(full + "1,2\nC0042\n\n[0042] B\n5,5\n", kTolerance);
        EXPECT_EQ(font.MalformedLines(), 1u);
        EXPECT_EQ(font.UnresolvedReferences(), 1u);
        EXPECT_EQ(font.Glyph(U'A')->size(), kLffMaxGlyphPoints / kLffMaxLinePoints);
    }
    // An arc that would take the glyph beyond its cap.
    {
        const LffFont font = LffFont::Parse(full.substr(0, full.size() - PointsLine(kLffMaxLinePoints).size()) +
                                                PointsLine(kLffMaxLinePoints - 2) + "0,0;1000,0,A1\n",
                                            1e-6);
        EXPECT_EQ(font.MalformedLines(), 1u);
    }
    // An arc that would need more segments than an arc may have gets that many.
    EXPECT_EQ(LffFont::Parse("[0041] A\n0,0;1000,0,A1\n", 1e-6).Glyph(U'A')->at(0).size(),
              static_cast<std::size_t>(kLffMaxArcSegments) + 1);
    // Glyphs that all take the full glyph: the font's total stays within
    // its cap, and what is taken is taken whole.
    std::string text = full + "\n";
    const std::size_t takers = kLffMaxTotalPoints / kLffMaxGlyphPoints + 2;
    for (std::size_t i = 0; i < takers; ++i) text += "[" + std::to_string(1000 + i) + "] x\nC0041\n\n";
    const LffFont font = LffFont::Parse(text, kTolerance);
    EXPECT_LE(font.TotalPoints(), kLffMaxTotalPoints);
    EXPECT_GE(font.UnresolvedReferences(), 2u);
    std::size_t points = 0;
    for (const char32_t code : font.CodePoints()) {
        std::size_t glyphPoints = 0;
        for (const LffStroke& stroke : *font.Glyph(code)) glyphPoints += stroke.size();
        EXPECT_TRUE(glyphPoints == 0 || glyphPoints == kLffMaxGlyphPoints) << std::hex << code;
        points += glyphPoints;
    }
    EXPECT_EQ(points, font.TotalPoints());
}

TEST(LffFont, RefusesABadToleranceAndAnOversizedText) {
    for (const double tolerance : {0.0, -1.0, double(NAN), double(INFINITY)}) {
        EXPECT_THROW(LffFont::Parse("[0041] A\n0,0;1,1A1\n", tolerance), std::invalid_argument) << tolerance;
    }
    EXPECT_THROW(LffFont::Parse(std::string(kLffMaxTextBytes + 1, '\n'), kTolerance), std::length_error);
}

// The line fonts of Debian's librecad-data, where they are installed; with
// CI=true a missing one fails the test.
std::string ReadInstalledFont(const std::string& name, bool& present) {
    const std::string path = "/usr/share/librecad/fonts/" + name;
    std::ifstream in(path, std::ios::binary);
    present = static_cast<bool>(in);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

bool InCi() {
    const char* ci = std::getenv("CI");
    return ci != nullptr && std::string(ci) == "true";
}

struct Box {
    double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
};

Box BoxOf(const Strokes& strokes) {
    Box box;
    for (const LffStroke& stroke : strokes) {
        for (const LffPoint& p : stroke) {
            box.x0 = std::min(box.x0, p.x);
            box.y0 = std::min(box.y0, p.y);
            box.x1 = std::max(box.x1, p.x);
            box.y1 = std::max(box.y1, p.y);
        }
    }
    return box;
}

void ExpectBox(const LffFont& font, char32_t code, Box expected) {
    SCOPED_TRACE(testing::Message() << "U+" << std::hex << static_cast<unsigned>(code));
    const Strokes* strokes = font.Glyph(code);
    ASSERT_NE(strokes, nullptr);
    const Box box = BoxOf(*strokes);
    EXPECT_DOUBLE_EQ(box.x0, expected.x0);
    EXPECT_DOUBLE_EQ(box.y0, expected.y0);
    EXPECT_DOUBLE_EQ(box.x1, expected.x1);
    EXPECT_DOUBLE_EQ(box.y1, expected.y1);
}

TEST(LffFont, InstalledJapaneseLineFont) {
    bool present = false;
    const std::string text = ReadInstalledFont("kst32b.lff", present);
    if (!present) {
        if (InCi()) FAIL() << "kst32b.lff missing (Debian: librecad-data)";
        GTEST_SKIP() << "kst32b.lff not installed (Debian: librecad-data)";
    }
    const LffFont font = LffFont::Parse(text, kTolerance);
    EXPECT_EQ(font.Name(), "KST32B");
    EXPECT_EQ(font.LetterSpacing(), 3.0);
    EXPECT_EQ(font.WordSpacing(), 6.75);
    EXPECT_EQ(font.LineSpacingFactor(), 1.0);
    // 6727 glyph headers, five of them second definitions (¢ £ ¶ × ÷).
    EXPECT_EQ(font.GlyphCount(), 6722u);
    EXPECT_EQ(font.DuplicateGlyphs(), 5u);
    EXPECT_EQ(font.MalformedLines(), 0u);
    EXPECT_EQ(font.UnresolvedReferences(), 0u);
    EXPECT_EQ(GlyphText(font, U'一'), "[ 0,5 8.44,5 ]");
    EXPECT_EQ(font.Glyph(U' ')->size(), 0u);
    ExpectBox(font, U'国', {0.31, 0.62, 8.44, 9.06});
    ExpectBox(font, U'東', {0, 0.62, 8.75, 9.38});
    ExpectBox(font, U'。', {1.56, 0.31, 4.06, 2.81});
    EXPECT_EQ(font.Glyph(U'\U0001F600'), nullptr);
}

TEST(LffFont, InstalledLatinLineFont) {
    bool present = false;
    const std::string text = ReadInstalledFont("iso3098.lff", present);
    if (!present) {
        if (InCi()) FAIL() << "iso3098.lff missing (Debian: librecad-data)";
        GTEST_SKIP() << "iso3098.lff not installed (Debian: librecad-data)";
    }
    const LffFont font = LffFont::Parse(text, kTolerance);
    EXPECT_EQ(font.Name(), "ISO3098");
    EXPECT_EQ(font.LetterSpacing(), 0.0);
    EXPECT_EQ(font.GlyphCount(), 319u);
    EXPECT_EQ(font.MalformedLines(), 0u);
    EXPECT_EQ(GlyphText(font, U'A'), "[ 2.19,1.25 5.31,10 ] [ 5.31,10 8.12,1.25 ] [ 3.12,3.75 7.19,3.75 ]");
    ExpectBox(font, U'g', {3.12, -1.25, 7.19, 7.19});  // below the base line
    EXPECT_EQ(font.Glyph(U'一'), nullptr);
}

}  // namespace
}  // namespace font
