// What every drawing program shares, without a writer: the same text drawn
// from its operands, a --file in either coding and an exchange file reaches
// the sink as the same glyph points; the block of lines stands at the origin
// as --align and --valign ask, by its cells; and the output file is replaced
// only by a writer that completes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "drawing/draw.h"
#include "drawing/inputs.h"
#include "drawing/options.h"
#include "drawing/output.h"
#include "tests/fixtures.h"
#include "tests/test_support.h"
#include "util/program.h"
#include "util/run_stop.h"
#include "util/trig.h"

using namespace fixtures;
using util::kPi;

namespace {

const std::string kUtf8AB = "\xef\xbc\xa1\xef\xbc\xa2";  // ＡＢ in UTF-8

// Every call of the layout, in order: "S(x,y) P(x,y) E" per contour ("O" for
// an open one), "G" after each glyph.
class PlacedRecorder : public layout::PlacedSink {
public:
    void ContourStart(layout::Point p) override { log += "S" + Text(p); }
    void ContourPoint(layout::Point p) override { log += "P" + Text(p); }
    void ContourEnd(font::ContourKind kind) override { log += kind == font::ContourKind::kClosed ? "E " : "O "; }
    void GlyphEnd() override { log += "G\n"; }
    std::string log;

private:
    static std::string Text(layout::Point p) {
        char text[64];
        std::snprintf(text, sizeof text, "(%.17g,%.17g) ", p.x, p.y);
        return text;
    }
};

TEST(DrawingText, EverySourceOfTheSameTextDrawsTheSameGlyphs) {
    TempDir dir;
    ASSERT_TRUE(ConverterFont().Write(dir / "fix"));
    WriteFile(dir / "bom.txt", "\xef\xbb\xbf" + kUtf8AB + "\r\n" + kUtf8AB + "\n");
    WriteFile(dir / "sjis.txt", kA + kB + "\r\n" + kA + kB);
    // Two texts where the text options put two lines (line pitch 1.5 times
    // the height, which is the width of 4, downwards); no text type, so in
    // the options' sizes.
    WriteFile(dir / "exchange.txt", CrLf({"ch 0 0 1 0 \"" + kA + kB, "ch 0 -6 1 0 \"" + kA + kB, "hq"}));

    struct Case {
        const char* name;
        std::vector<std::string> texts;
        std::string file;
        std::string exchange;
        bool sjis;
    };
    const Case cases[] = {
        {"UTF-8 operands", {kUtf8AB, kUtf8AB}, "", "", false},
        {"Shift-JIS operands", {kA + kB, kA + kB}, "", "", true},
        {"one operand and a line of --file", {kUtf8AB}, "sjis-one.txt", "", false},
        {"--file in UTF-8 with a byte-order mark", {}, "bom.txt", "", false},
        {"--file that is no UTF-8", {}, "sjis.txt", "", false},
        {"--file with --sjis", {}, "sjis.txt", "", true},
        {"exchange file", {}, "", "exchange.txt", false},
    };
    WriteFile(dir / "sjis-one.txt", kA + kB + "\n");

    std::string first;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        drawing::DrawingOptions o;
        o.text.fontBase = dir / "fix";
        o.text.width = 4;
        o.texts = c.texts;
        o.sjis = c.sjis;
        if (!c.file.empty()) o.file = dir / c.file;
        if (!c.exchange.empty()) o.exchange = dir / c.exchange;
        const std::vector<std::string> lines = drawing::TextLines(o, "prog");
        EXPECT_EQ(lines.size(), c.exchange.empty() ? 2u : 0u);
        PlacedRecorder sink;
        drawing::Draw(o, lines, "", sink);
        // Ａ a closed square and Ｂ one point, on each of two lines.
        EXPECT_EQ(std::count(sink.log.begin(), sink.log.end(), 'G'), 4);
        if (first.empty()) {
            first = sink.log;
        } else {
            EXPECT_EQ(sink.log, first);
        }
    }
    EXPECT_NE(first.find("E "), std::string::npos) << first;
}

