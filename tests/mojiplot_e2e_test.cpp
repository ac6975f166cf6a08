// The built mojiplot, run in a temporary directory with a small fixture
// font: its cut segments against mojidxf's polylines of the same text, in
// either order, the machines' moves, the format by the output's name, its
// errors, and its output files.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/dxf_groups.h"
#include "tests/fixtures.h"
#include "tests/output_targets.h"
#include "tests/test_support.h"

using namespace fixtures;

namespace {

// The two fullwidth letters are the codes 0x0321 and 0x0322, the ones PlotFont gives glyphs, so
// every character of this text has something to draw.
const std::string kUtf8AB = "\xef\xbc\xa1\xef\xbc\xa2";  // ＡＢ in UTF-8

// Ａ a square with a square hole, Ｂ two triangles side by side and a dot.
font::StrokeFontWriter PlotFont() {
    font::StrokeFontWriter w;
    // The height runs from 0 to 1023 over the cell, and 682 is exactly two thirds of 1023, so at a
    // width of 15 mm this square comes out 10 mm wide, as the SVG test expects. The outer square
    // and the hole run the same way round.
    w.SetGlyph(0x0321, {{{0, 0}, {682, 0}, {682, 1023}, {0, 1023}}, {{200, 300}, {500, 300}, {500, 700}, {200, 700}}});
    // The right-hand triangle comes before the left-hand one, so cutting in the font's order
    // differs from an order that shortens the travel. The last contour is a single point: it has
    // no length and must not turn up as a segment in any format.
    w.SetGlyph(0x0322, {{{400, 0}, {600, 0}, {500, 500}}, {{0, 0}, {200, 0}, {100, 500}}, {{300, 900}}});
    return w;
}

// One straight line in mm, from its start to its end as drawn or cut. ExpectSameSegments accepts
// it in either direction.
struct Segment {
    double x1, y1, x2, y2;
};

// The segments of mojidxf's polylines, a closed one's closing segment too;
// those without length left out.
std::vector<Segment> DxfSegments(const std::string& dxf) {
    std::vector<Segment> all;
    for (const dxf_groups::Polyline& p : dxf_groups::Polylines(dxf_groups::Parse(dxf))) {
        const std::size_t n = p.vertices.size();
        // Flag bit 1 marks a closed polyline, which has as many segments as vertices: with four
        // vertices, i = 3 joins vertex 3 to vertex (3 + 1) % 4 = 0. An open one with four vertices
        // has three. With no vertices n - 1 wraps round to a huge number, and the n > 1 test in
        // the loop keeps that from being used.
        const std::size_t count = (p.flags & 1) != 0 ? n : n - 1;
        for (std::size_t i = 0; i < count && n > 1; ++i) {
            const auto& a = p.vertices[i];
            const auto& b = p.vertices[(i + 1) % n];
            const Segment s{std::atof(a.first.c_str()), std::atof(a.second.c_str()), std::atof(b.first.c_str()),
                            std::atof(b.second.c_str())};
            // Exact comparison is enough, since equal texts parse to equal numbers. The G-code and
            // HPGL readers drop moves without length too, so the lists stay comparable.
            if (s.x1 != s.x2 || s.y1 != s.y2) all.push_back(s);
        }
    }
    return all;
}

// A G-code word's number ("X1.250" in "G1 X1.250 Y2.000"), or fallback.
double Word(const std::string& line, char letter, double fallback) {
    // The blank before the letter is part of the search, so at + 2 skips blank and letter: in "G1
    // X1.250 Y2.000" the Y word is found at 9 and its number read from 11. Callers pass the
    // current coordinate as fallback, because a word left out means that axis stays where it is.
    const std::size_t at = line.find(std::string(" ") + letter);
    return at == std::string::npos ? fallback : std::atof(line.c_str() + at + 2);
}

// The cut moves of G-code: for a mill, G1 moves in XY at the depth, every
// G0 at the safe height; for a laser, G1 moves between M4/M3 and M5, every
// G0 with the laser off. Checks that, and that the file begins in mm and
// ends at the safe height or with the laser off, with M2.
std::vector<Segment> GcodeSegments(const std::string& gcode, bool laser) {
    std::vector<Segment> all;
    // The height starts at 0, not at the safe height, so a mill's first G0 must itself carry Z5 or
    // the check below fails.
    double x = 0, y = 0, z = 0;
    bool on = false;  // the laser
    bool units = false;
    std::size_t pos = 0;
    std::string last;
    while (pos < gcode.size()) {
        const std::size_t end = gcode.find('\n', pos);
        if (end == std::string::npos) {
            // ADD_FAILURE and EXPECT are used here because the function returns a value, and
            // gtest's ASSERT macros need a void function.
            ADD_FAILURE() << "a line without its end";
            break;
        }
        const std::string line = gcode.substr(pos, end - pos);
        pos = end + 1;
        // Set before comments and empty lines are skipped, so even a comment after M2 fails the
        // check on the last line.
        last = line;
        if (line.empty() || line[0] == '(') continue;
        if (line == "G21 G90 G17") {
            units = true;
        } else if (line.rfind("M4 S", 0) == 0 || line.rfind("M3 S", 0) == 0) {
            // For a mill these lines are accepted but leave the flag alone; otherwise the final
            // check for a laser left on would apply to it.
            on = laser ? true : on;
        } else if (line == "M5") {
            on = false;
        } else if (line.rfind("G0", 0) == 0) {
            EXPECT_TRUE(units) << "a move before G21 G90 G17";
            // The height is taken over before it is checked, so the G0 that lifts the tool out of
            // a cut passes, while a sideways G0 without a lift is caught at the old depth.
            z = Word(line, 'Z', z);
            if (laser) {
                EXPECT_FALSE(on) << "a rapid move with the laser on: " << line;
                EXPECT_EQ(line.find('Z'), std::string::npos) << line;
            } else {
                // The runs give no --safe-z, so this is the program's default height, as -0.2
                // below is its default depth.
                EXPECT_EQ(z, 5) << "a rapid move below the safe height: " << line;
            }
            x = Word(line, 'X', x);
            y = Word(line, 'Y', y);
        } else if (line.rfind("G1", 0) == 0) {
            const double nx = Word(line, 'X', x), ny = Word(line, 'Y', y), nz = Word(line, 'Z', z);
            if (laser) {
                EXPECT_TRUE(on) << "a cut move with the laser off: " << line;
            } else if (nz == z) {
                EXPECT_EQ(z, -0.2) << "a cut move off the depth: " << line;
            }
            // A laser's G0 lines must not hold a Z, so its height stays 0 and its G1 moves in XY
            // are recorded by the same condition.
            if (nz == z && (nx != x || ny != y)) all.push_back({x, y, nx, ny});
            x = nx;
            y = ny;
            z = nz;
        } else if (line != "M2") {
            // Only the instructions known here may occur. Any other one could move the tool
            // without this reader noticing, so it fails the test.
            ADD_FAILURE() << "an unknown line: " << line;
        }
    }
    EXPECT_EQ(last, "M2");
    EXPECT_FALSE(on) << "the laser left on";
    if (!laser) {
        EXPECT_EQ(z, 5) << "the end below the safe height";
    }
    return all;
}

// HPGL's pen-down segments, in mm.
std::vector<Segment> HpglSegments(const std::string& hpgl) {
    std::vector<Segment> all;
    EXPECT_EQ(hpgl.rfind("IN;SP1;\n", 0), 0u);
    EXPECT_GE(hpgl.size(), 8u);
    EXPECT_EQ(hpgl.substr(hpgl.size() - 8), "PU;SP0;\n");
    long x = 0, y = 0;
    std::size_t pos = 0;
    while (pos < hpgl.size()) {
        std::size_t end = hpgl.find(';', pos);
        if (end == std::string::npos) break;
        std::string instruction = hpgl.substr(pos, end - pos);
        pos = end + 1;
        // A line break after a semicolon lands at the front of the next instruction, and left
        // there it would make the first two characters something other than PU or PD.
        instruction.erase(std::remove(instruction.begin(), instruction.end(), '\n'), instruction.end());
        const std::string op = instruction.substr(0, 2);
        if (op != "PU" && op != "PD") continue;
        std::vector<long> numbers;
        // Reads the comma-separated list: strtol stops at the comma, which is stepped over, or at
        // the end of the text. A bare "PU" gives no numbers and so no move.
        for (const char* p = instruction.c_str() + 2; *p != '\0';) {
            char* next = nullptr;
            numbers.push_back(std::strtol(p, &next, 10));
            p = *next == ',' ? next + 1 : next;
        }
        EXPECT_EQ(numbers.size() % 2, 0u) << instruction;
        // One instruction may carry several points. Each pair updates the position, with the pen
        // up too, since the next PD starts from there; only pen-down pairs that move are recorded.
        for (std::size_t i = 0; i + 1 < numbers.size(); i += 2) {
            if (op == "PD" && (numbers[i] != x || numbers[i + 1] != y)) {
                // There are 40 plotter units to the mm, so 292 units are 7.3 mm.
                all.push_back({x / 40.0, y / 40.0, numbers[i] / 40.0, numbers[i + 1] / 40.0});
            }
            x = numbers[i];
            y = numbers[i + 1];
        }
    }
    return all;
}

// Every segment of got matches one of expected, either way round, each
// endpoint within tolerance, and none of expected is left over.
void ExpectSameSegments(std::vector<Segment> got, std::vector<Segment> expected, double tolerance) {
    // An empty drawing would match an empty cut and prove nothing.
    ASSERT_FALSE(expected.empty());
    const auto near = [&](double a, double b) { return std::fabs(a - b) <= tolerance; };
    for (const Segment& g : got) {
        const auto match = std::find_if(expected.begin(), expected.end(), [&](const Segment& e) {
            return (near(g.x1, e.x1) && near(g.y1, e.y1) && near(g.x2, e.x2) && near(g.y2, e.y2)) ||
                   (near(g.x1, e.x2) && near(g.y1, e.y2) && near(g.x2, e.x1) && near(g.y2, e.y1));
        });
        if (match == expected.end()) {
            ADD_FAILURE() << "a segment not in the drawing: " << g.x1 << "," << g.y1 << " " << g.x2 << "," << g.y2;
            return;
        }
        // A matched segment is used up, so a line cut twice fails unless the drawing holds it
        // twice as well.
        expected.erase(match);
    }
    // The message is only evaluated when the check fails, that is, when expected[0] exists.
    EXPECT_TRUE(expected.empty()) << expected.size() << " segments of the drawing not cut, the first from "
                                  << expected[0].x1 << "," << expected[0].y1;
}

// Gives each test its own directory with the programs in prog and the font in work. Programs run
// inside work, so the plain names in their arguments, such as fix or host.txt, lead there.
class MojiplotRun : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(::mkdir((dir_ / "prog").c_str(), 0755), 0);
        ASSERT_EQ(::mkdir((dir_ / "work").c_str(), 0755), 0);
        testing_support::CopyFile(MOJIPLOT_PATH, dir_ / "prog/mojiplot");
        testing_support::CopyFile(MOJIDXF_PATH, dir_ / "prog/mojidxf");
        ASSERT_TRUE(PlotFont().Write(Work("fix")));
    }

    std::string Work(const std::string& name) const { return dir_ / ("work/" + name); }

    RunResult Run(const std::string& program, const std::vector<std::string>& args) const {
        RunOptions options;
        options.cwd = dir_ / "work";
        // The locale is C although the texts are UTF-8, so the tests pass only if the programs
        // recognise UTF-8 without the locale's help.
        options.env = {"LC_ALL=C"};
        options.captureStderr = true;
        return testing_support::Run(dir_ / ("prog/" + program), args, options);
    }

    // The output file of a run that succeeds.
    std::string Plot(std::vector<std::string> args, const std::string& output) const {
        args.insert(args.end(), {"-o", output});
        const RunResult r = Run("mojiplot", args);
        EXPECT_EQ(r.status, 0) << r.errors;
        EXPECT_EQ(r.errors, "");
        // A missing file reads as empty text, which the callers' checks of the contents then
        // reject.
        return PathExists(Work(output)) ? ReadFile(Work(output)) : std::string();
    }

    TempDir dir_;
};

