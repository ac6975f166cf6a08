// Properties over many random cases: a number written in the 17-character
// form reads back as the number rounded to 11 significant digits, and every
// glyph the font writer stores reads back point for point.
#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "font/glyph_source.h"
#include "font/font_writer.h"
#include "font/stroke_font.h"
#include "tests/exact_decimal.h"
#include "tests/outline_recorder.h"
#include "tests/test_support.h"
#include "util/number.h"
#include "util/real_text.h"

namespace {

// ---------------------------------------------------------------------------
// Numbers.

using testing_support::Rounded;
using testing_support::RoundToElevenDigits;
using testing_support::TextOf;

// The double nearest to the rounded decimal, with its sign.
double ValueOf(double x, const Rounded& r) {
    std::setlocale(LC_NUMERIC, "C");
    const std::string spelled = r.digits + "e" + std::to_string(r.exponent - 10);
    const double v = std::strtod(spelled.c_str(), nullptr);
    return x < 0 ? -v : v;
}

// Checks one x of the real type's range; false on a mismatch.
bool ReadsBackRounded(double x) {
    const std::string text = util::RealText(x);
    const double back = util::TextToReal(text);
    if (std::fabs(x) < util::kRealMin) {
        EXPECT_EQ(back, 0.0) << text;
        EXPECT_EQ(text, " 0.0000000000E+00");
        return back == 0.0 && text == " 0.0000000000E+00";
    }
    const Rounded r = RoundToElevenDigits(x);
    const double expected = ValueOf(x, r);
    EXPECT_EQ(text, TextOf(x, r)) << std::hexfloat << x;
    EXPECT_EQ(back, expected) << std::hexfloat << x << " written as " << text;
    return text == TextOf(x, r) && back == expected;
}

TEST(RealTextRoundTrip, HandWorkedRounding) {
    // The rounding itself, checked by hand first.
    struct Case {
        double x;
        const char* digits;
        int exponent;
    } const cases[] = {
        {12.5, "12500000000", 1},
        {100000000005.0, "10000000001", 11},   // a tie, rounded up
        {100000000004.0, "10000000000", 11},
        {999999999995.0, "10000000000", 12},   // the carry reaches the first digit
        {0.1, "10000000000", -1},               // 0.1000000000000000055...
        {1.0 / 3.0, "33333333333", -1},
        {2.0 / 3.0, "66666666667", -1},
        {-7.0, "70000000000", 0},
        {0x1p127, "17014118346", 38},
        {0x1p-128, "29387358771", -39},
    };
    for (const Case& c : cases) {
        const Rounded r = RoundToElevenDigits(c.x);
        EXPECT_EQ(r.digits, c.digits) << c.x;
        EXPECT_EQ(r.exponent, c.exponent) << c.x;
    }
}

TEST(RealTextRoundTrip, EdgesOfTheRange) {
    const double cases[] = {
        util::kRealMax, -util::kRealMax, std::nextafter(util::kRealMax, 0.0),
        util::kRealMin, -util::kRealMin, std::nextafter(util::kRealMin, 1.0),
        std::nextafter(util::kRealMin, 0.0),  // just below: zero
        1e-39, 0.0, -0.0, 1e-38, 1e38, -1e38,
        100000000005.0, -999999999995.0, 12.5, 1.0, -1.0,
    };
    for (double x : cases) ReadsBackRounded(x);
}

TEST(RealTextRoundTrip, RandomDoublesAcrossTheRange) {
    std::mt19937_64 random(0x5EED11);
    std::uniform_real_distribution<double> decade(-38.0, 38.0);
    std::uniform_int_distribution<std::uint64_t> lowBits(0, 0xFFFF);
    int failures = 0;
    for (int i = 0; i < 20000 && failures < 10; ++i) {
        // Log-uniform over 1e-38 to 1e38, both signs, with the low bits of the
        // mantissa stirred so that they are not those of pow's results.
        double x = std::pow(10.0, decade(random));
        std::uint64_t bits;
        std::memcpy(&bits, &x, sizeof bits);
        bits ^= lowBits(random);
        std::memcpy(&x, &bits, sizeof x);
        if (random() & 1) x = -x;
        if (!ReadsBackRounded(x)) ++failures;
    }
    EXPECT_EQ(failures, 0);
}

// ---------------------------------------------------------------------------
// Fonts.

using font::Contour;
using font::GlyphCode;
using font::GlyphOutline;
using font::GridPoint;

using testing_support::OutlineRecorder;

// Every code that one of the two glyph indexes covers.
std::vector<GlyphCode> CoveredCodes() {
    std::vector<GlyphCode> codes;
    for (int row = 1; row <= 94; ++row) {
        for (int cell = 1; cell <= 94; ++cell) {
            if (row == 47 && cell > 51) continue;
            codes.push_back(static_cast<GlyphCode>(row << 8 | cell));
        }
    }
    return codes;
}

// Random contours with runs of repeated points, and the outline the reader
// must hand out: each run as one point.
struct StoredGlyph {
    GlyphOutline stored;
    GlyphOutline expected;
};

StoredGlyph RandomGlyph(std::mt19937& random) {
    std::uniform_int_distribution<int> contours(0, 6);
    std::uniform_int_distribution<int> length(1, 30);
    std::uniform_int_distribution<int> xs(0, 1022);
    std::uniform_int_distribution<int> ys(0, 1023);
    std::uniform_int_distribution<int> percent(0, 99);
    std::uniform_int_distribution<int> runLength(1, 4);
    StoredGlyph g;
    for (int c = contours(random); c > 0; --c) {
        Contour stored;
        Contour expected;
        for (int n = length(random); n > 0; --n) {
            GridPoint p{xs(random), ys(random)};
            const int roll = percent(random);
            if (roll < 10) {
                p = {percent(random) < 50 ? 0 : 1022, percent(random) < 50 ? 0 : 1023};  // grid corners
            } else if (roll < 20 && !expected.empty()) {
                p = expected.front();  // back to the first point: not a repeat in a row
            }
            if (expected.empty() || expected.back() != p) expected.push_back(p);
            const int copies = percent(random) < 35 ? 1 + runLength(random) : 1;
            for (int k = 0; k < copies; ++k) stored.push_back(p);
        }
        // A contour that starts on the last point of the one before is read in
        // full: the end marker between them is the point handed out last.
        if (!g.stored.empty() && percent(random) < 25) {
            const GridPoint last = g.stored.back().back();
            stored.insert(stored.begin(), last);
            if (expected.front() != last) expected.insert(expected.begin(), last);
        }
        g.stored.push_back(stored);
        g.expected.push_back(expected);
    }
    return g;
}

TEST(FontRoundTrip, EveryStoredGlyphReadsBackPointForPoint) {
    std::mt19937 random(20240611);
    std::vector<GlyphCode> covered = CoveredCodes();
    std::shuffle(covered.begin(), covered.end(), random);
    // 600 glyphs spread over both files, the first and last codes of each.
    std::vector<GlyphCode> present(covered.begin(), covered.begin() + 600);
    for (GlyphCode edge : {0x0101, 0x2F33, 0x3001, 0x5E5E}) {
        if (std::find(present.begin(), present.end(), edge) == present.end()) present.push_back(edge);
    }
    std::map<GlyphCode, StoredGlyph> glyphs;
    for (GlyphCode code : present) glyphs[code] = RandomGlyph(random);
    glyphs[0x0102] = {{{{7, 7}, {7, 7}, {7, 7}}}, {{{7, 7}}}};  // a contour of one point stored thrice
    present.push_back(0x0102);

    testing_support::TempDir dir;
    const std::string base = dir / "RANDOM";
    font::StrokeFontWriter writer;
    for (const auto& [code, g] : glyphs) writer.SetGlyph(code, g.stored);
    ASSERT_TRUE(writer.Write(base));

    unsigned char buffer[1024];
    font::StrokeFont reader;
    reader.SetFont(base, buffer, sizeof buffer);
    // Every glyph twice, in a random order that goes back and forth between
    // the files; with codes that are absent in between.
    std::vector<GlyphCode> order = present;
    order.insert(order.end(), present.begin(), present.end());
    order.insert(order.end(), covered.end() - 200, covered.end());
    std::shuffle(order.begin(), order.end(), random);
    int mismatches = 0;
    for (GlyphCode code : order) {
        const auto found = glyphs.find(code);
        if (found == glyphs.end()) {
            EXPECT_EQ(reader.SelectGlyph(code), font::StrokeFont::kAbsentGlyph) << std::hex << code;
            continue;
        }
        const GlyphOutline& expected = found->second.expected;
        ASSERT_NE(reader.SelectGlyph(code), font::StrokeFont::kAbsentGlyph) << std::hex << code;
        // Point by point: the contours' points, each contour's end marker and
        // the glyph's final one, as stored.
        std::vector<GridPoint> wanted;
        for (const Contour& contour : expected) {
            wanted.insert(wanted.end(), contour.begin(), contour.end());
            wanted.push_back({1023, 0});
        }
        wanted.push_back({1023, 0});
        std::vector<GridPoint> read;
        for (std::size_t k = 0; k < wanted.size(); ++k) {
            std::int16_t x = 0;
            std::int16_t y = 0;
            reader.ReadPoint(x, y);
            read.push_back({x, y});
        }
        if (read != wanted) ++mismatches;
        EXPECT_EQ(read, wanted) << "code " << std::hex << code;
        if (mismatches > 5) break;
    }
    reader.CloseFont();

    // The same through the glyph walk, on a reader of its own.
    font::StrokeFont walker;
    walker.SetFont(base, buffer, sizeof buffer);
    for (GlyphCode code : present) {
        OutlineRecorder sink;
        ASSERT_TRUE(walker.WalkGlyph(code, sink)) << std::hex << code;
        const GlyphOutline& expected = glyphs.at(code).expected;
        EXPECT_EQ(sink.outline, expected) << "code " << std::hex << code;
        EXPECT_EQ(sink.contourEnds, static_cast<int>(expected.size()));
        EXPECT_EQ(sink.glyphEnds, 1);
    }
    walker.CloseFont();
}

}  // namespace

namespace font {
// How the assertions on points print them.
static void PrintTo(const GridPoint& p, std::ostream* os) { *os << "(" << p.x << ", " << p.y << ")"; }
}  // namespace font