// A font whose Ａ fills its cell (and so does a half-width A, squeezed into
// the half cell), so that the ink's box is the box of the cells.
font::StrokeFontWriter CellFont() {
    font::StrokeFontWriter w;
    w.SetGlyph(0x0321, {{{0, 0}, {1022, 0}, {1022, 1023}, {0, 1023}}});
    return w;
}

// The box of the placed points in the frame of the writing direction at
// the origin: u along the angle, v across it (the angle turned a quarter
// counter-clockwise).
struct InkBox {
    double uLow = 1e300, uHigh = -1e300, vLow = 1e300, vHigh = -1e300;
};

class BoxSink : public layout::PlacedSink {
public:
    BoxSink(layout::Point origin, double angle) : origin_(origin), sin_(std::sin(angle)), cos_(std::cos(angle)) {}
    void ContourStart(layout::Point p) override { Add(p); }
    void ContourPoint(layout::Point p) override { Add(p); }
    void ContourEnd(font::ContourKind) override {}
    InkBox box;

private:
    void Add(layout::Point p) {
        const double dx = p.x - origin_.x, dy = p.y - origin_.y;
        const double u = dx * cos_ + dy * sin_, v = -dx * sin_ + dy * cos_;
        box = {std::min(box.uLow, u), std::max(box.uHigh, u), std::min(box.vLow, v), std::max(box.vHigh, v)};
    }
    layout::Point origin_;
    double sin_, cos_;
};

// The options read from the words as a program reads them.
drawing::DrawingOptions Read(const std::vector<std::string>& args) {
    drawing::DrawingOptions o;
    layout::OptionWords words(args);
    while (words.Next()) EXPECT_TRUE(drawing::ReadDrawingOption(words, o)) << words.name();
    return o;
}

// The box of lines drawn in the cell font, in the frame of angle at 3,4.
InkBox DrawnBox(const TempDir& dir, std::vector<std::string> args, const std::vector<std::string>& lines,
                double angle) {
    args.insert(args.end(), {"--font", dir / "cell", "--origin", "3,4"});
    BoxSink sink({3, 4}, angle);
    drawing::Draw(Read(args), lines, "", sink);
    return sink.box;
}

TEST(DrawingAlignment, TheBlocksCellBoxStandsAtTheOriginAsAsked) {
    TempDir dir;
    ASSERT_TRUE(CellFont().Write(dir / "cell"));
    // Cells 4 along and 6 across, a step of 5, lines 9 apart: the first
    // line's cells start at 0, 5 and 10 (the half-width A), the second's at
    // 0. Across, the cells span 6 above the first line's baseline to 9 below
    // it (the second line's baseline), 15 in all.
    const std::vector<std::string> lines = {kA + kA + "A", kA};
    const std::vector<std::string> sizes = {"--width", "4", "--height", "6", "--step", "5", "--line-pitch", "9"};
    struct Writing {
        const char* name;
        std::vector<std::string> args;
        double angle;   // the writing direction
        double length;  // of the block along the lines: the far end of the last cell
        double lean;    // how far the slant moves the cells' top edge along the lines
    };
    const Writing writings[] = {
        // A half-width cell: half the width along the line.
        {"horizontal", {}, 0, 12, 0},
        {"turned", {"--angle", "30"}, kPi / 6, 12, 0},
        // Vertical: a half-width cell is half across the line, the whole
        // width along it; left is the top of the columns.
        {"vertical", {"--vertical"}, 3 * kPi / 2, 14, 0},
        {"vertical, turned", {"--vertical", "--direction", "-1,-1"}, 5 * kPi / 4, 14, 0},
        // The slant leans each line about its baseline: the cells upright
        // are aligned, the ink's top edge leans on.
        {"slanted", {"--pitch", "20"}, 0, 12, 6 * std::tan(20 * kPi / 180)},
    };
    struct Along {
        const char* word;
        double start;  // where the box starts along the lines, in lengths of the block
    };
    const Along alongs[] = {{"left", 0}, {"center", -0.5}, {"right", -1}};
    struct Across {
        const char* word;
        double low;  // the box's lowest edge across the lines
    };
    const Across acrosses[] = {{"baseline", -9}, {"bottom", 0}, {"middle", -7.5}, {"top", -15}};
    // The ink stops short of a cell's end by a grid unit across the glyph
    // (at most 6 / 1023 here).
    const double grid = 6.0 / 1023 + 1e-9;
    for (const Writing& w : writings) {
        for (const Along& a : alongs) {
            for (const Across& c : acrosses) {
                SCOPED_TRACE(std::string(w.name) + ", --align " + a.word + " --valign " + c.word);
                std::vector<std::string> args = sizes;
                args.insert(args.end(), w.args.begin(), w.args.end());
                args.insert(args.end(), {"--align", a.word, "--valign", c.word});
                const InkBox box = DrawnBox(dir, args, lines, w.angle);
                EXPECT_NEAR(box.uLow, a.start * w.length, 1e-9);
                EXPECT_NEAR(box.uHigh, a.start * w.length + w.length + w.lean, grid);
                EXPECT_NEAR(box.vLow, c.low, 1e-9);
                EXPECT_NEAR(box.vHigh, c.low + 15, grid);
            }
        }
    }
}

