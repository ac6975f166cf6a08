// The built programs with a line font (.lff) made by the test: mojicad's
// line records of open strokes in both runs and with workers, mojidxf's open
// polylines with strokes that continue one another joined, --fallback and
// the report of missing characters, and the refusals (mojidxf --fill,
// mojixy).
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/dxf_groups.h"
#include "tests/fixtures.h"
#include "tests/test_support.h"

using namespace fixtures;

namespace {

// 一 one stroke across the middle; A (no Ａ: the full-width form falls back
// to it) two strokes that continue one another, up and down, and a bar.
// Neither Ｂ nor B is there.
const std::string kLineFont =
    "# Name: fixture\n"
    "[4e00] \xe4\xb8\x80\n0,5;8,5\n\n"
    "[0041] A\n0,0;4,9\n4,9;8,0\n2,4;6,4\n";

const std::string kOne = "\x88\xea";  // 一

// The line records of 一 and Ａ drawn from (0, 0) at the default size 10:
// grid x = 54 + 105 x, y = 1042 - 105 y, each mapped into the 10 x 10 cell
// (Ａ's from 10 on; its feet at font y 0 clamped to the cell's bottom
// edge); one record per segment, none closing a stroke.
const std::vector<std::string> kOneARecords = {
    " 5.2785923754E-01  4.9462365591E+00  8.7390029326E+00  4.9462365591E+00",
    " 1.0527859238E+01  0.0000000000E+00  1.4633431085E+01  9.0518084066E+00",
    " 1.4633431085E+01  9.0518084066E+00  1.8739002933E+01  0.0000000000E+00",
    " 1.2580645161E+01  3.9198435973E+00  1.6686217009E+01  3.9198435973E+00",
};

class LineFontRun : public ::testing::Test {
protected:
    void SetUp() override {
        WriteFile(dir_ / "line.lff", kLineFont);
        ASSERT_TRUE(ConverterFont().Write(dir_ / "fix"));
        testing_support::CopyFile(MOJICAD_PATH, dir_ / "mojicad");
        WriteFile(dir_ / "mojicad.cfg", "line.lff\r\nnone.lff\r\n");
    }

    testing_support::RunResult Run(const std::string& program, const std::vector<std::string>& args,
                                   std::vector<std::string> env = {}) {
        testing_support::RunOptions options;
        options.cwd = dir_.path();
        options.captureStderr = true;
        env.push_back("LC_ALL=C.UTF-8");
        options.env = env;
        return testing_support::Run(program, args, options);
    }

    // The exchange file's lines other than messages.
    std::vector<std::string> Records() {
        std::vector<std::string> lines;
        const std::string text = ReadFile(dir_ / "jwc_temp.txt");
        std::size_t pos = 0;
        while (pos < text.size()) {
            const std::size_t end = text.find("\r\n", pos);
            lines.push_back(text.substr(pos, end - pos));
            pos = end + 2;
        }
        return lines;
    }

    TempDir dir_;
};

TEST_F(LineFontRun, MojicadDrawsEachStrokeOpenInBothRuns) {
    struct Case {
        const char* name;
        std::string host;
        std::vector<std::string> args;
        std::vector<std::string> expected;
    };
    std::vector<std::string> copied = {"hd"};
    copied.insert(copied.end(), kOneARecords.begin(), kOneARecords.end());
    const Case cases[] = {
        {"copy mode", CrLf({"ch 0 0 1 0 \"" + kOne + kA}), {"-C"}, kOneARecords},
        {"copy mode writing back", CrLf({"ch 0 0 1 0 \"" + kOne + kA}), {"-C1"}, copied},
        {"text mode", CrLf({"hp1 0 0"}), {kOne + kA}, kOneARecords},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(dir_ / "jwc_temp.txt", c.host);
        const auto r = Run(dir_ / "mojicad", c.args);
        EXPECT_EQ(r.status, 0) << r.errors;
        EXPECT_EQ(r.errors, "");
        EXPECT_EQ(Records(), c.expected);
    }
}

TEST_F(LineFontRun, MojicadWorkersShareTheLineFont) {
    // Enough texts that copy mode hands most of them to its workers: the
    // same bytes with one and with eight, and the missing Ｂ told once.
    std::string host;
    for (int i = 0; i < 400; ++i) {
        host += CrLf({"ch " + std::to_string(i) + " 0 1 0 \"" + kOne + kA + kB, "pt 1 2"});
    }
    std::string first;
    for (const char* workers : {"1", "8"}) {
        SCOPED_TRACE(workers);
        WriteFile(dir_ / "jwc_temp.txt", host);
        const auto r = Run(dir_ / "mojicad", {"-C1"}, {std::string("MOJICAD_THREADS=") + workers});
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.errors, "mojicad: line.lff has no glyph for 1 character: \xef\xbc\xa2 (JIS 0x2342)\n");
        const std::string result = ReadFile(dir_ / "jwc_temp.txt");
        std::size_t lineRecords = 0;
        for (const std::string& line : Records()) lineRecords += line.size() == 4 * 17 + 3;
        EXPECT_EQ(lineRecords, 400u * 4) << "four segments a text, none for the missing Ｂ";
        if (first.empty()) first = result;
        EXPECT_EQ(result, first);
    }
}

