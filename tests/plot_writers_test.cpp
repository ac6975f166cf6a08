// The machine writers on a tiny drawing: the whole G-code (mill and laser),
// HPGL and SVG text, the runs they make of paths that continue one another,
// and the numbers they write.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "layout/text_options.h"
#include "util/text_file.h"
#include "writers/gcode.h"
#include "writers/hpgl.h"
#include "writers/number_text.h"
#include "writers/plot.h"
#include "writers/plot_svg.h"

namespace {

using writers::GlyphPaths;

struct Kept : util::ByteSink {
    // The buffer may hand over the text in several pieces, so each is appended to what came
    // before.
    void Take(const char* data, std::size_t size) override { bytes.append(data, size); }
    std::string bytes;
};

// Two glyphs: a closed triangle and a stroke, then a stroke that goes on
// from where the first one ends (no lift) and one that does not.
std::vector<GlyphPaths> TinyDrawing() {
    GlyphPaths first;
    // A closed contour lists its corners once; the way back to the first point is left to the
    // writers. The closed flags run parallel to the contours, one for each.
    first.contours = {{{0, 0}, {1, 0}, {0, 1}}, {{2, 0}, {2, 1}}};
    first.closed = {true, false};
    GlyphPaths second;
    // The first path starts at (2, 1), exactly where the stroke before it ended. The second has y
    // values that round to zero from both sides, so a stray "-0.000" would show in the text.
    second.contours = {{{2, 1}, {3, 1}}, {{4, 0.0004}, {1.2345, -0.0004}}};
    second.closed = {false, false};
    return {first, second};
}

// The writer's whole file of the drawing.
template <typename Make>
std::string Written(const std::vector<GlyphPaths>& drawing, Make make) {
    // Declared outside the block so that it outlives the buffer that writes into it.
    Kept kept;
    {
        util::OutputBuffer out;
        out.AttachSink(kept);
        auto writer = make(out);
        // The calls must come in this order: Begin writes the head, each Glyph adds paths, End
        // closes the last run. The flush follows End, since text still in the buffer has not
        // reached the sink.
        writer.Begin();
        for (const GlyphPaths& glyph : drawing) writer.Glyph(glyph);
        writer.End();
        out.Flush();
    }
    return kept.bytes;
}

std::string Gcode(const writers::GcodeSettings& settings) {
    return Written(TinyDrawing(), [&](util::OutputBuffer& out) { return writers::GcodeWriter(settings, out); });
}

TEST(GcodeWriter, MillLiftsTravelsAtSafeHeightPlungesAndCuts) {
    writers::GcodeSettings s;
    s.spindle = 12000;
    // A closing parenthesis would end a G-code comment early, so parentheses inside the text
    // become square brackets.
    s.comments = {"mojiplot: a(b)", "font F"};
    // The feed is modal: the plunge sets F200, so the first cut after each plunge names F600 again
    // and later ones leave it out. The triangle gets an explicit cut back to its start. The second
    // glyph goes on from X2 Y1 without a lift and without repeating the point.
    EXPECT_EQ(Gcode(s),
              "(mojiplot: a[b])\n"
              "(font F)\n"
              "(mill: safe Z 5 mm, depth -0.2 mm, plunge 200 mm/min, feed 600 mm/min, spindle 12000 rpm)\n"
              "G21 G90 G17\n"
              "G0 Z5.000\n"
              "M3 S12000\n"
              "G0 X0.000 Y0.000\n"
              "G1 Z-0.200 F200\n"
              "G1 X1.000 Y0.000 F600\n"
              "G1 X0.000 Y1.000\n"
              "G1 X0.000 Y0.000\n"
              "G0 Z5.000\n"
              "G0 X2.000 Y0.000\n"
              "G1 Z-0.200 F200\n"
              "G1 X2.000 Y1.000 F600\n"
              "G1 X3.000 Y1.000\n"
              "G0 Z5.000\n"
              "G0 X4.000 Y0.000\n"
              "G1 Z-0.200 F200\n"
              "G1 X1.234 Y0.000 F600\n"
              "G0 Z5.000\n"
              "M5\n"
              "M2\n");
}

TEST(GcodeWriter, LaserIsOffForEveryTravelAndHasNoZ) {
    writers::GcodeSettings s;
    s.machine = writers::Machine::kLaser;
    s.power = 300;
    s.feed = 1500.5;
    // There is no plunge to change the feed, so F1500.5 stands only on the first cut of the file.
    // The beam goes on after the travel to a path's start and off before the next travel,
    // including once before the first.
    EXPECT_EQ(Gcode(s),
              "(laser: power S300 M4, feed 1500.5 mm/min)\n"
              "G21 G90 G17\n"
              "M5\n"
              "G0 X0.000 Y0.000\n"
              "M4 S300\n"
              "G1 X1.000 Y0.000 F1500.5\n"
              "G1 X0.000 Y1.000\n"
              "G1 X0.000 Y0.000\n"
              "M5\n"
              "G0 X2.000 Y0.000\n"
              "M4 S300\n"
              "G1 X2.000 Y1.000\n"
              "G1 X3.000 Y1.000\n"
              "M5\n"
              "G0 X4.000 Y0.000\n"
              "M4 S300\n"
              "G1 X1.234 Y0.000\n"
              "M5\n"
              "M2\n");
    // The flag swaps M4 for M3 both in the heading and at each start of a path; the search for
    // "M4" below proves that none is left.
    s.constantPower = true;
    const std::string constant = Gcode(s);
    EXPECT_NE(constant.find("(laser: power S300 M3,"), std::string::npos) << constant;
    EXPECT_NE(constant.find("M5\nG0 X2.000 Y0.000\nM3 S300\n"), std::string::npos) << constant;
    EXPECT_EQ(constant.find("M4"), std::string::npos) << constant;
}

TEST(GcodeWriter, EmptyDrawingStillEndsTheFile) {
    writers::GcodeSettings s;
    const std::string text =
        Written({}, [&](util::OutputBuffer& out) { return writers::GcodeWriter(s, out); });
    // With no spindle speed set, the heading does not mention one and neither M3 nor M5 is
    // written. The tool still rises to the safe height before the end.
    EXPECT_EQ(text, "(mill: safe Z 5 mm, depth -0.2 mm, plunge 200 mm/min, feed 600 mm/min)\n"
                    "G21 G90 G17\nG0 Z5.000\nM2\n");
}

// One millimetre is 40 units. So -0.0125 becomes -0.5 and goes to -1, 0.0125 becomes 0.5 and goes
// to 1, 0.01 becomes 0.4 and goes to 0, and -0.012 becomes -0.48 and goes to 0 without a sign. The
// closed path ends with its first point, -40,-1.
TEST(HpglWriter, RoundsToPlotterUnitsEitherSideOfZero) {
    GlyphPaths glyph;
    // 0.0125 mm is half a unit: halves go away from zero.
    glyph.contours = {{{-1, -0.0125}, {0.0125, 0.01}, {-0.012, 2.5}}, {{5, 5}}, {{5, 5}}};
    glyph.closed = {true, false, false};
    const std::string text = Written({glyph}, [](util::OutputBuffer& out) { return writers::HpglWriter(out); });
    // The dot, a path of one point, lowers the pen once; the second dot at
    // the same point goes on from it.
    EXPECT_EQ(text, "IN;SP1;\nPU-40,-1;\nPD1,0,0,100,-40,-1;\nPU200,200;\nPD;\nPU;SP0;\n");
}

TEST(HpglWriter, LongPathsSplitIntoSeveralPenDownInstructions) {
    GlyphPaths glyph;
    glyph.contours.emplace_back();
    // Steps of 0.025 mm are one unit each, so the 18 points get the x values 0 to 17. The first is
    // reached with the pen up, the next 16 fill one PD instruction, and the last needs a second.
    for (int i = 0; i <= 17; ++i) glyph.contours[0].push_back({i * 0.025, 0});
    glyph.closed = {false};
    const std::string text = Written({glyph}, [](util::OutputBuffer& out) { return writers::HpglWriter(out); });
    EXPECT_EQ(text,
              "IN;SP1;\nPU0,0;\nPD1,0,2,0,3,0,4,0,5,0,6,0,7,0,8,0,9,0,10,0,11,0,12,0,13,0,14,0,15,0,16,0;\n"
              "PD17,0;\nPU;SP0;\n");
}

TEST(HpglWriter, RefusesPointsBeyondThePlottersRange) {
    // 26843545.575 mm times 40 is 1073741823 units, the last value accepted; 26843545.6 mm is one
    // unit more and throws.
    EXPECT_EQ(writers::HpglUnits(26843545.575), writers::kHpglMaxUnits);
    EXPECT_EQ(writers::HpglUnits(-26843545.575), -writers::kHpglMaxUnits);
    EXPECT_THROW(writers::HpglUnits(26843545.6), layout::UsageError);
    // This value fits no 64-bit integer, so the range has to be checked before the number is
    // converted.
    EXPECT_THROW(writers::HpglUnits(-1e30), layout::UsageError);
}

std::string Svg(const writers::PlotSvgSettings& settings) {
    writers::Box box;
    // The writer needs the box of the whole drawing up front, because the size and viewBox stand
    // in the head of the file, before the first path.
    for (const GlyphPaths& glyph : TinyDrawing()) {
        for (const auto& path : glyph.contours) {
            for (layout::Point p : path) box.Add(p);
        }
    }
    return Written(TinyDrawing(),
                   [&](util::OutputBuffer& out) { return writers::PlotSvgWriter(box, settings, out); });
}

TEST(PlotSvgWriter, SizeInMmViewBoxAndYTurnedOver) {
    // Half the 0.1 stroke width is added on each side: x from 0 to 4 becomes -0.050 with a width
    // of 4.100. As y is negated, the top edge is -(1 + 0.05) = -1.050. Each glyph has its own path
    // element, so the second starts with a move even though it continues the first.
    EXPECT_EQ(Svg({}),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
              "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"4.100mm\" height=\"1.100mm\" "
              "viewBox=\"-0.050 -1.050 4.100 1.100\">\n"
              "<g fill=\"none\" stroke=\"black\" stroke-width=\"0.1\" stroke-linejoin=\"round\" "
              "stroke-linecap=\"round\">\n"
              "<path d=\"M0.000 0.000 L1.000 0.000 L0.000 -1.000 Z M2.000 0.000 L2.000 -1.000\"/>\n"
              "<path d=\"M2.000 -1.000 L3.000 -1.000 M4.000 0.000 L1.234 0.000\"/>\n"
              "</g>\n</svg>\n");
}

TEST(PlotSvgWriter, FillFillsClosedPathsByTheEvenOddRuleAndStrokesOpenOnes) {
    writers::PlotSvgSettings s;
    s.fill = true;
    const std::string text = Svg(s);
    // The first glyph is split into a filled element for its triangle and a plain one for its
    // stroke, which takes its line style from the surrounding group. The second glyph has no
    // closed path and so gets no filled element.
    EXPECT_NE(text.find("<path fill=\"black\" fill-rule=\"evenodd\" stroke=\"none\" "
                        "d=\"M0.000 0.000 L1.000 0.000 L0.000 -1.000 Z\"/>\n"
                        "<path d=\"M2.000 0.000 L2.000 -1.000\"/>\n"
                        "<path d=\"M2.000 -1.000 L3.000 -1.000 M4.000 0.000 L1.234 0.000\"/>\n</g>"),
              std::string::npos)
        << text;
}

// The binary value decides, not its decimal spelling: only an exact tie such as -12.5 goes to the
// even neighbour. The sign goes when the rounded digits are all zero. Trimming drops trailing
// zeros after the point and then the point itself, but not the zeros of 600.
TEST(FixedText, RoundsCorrectlyAndDropsTheSignOfZero) {
    struct Case {
        double x;
        int decimals;
        bool trim;
        const char* text;
    } cases[] = {
        {1.2345, 3, false, "1.234"},  // 1.23449999...: no tie
        {1.2355, 3, false, "1.236"},  // 1.23550000...01
        {0.0005, 3, false, "0.001"},  // just above the tie
        {-0.0004, 3, false, "0.000"},
        {-0.0, 3, false, "0.000"},
        {-0.0006, 3, false, "-0.001"},
        {-12.5, 0, false, "-12"},  // a tie, to even
        {600, 3, true, "600"},
        {0.25, 3, true, "0.25"},
        {-0.0001, 3, true, "0"},
        {1e20, 3, false, "100000000000000000000.000"},
    };
    for (const Case& c : cases) {
        char text[writers::kFixedTextSize];
        // The returned length bounds the string, so the test does not count on a terminating null.
        EXPECT_EQ(std::string(text, writers::FixedText(c.x, c.decimals, text, c.trim)), c.text) << c.x;
    }
}

TEST(FixedText, AgreesWithCorrectRoundingAcrossMagnitudes) {
    // Numbers near ties of every size, and at random, against the correctly
    // rounded fixed form of the standard library.
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> mantissa(-1, 1);
    for (int i = 0; i < 200000; ++i) {
        const int decimals = i % 10;
        // Every third number lies one representable step beside a tie at three decimals. For i = 3
        // it is (1 + 0.5) / 1000 = 0.0015, moved up because i is odd; even i move down. The others
        // are random with powers of ten from -6 to 12.
        const double x = i % 3 == 0 ? std::nextafter((i / 3 % 20000 + 0.5) / 1000, i % 2 ? 1e9 : -1e9)
                                    : mantissa(random) * std::pow(10.0, i % 19 - 6);
        char text[writers::kFixedTextSize];
        char expected[writers::kFixedTextSize];
        const std::size_t size = writers::FixedText(x, decimals, text);
        // std::to_chars writes no terminating null, so the end pointer gives the length.
        char* end = std::to_chars(expected, expected + sizeof expected, x, std::chars_format::fixed, decimals).ptr;
        std::string want(expected, static_cast<std::size_t>(end - expected));
        // The library keeps the minus sign of a number that rounds to zero, as in "-0.000", while
        // FixedText drops it. The sign is removed only where no digit other than 0 is left.
        if (want[0] == '-' && want.find_first_of("123456789") == std::string::npos) want.erase(0, 1);
        // An assertion that ends the test, so one mistake does not fill the log with up to 200000
        // failures.
        ASSERT_EQ(std::string(text, size), want) << x << " to " << decimals;
    }
}

// Only the text after the last dot of the last path component counts: "a.b.tap" is known, while
// "svg" has no extension and "x.svg/a" has its dot in the directory. The whole extension must
// match, so "a.svgz" is refused.
TEST(FormatOfFileName, ByExtensionInAnyCase) {
    using writers::PlotFormat;
    const struct {
        const char* name;
        bool known;
        PlotFormat format;
    } cases[] = {
        {"a.gcode", true, PlotFormat::kGcode}, {"dir/a.NC", true, PlotFormat::kGcode},
        {"a.ngc", true, PlotFormat::kGcode},   {"a.b.tap", true, PlotFormat::kGcode},
        {"a.plt", true, PlotFormat::kHpgl},    {"a.HPGL", true, PlotFormat::kHpgl},
        {"a.hpg", true, PlotFormat::kHpgl},    {"a.svg", true, PlotFormat::kSvg},
        {"a.dxf", false, PlotFormat::kGcode},  {"svg", false, PlotFormat::kGcode},
        {"x.svg/a", false, PlotFormat::kGcode}, {"a.svgz", false, PlotFormat::kGcode},
    };
    for (const auto& c : cases) {
        PlotFormat format = PlotFormat::kGcode;
        EXPECT_EQ(writers::FormatOfFileName(c.name, format), c.known) << c.name;
        // For unknown names only the return value is tested; the format in those rows merely fills
        // the field.
        if (c.known) {
            EXPECT_EQ(format, c.format) << c.name;
        }
    }
}

}  // namespace