TEST(DrawingAlignment, DefaultsEmptyLinesAndHalfWidthColumns) {
    TempDir dir;
    ASSERT_TRUE(CellFont().Write(dir / "cell"));
    // Left and baseline are where the lines stood without them, to the bit.
    auto log = [&](std::vector<std::string> args) {
        args.insert(args.end(), {"--font", dir / "cell", "--origin", "0.1,0.7", "--angle", "33", "--pitch", "7"});
        PlacedRecorder sink;
        drawing::Draw(Read(args), {kA + "A", kA}, "", sink);
        return sink.log;
    };
    const std::string plain = log({});
    EXPECT_EQ(log({"--align", "left", "--valign", "baseline"}), plain);
    EXPECT_NE(log({"--align", "center"}), plain);
    // A line without characters takes its line pitch but adds no cells: the
    // top of the block is the second line's (9 below the first's baseline,
    // 6 high).
    const InkBox box = DrawnBox(dir, {"--height", "6", "--line-pitch", "9", "--valign", "top"}, {"", kA}, 0);
    EXPECT_NEAR(box.vHigh, 0, 1e-9);
    EXPECT_NEAR(box.vLow, -6, 1e-9);
    // A column of half-width characters is half as wide: its top (right)
    // edge 3 from its baseline (left) edge.
    const InkBox column = DrawnBox(dir, {"--height", "6", "--vertical", "--valign", "top"}, {"AA"}, 3 * kPi / 2);
    EXPECT_NEAR(column.vHigh, 0, 3.0 / 1023 + 1e-9);
    EXPECT_NEAR(column.vLow, -3, 1e-9);
}

TEST(DrawingOutput, OnlyAWriterThatCompletesReplacesTheFile) {
    struct Case {
        const char* name;
        std::function<void(util::OutputBuffer&)> write;
        std::string contents;  // the target's afterwards
        std::string failure;   // what the run's end says, or "" for none
        int status;            // a util::Failure's, else 0
    };
    const Case cases[] = {
        {"a writer that completes", [](util::OutputBuffer& out) { out.Append("new\r\n"); }, "new\r\n", "", 0},
        {"a write that fails",
         [](util::OutputBuffer& out) {
             out.Append("half");
             errno = ENOSPC;
             util::FailIo(platform::IoOp::Write);
         },
         "old", "cannot write OUT: no space left on device", 101},
        {"any other exception",
         [](util::OutputBuffer& out) {
             out.Append("half");
             throw std::runtime_error("no memory");
         },
         "old", "no memory", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string target = dir / "out.dxf";
        WriteFile(target, "old");
        util::OutputBuffer standardOutput;
        std::string failure;
        int status = 0;
        try {
            drawing::WriteOutput(target, standardOutput, c.write);
        } catch (const util::Failure& error) {
            failure = error.what();
            status = error.status();
        } catch (const std::exception& error) {
            failure = error.what();
        }
        std::string expected = c.failure;
        if (expected.compare(0, 16, "cannot write OUT") == 0) expected.replace(13, 3, target);
        EXPECT_EQ(failure, expected);
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(ReadFile(target), c.contents);
        EXPECT_EQ(testing_support::ListDir(dir.path()), std::vector<std::string>{"out.dxf"});
    }
}

}  // namespace