TEST_F(LineFontRun, MojicadTellsTheHostOfALineFontThatIsNotThere) {
    const std::string host = CrLf({"ch 0 0 1 0 \"" + kOne});
    WriteFile(dir_ / "jwc_temp.txt", host);
    const auto r = Run(dir_ / "mojicad", {"-F1", "-C"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(Records(), std::vector<std::string>{"he" + kFontFile + "none.lff" + kNotFound});
    EXPECT_NE(r.errors.find("line font none.lff not found"), std::string::npos) << r.errors;
    EXPECT_EQ(ExchangeLeftovers(dir_.path()), std::vector<std::string>{});
    EXPECT_FALSE(testing_support::PathExists(dir_ / "jwc_temp.$$$"));
}

TEST_F(LineFontRun, ALineFontThatCannotBeReadStopsTheRunKeepingTheHostsLines) {
    // A file beyond the 64 MiB a line font may have (sparse: it takes no
    // room): mojicad ends with run-time error 100, the host's lines kept in
    // jwc_temp.$$$ behind the placeholder, and the next run, with a font
    // that reads, converts them; mojidxf says which file and why.
    const std::string host = CrLf({"ch 0 0 1 0 \"" + kOne});
    WriteFile(dir_ / "huge.lff", "");
    ASSERT_EQ(::truncate((dir_ / "huge.lff").c_str(), 65 << 20), 0);
    WriteFile(dir_ / "mojicad.cfg", "huge.lff\r\nline.lff\r\n");
    WriteFile(dir_ / "jwc_temp.txt", host);
    const auto stopped = Run(dir_ / "mojicad", {"-C"});
    EXPECT_EQ(stopped.status, 100);
    EXPECT_EQ(stopped.output, kBanner + "Runtime error 100 at 0001:0030.\r\n");
    EXPECT_TRUE(IsPlaceholderLine(ReadFile(dir_ / "jwc_temp.txt"))) << ReadFile(dir_ / "jwc_temp.txt");
    EXPECT_EQ(ReadFile(dir_ / "jwc_temp.$$$"), host);

    const auto next = Run(dir_ / "mojicad", {"-F1", "-C"});
    EXPECT_EQ(next.status, 0) << next.errors;
    EXPECT_EQ(Records(), std::vector<std::string>{kOneARecords[0]});
    EXPECT_FALSE(testing_support::PathExists(dir_ / "jwc_temp.$$$"));

    const auto dxf = Run(MOJIDXF_PATH, {"--font", "huge.lff", "A"});
    EXPECT_EQ(dxf.status, 100);
    EXPECT_EQ(dxf.output, "");
    EXPECT_NE(dxf.errors.find("huge.lff: beyond 64 MiB, too large for a line font"), std::string::npos) << dxf.errors;
}

TEST_F(LineFontRun, MojidxfWritesOpenPolylinesWithContinuingStrokesJoined) {
    struct Case {
        const char* name;
        std::vector<std::string> args;
    };
    const Case cases[] = {{"R2000", {}}, {"R12", {"--r12"}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args = {"--font", "line.lff", "\xe4\xb8\x80\xef\xbc\xa1"};  // 一Ａ
        args.insert(args.end(), c.args.begin(), c.args.end());
        const auto r = Run(MOJIDXF_PATH, args);
        ASSERT_EQ(r.status, 0) << r.errors;
        const auto polylines = dxf_groups::Polylines(dxf_groups::Parse(r.output));
        ASSERT_EQ(polylines.size(), 3u);
        std::vector<std::size_t> sizes;
        for (const auto& p : polylines) {
            EXPECT_EQ(p.flags & 1, 0) << "a closed polyline";
            sizes.push_back(p.vertices.size());
        }
        // 一; Ａ's two strokes as one polyline up and down; its bar.
        EXPECT_EQ(sizes, (std::vector<std::size_t>{2, 3, 2}));
        EXPECT_EQ(r.output.find("HATCH"), std::string::npos);
    }
}

TEST_F(LineFontRun, FallbackDrawsWhatTheLineFontLacksAndTheRestIsTold) {
    // Ｂ is in the stroke font fix, not in the line font; 一 the other way
    // round.
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::size_t closed;  // closed polylines: glyphs of the stroke font
        std::string errors;
    };
    const Case cases[] = {
        {"no fallback", {"--font", "line.lff", "\xef\xbc\xa2\xe4\xb8\x80"}, 0,
         "mojidxf: line.lff has no glyph for 1 character: \xef\xbc\xa2 (JIS 0x2342)\n"},
        {"a stroke font as fallback", {"--font", "line.lff", "--fallback", "fix", "\xef\xbc\xa2\xe4\xb8\x80"}, 1, ""},
        {"a line font as fallback of a stroke font", {"--font", "fix", "--fallback", "line.lff", "\xef\xbc\xa2\xe4\xb8\x80"},
         1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto r = Run(MOJIDXF_PATH, c.args);
        ASSERT_EQ(r.status, 0) << r.errors;
        std::size_t closed = 0, open = 0;
        for (const auto& p : dxf_groups::Polylines(dxf_groups::Parse(r.output))) ++((p.flags & 1) ? closed : open);
        EXPECT_EQ(closed, c.closed);
        EXPECT_EQ(open, 1u) << "一 of the line font";
        EXPECT_EQ(r.errors, c.errors);
    }
}

TEST_F(LineFontRun, MissingCharactersAreListedUpToTwentyThenCounted) {
    // 25 kanji of row 16 (亜 唖 娃 ...) in neither font, each twice.
    std::string text;
    for (int cell = 0x21; cell < 0x21 + 25; ++cell) {
        const std::string sjis = {'\x88', static_cast<char>(0x9F + cell - 0x21)};
        text += sjis + sjis;
    }
    const auto r = Run(MOJIDXF_PATH, {"--font", "line.lff", "--fallback", "fix", "--sjis", text});
    ASSERT_EQ(r.status, 0) << r.errors;
    const std::string head = "mojidxf: line.lff nor fix has no glyph for 25 characters: \xe4\xba\x9c (JIS 0x3021), ";
    EXPECT_EQ(r.errors.substr(0, head.size()), head) << r.errors;
    EXPECT_NE(r.errors.find("(JIS 0x3034) and 5 more\n"), std::string::npos) << r.errors;
    EXPECT_EQ(r.errors.find("0x3035"), std::string::npos) << "the 21st listed";
    EXPECT_EQ(r.errors.find('\n'), r.errors.size() - 1) << "one line";
}

TEST_F(LineFontRun, RefusedWhereOnlyClosedOutlinesWillDo) {
    struct Case {
        const char* name;
        std::string program;
        std::vector<std::string> args;
        std::string says;
    };
    const Case cases[] = {
        {"mojidxf --fill", MOJIDXF_PATH, {"--font", "line.lff", "--fill", "A"}, "--fill fills closed outlines"},
        {"mojidxf --fill, a line font as fallback", MOJIDXF_PATH, {"--fallback", "line.lff", "--fill", "A"},
         "the line font line.lff has open strokes only"},
        {"mojixy", MOJIXY_PATH, {"-FONT=line.lff", "A"}, "a line font (.lff) has open strokes"},
        {"mojidxf, no such line font", MOJIDXF_PATH, {"--font", "none.lff", "A"}, "line font none.lff not found"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto r = Run(c.program, c.args);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.output, "");
        EXPECT_NE(r.errors.find(c.says), std::string::npos) << r.errors;
    }
}

}  // namespace