TEST_F(MojiplotRun, CutSegmentsAreMojidxfsInEitherOrder) {
    WriteFile(Work("host.txt"), CrLf(Join({kSelection, {"cn1", "ch 0 0 1 0 \"" + kA + kB, "cv 7 -8 -1 2 \"" + kB}})));
    // The width, slant and negative origin give coordinates that mostly need rounding, so the
    // tolerances below are really put to use.
    const std::vector<std::string> sizes = {"--width", "7.3", "--pitch", "12", "--angle", "30", "--origin", "-20,5"};
    const struct Case {
        const char* name;
        std::vector<std::string> text;
    } cases[] = {
        {"text", {kUtf8AB, "\xef\xbc\xa2\xef\xbc\xa1"}},
        {"vertical", {"--vertical", kUtf8AB}},
        {"exchange file", {"--exchange", "host.txt"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args = {"--font", "fix"};
        args.insert(args.end(), c.text.begin(), c.text.end());
        if (c.text[0] != "--exchange") args.insert(args.end(), sizes.begin(), sizes.end());
        const RunResult dxf = Run("mojidxf", args);
        ASSERT_EQ(dxf.status, 0) << dxf.errors;
        const std::vector<Segment> drawing = DxfSegments(dxf.output);

        std::vector<std::string> shortArgs = args, fontArgs = args;
        fontArgs.insert(fontArgs.end(), {"--order", "font"});
        const std::string mill = Plot(shortArgs, "short.nc");
        // Half of the last decimal, 0.001 mm, is the most that rounding may move a coordinate; the
        // 1e-9 covers binary fractions.
        ExpectSameSegments(GcodeSegments(mill, false), drawing, 0.0005 + 1e-9);
        const std::string millFont = Plot(fontArgs, "font.gcode");
        ExpectSameSegments(GcodeSegments(millFont, false), drawing, 0.0005 + 1e-9);
        // The comparison with the drawing ignores order, so without this check an --order without
        // effect would go unnoticed.
        EXPECT_NE(mill, millFont) << "the orders made the same file";

        std::vector<std::string> laser = shortArgs;
        laser.insert(laser.end(), {"--machine", "laser", "--power", "250", "--feed", "1200"});
        ExpectSameSegments(GcodeSegments(Plot(laser, "laser.ngc"), true), drawing, 0.0005 + 1e-9);

        // Rounding to whole plotter units of 0.025 mm moves a coordinate by up to 0.0125 mm.
        ExpectSameSegments(HpglSegments(Plot(fontArgs, "out.plt")), drawing, 0.0125 + 1e-9);
        ExpectSameSegments(HpglSegments(Plot(shortArgs, "out.hpgl")), drawing, 0.0125 + 1e-9);
    }
}

TEST_F(MojiplotRun, FormatByTheOutputsNameOrByFormat) {
    const struct {
        std::vector<std::string> args;
        const char* start;
    } cases[] = {
        {{"-o", "a.TAP"}, "(mojiplot: "},
        {{"-o", "a.hpg"}, "IN;SP1;"},
        {{"-o", "a.svg"}, "<?xml"},
        {{"--format", "svg", "-o", "a.nc"}, "<?xml"},
        {{"--format", "hpgl"}, "IN;SP1;"},
        {{"--format=gcode"}, "(mojiplot: "},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = {"--font", "fix", kUtf8AB};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const RunResult r = Run("mojiplot", args);
        ASSERT_EQ(r.status, 0) << r.errors;
        const std::size_t n = c.args.size();
        // The test on n comes first because "--format=gcode" alone makes n - 2 wrap round. Cases
        // without -o are read from standard output.
        const bool toFile = n >= 2 && c.args[n - 2] == "-o";
        const std::string text = toFile ? ReadFile(Work(c.args[n - 1])) : r.output;
        EXPECT_EQ(text.rfind(c.start, 0), 0u) << c.args[0] << ": " << text.substr(0, 40);
    }
}

TEST_F(MojiplotRun, SvgIsTheTextsSizeInMm) {
    // Ａ 10 mm wide (two thirds of the cell's 15, from 0): the picture is its
    // box and half a 0.1 mm stroke all round.
    const std::string svg = Plot({"--font", "fix", "--width", "15", "--origin", "3,4", "\xef\xbc\xa1"}, "a.svg");
    // Y points down in SVG, so the text's 4 to 19 mm become -19 to -4. Half a stroke, 0.05, moves
    // the corner from 3, -19 to 2.95, -19.05, and a whole one makes 10 by 15 into 10.1 by 15.1.
    EXPECT_NE(svg.find("width=\"10.100mm\" height=\"15.100mm\" viewBox=\"2.950 -19.050 10.100 15.100\""),
              std::string::npos)
        << svg;
    const std::string filled = Plot({"--font", "fix", "--fill", "\xef\xbc\xa1"}, "b.svg");
    // Both contours of the glyph run the same way round, so the nonzero rule would fill the hole;
    // evenodd keeps it open.
    EXPECT_NE(filled.find("fill-rule=\"evenodd\""), std::string::npos) << filled;
}

TEST_F(MojiplotRun, UsageErrorsWriteNothing) {
    WriteFile(Work("old.nc"), "old");
    const struct {
        std::vector<std::string> args;
        const char* error;
    } cases[] = {
        {{kUtf8AB}, "mojiplot: standard output needs --format gcode, hpgl or svg\n"},
        {{kUtf8AB, "-o", "a.dxf"}, "mojiplot: -o a.dxf: no format of its extension (.gcode .nc .ngc .tap, .plt .hpgl "
                                   ".hpg, .svg): give --format\n"},
        {{kUtf8AB, "--format", "ps"}, "mojiplot: --format: \"ps\" is none of gcode, hpgl, svg\n"},
        {{kUtf8AB, "--order", "long", "-o", "old.nc"}, "mojiplot: --order: \"long\" is neither short nor font\n"},
        {{kUtf8AB, "--fill", "-o", "old.nc"}, "mojiplot: --fill is for SVG only\n"},
        {{kUtf8AB, "--feed", "100", "-o", "a.svg"}, "mojiplot: --feed is for G-code only\n"},
        {{kUtf8AB, "--machine", "laser", "-o", "old.nc"}, "mojiplot: --machine laser needs --power S, the laser's power\n"},
        {{kUtf8AB, "--machine", "laser", "--power", "9", "--depth", "-1", "-o", "old.nc"},
         "mojiplot: --depth is for G-code for a mill only (--machine mill)\n"},
        {{kUtf8AB, "--power", "9", "-o", "old.nc"},
         "mojiplot: --power is for G-code for a laser only (--machine laser)\n"},
        {{kUtf8AB, "--safe-z", "-1", "--depth", "-1", "-o", "old.nc"}, "mojiplot: --safe-z must lie above --depth\n"},
        {{kUtf8AB, "--font", "nosuch", "-o", "old.nc"}, "mojiplot: font file nosuch.qs1 not found"},
        // Beyond the plotter's range once the file has begun: the old file
        // stays, and so does standard output's nothing.
        {{kUtf8AB, "--origin", "3e7,0", "-o", "old.plt"}, "mojiplot: a point at 300000"},
        {{kUtf8AB, "--origin", "3e7,0", "--format", "hpgl"}, "mojiplot: a point at 300000"},
    };
    for (const auto& c : cases) {
        // The font comes first so that the case with --font nosuch can override it.
        std::vector<std::string> args = {"--font", "fix"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        SCOPED_TRACE(c.error);
        WriteFile(Work("old.plt"), "old");
        const RunResult r = Run("mojiplot", args);
        EXPECT_EQ(r.status, 2);
        // The expected text is only the beginning of the message, as some cases leave out its end;
        // the count of line breaks below still holds the message to one line.
        EXPECT_EQ(r.errors.rfind(c.error, 0), 0u) << r.errors;
        EXPECT_EQ(std::count(r.errors.begin(), r.errors.end(), '\n'), 1) << r.errors;
        EXPECT_EQ(r.output, "");
        EXPECT_EQ(ReadFile(Work("old.nc")), "old");
        EXPECT_EQ(ReadFile(Work("old.plt")), "old");
        // The full listing also catches a new output file, such as a.svg, or a temporary one left
        // behind.
        EXPECT_EQ(testing_support::ListDir(dir_ / "work"),
                  (std::vector<std::string>{"fix.qs1", "fix.qs2", "old.nc", "old.plt"}));
    }
}

TEST_F(MojiplotRun, MemoryDoesNotGrowWithTheText) {
    if (testing_support::kSanitized) GTEST_SKIP() << "the sanitizer keeps freed memory aside";
    // Each format, a text and one sixteen times as long: the paths go out
    // glyph by glyph (the SVG's box from a first layout), none is kept.
    std::string line;
    for (int i = 0; i < 40; ++i) line += kUtf8AB;
    std::string lines;
    for (int i = 0; i < 100; ++i) lines += line + "\n";
    WriteFile(Work("short.txt"), lines);
    std::string longer;
    for (int i = 0; i < 16; ++i) longer += lines;
    WriteFile(Work("long.txt"), longer);
    for (const char* format : {"gcode", "hpgl", "svg"}) {
        // Peak memory in KiB, first for the short text, then for the long one.
        long peak[2] = {0, 0};
        for (int k = 0; k < 2; ++k) {
            RunOptions options;
            options.cwd = dir_ / "work";
            options.env = {"LC_ALL=C"};
            options.stdoutPath = Work("out");
            const RunResult r = testing_support::Run(
                dir_ / "prog/mojiplot", {"--font", "fix", "--format", format, "--file", k == 0 ? "short.txt" : "long.txt"},
                options);
            ASSERT_EQ(r.status, 0) << format;
            peak[k] = r.peakRssKb;
        }
        // The text's lines themselves are held (twice at most, as read and
        // as Shift-JIS); their paths, 40 times their size, are not.
        const long textKb = static_cast<long>(longer.size() / 1024);
        // The long text is 385600 bytes, so textKb is 376 and the allowance 2 * 376 + 1024 = 1776
        // KiB. Keeping the paths would take about 15000 KiB and fail clearly.
        EXPECT_LT(peak[1], peak[0] + 2 * textKb + 1024)
            << format << ": " << peak[0] << " KiB, 16 times the text " << peak[1] << " KiB";
    }
}

// Uses the directories and the font that SetUp makes, so it is valid only inside a MojiplotRun
// test.
output_targets::Program ToFile(const TempDir& dir) {
    return {dir / "prog/mojiplot", {"--format", "gcode", "--font", "fix", kUtf8AB, kUtf8AB}, dir / "work", "out.nc", 101};
}

TEST_F(MojiplotRun, OutputGoesWhereItsNameLeads) { output_targets::ExpectEachTargetWrittenInPlace(ToFile(dir_)); }

TEST_F(MojiplotRun, OutputBeyondTheSizeLimitKeepsTheOldFile) {
    output_targets::ExpectSizeLimitKeepsTheOldFile(ToFile(dir_));
}

}  // namespace
