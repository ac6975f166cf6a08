// What every drawing program shares, without a writer: the same text drawn
// from its operands, a --file in either coding and an exchange file reaches
// the sink as the same glyph points; and the output file is replaced only by
// a writer that completes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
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

using namespace fixtures;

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
