// The built mojidxf, run in a temporary directory with a small fixture font:
// its polylines' vertices against mojicad's line records for the same text
// and settings, its line placement and alignment, its errors, and its
// output files.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <csignal>
#include <cmath>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "tests/dxf_groups.h"
#include "tests/fixtures.h"
#include "tests/output_targets.h"
#include "tests/test_support.h"
#include "util/real_text.h"
#include "util/run_stop.h"

using namespace fixtures;

namespace {

const std::string kUtf8AB = "\xef\xbc\xa1\xef\xbc\xa2";  // ＡＢ in UTF-8

// The converter's font with Ａ given a hole: the outer contour runs clockwise
// once drawn (y up), the hole clockwise too, so that the one is reversed and
// the other kept.
font::StrokeFontWriter DxfFont() {
    font::StrokeFontWriter w = ConverterFont();
    w.SetGlyph(0x0321, {{{0, 0}, {682, 0}, {682, 1023}, {0, 1023}}, {{200, 300}, {500, 300}, {500, 700}, {200, 700}}});
    return w;
}

using Contours = std::vector<std::vector<std::string>>;  // points as "x y" in the 17-character form

double Read(const std::string& text) {
    double x = std::nan("");
    std::from_chars(text.data(), text.data() + text.size(), x);
    return x;
}

// mojicad's line records, contour by contour: each contour's points in order
// (the start of each segment; the last segment closes the contour).
Contours CadContours(const std::string& exchange) {
    Contours all;
    std::string start;
    bool open = false;
    std::size_t pos = 0;
    while (pos < exchange.size()) {
        std::size_t end = exchange.find("\r\n", pos);
        if (end == std::string::npos) end = exchange.size();
        const std::string line = exchange.substr(pos, end - pos);
        pos = end + 2;
        if (line.size() != 4 * 17 + 3 || line[0] == 'h') continue;
        const std::string p1 = line.substr(0, 17) + " " + line.substr(18, 17);
        const std::string p2 = line.substr(36, 17) + " " + line.substr(54, 17);
        if (!open) {
            all.emplace_back();
            start = p1;
            open = true;
        }
        all.back().push_back(p1);
        if (p2 == start) open = false;
    }
    EXPECT_FALSE(open) << "a contour without its closing segment";
    return all;
}

// The DXF file's closed polylines, their vertices in the same form.
Contours DxfContours(const std::string& dxf, std::vector<int>* signs = nullptr) {
    Contours all;
    for (const dxf_groups::Polyline& p : dxf_groups::Polylines(dxf_groups::Parse(dxf))) {
        EXPECT_EQ(p.flags & 1, 1) << "an open polyline";
        all.emplace_back();
        double area = 0;
        for (std::size_t i = 0; i < p.vertices.size(); ++i) {
            const auto& a = p.vertices[i];
            const auto& b = p.vertices[(i + 1) % p.vertices.size()];
            area += Read(a.first) * Read(b.second) - Read(b.first) * Read(a.second);
            all.back().push_back(util::RealText(Read(a.first)) + " " + util::RealText(Read(a.second)));
        }
        if (signs != nullptr) signs->push_back((area > 0) - (area < 0));
    }
    return all;
}

// The DXF's contours are mojicad's, each as it came or reversed with its
// first point kept; signs: the winding of each (1 counter-clockwise).
void ExpectSameContours(const std::string& dxf, const std::string& exchange, const std::vector<int>& signs) {
    std::vector<int> dxfSigns;
    const Contours d = DxfContours(dxf, &dxfSigns);
    const Contours c = CadContours(exchange);
    ASSERT_FALSE(c.empty());
    ASSERT_EQ(d.size(), c.size());
    for (std::size_t i = 0; i < c.size(); ++i) {
        std::vector<std::string> reversed = c[i];
        std::reverse(reversed.begin() + 1, reversed.end());
        EXPECT_TRUE(d[i] == c[i] || d[i] == reversed) << "contour " << i << " starts " << d[i][0] << " / " << c[i][0];
    }
    EXPECT_EQ(dxfSigns, signs);
}

class MojidxfRun : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(::mkdir((dir_ / "prog").c_str(), 0755), 0);
        ASSERT_EQ(::mkdir((dir_ / "work").c_str(), 0755), 0);
        testing_support::CopyFile(MOJICAD_PATH, dir_ / "prog/mojicad");
        testing_support::CopyFile(MOJIDXF_PATH, dir_ / "prog/mojidxf");
        WriteFile(dir_ / "prog/mojicad.cfg", "fix\r\n");
        ASSERT_TRUE(DxfFont().Write(Work("fix")));
    }

    std::string Work(const std::string& name) const { return dir_ / ("work/" + name); }

    RunResult Dxf(const std::vector<std::string>& args, RunOptions options = RunOptions()) const {
        options.cwd = dir_ / "work";
        options.env.insert(options.env.begin(), "LC_ALL=C");
        options.captureStderr = true;
        return testing_support::Run(dir_ / "prog/mojidxf", args, options);
    }

    // mojicad's result on the host's file.
    std::string Cad(const std::string& host, const std::vector<std::string>& args) const {
        WriteFile(Work("jwc_temp.txt"), host);
        RunOptions options;
        options.cwd = dir_ / "work";
        options.env = {"LC_ALL=C"};
        const RunResult r = testing_support::Run(dir_ / "prog/mojicad", args, options);
        EXPECT_EQ(r.status, 0);
        return ReadFile(Work("jwc_temp.txt"));
    }

    // The run that the output tests give each kind of -o target.
    output_targets::Program ToFile() const;

    TempDir dir_;
};

TEST_F(MojidxfRun, TextModeVerticesAreMojicads) {
    struct Case {
        const char* name;
        std::vector<std::string> cadArgs;
        std::vector<std::string> dxfArgs;
        std::vector<int> signs;
    };
    const std::string sjisAB = kA + kB;
    const Case cases[] = {
        {"sizes and pitch",
         {"-W5", "-H7", "-S6", "-P15", sjisAB},
         {"--font", "fix", "--width", "5", "--height=7", "--step", "6", "--pitch", "15", "--origin", "100,200", kUtf8AB},
         {1, -1, 0}},
        {"vertical", {"-D1", "-W3", "-P-20", sjisAB + "a" + kA},
         {"--font=fix", "--vertical", "--width", "3", "--pitch=-20", "--origin=100,200", kUtf8AB + "a\xef\xbc\xa1"},
         {1, -1, 0, 1, -1}},
        {"R12, Shift-JIS", {"-W12", "-P30", sjisAB}, {"--r12", "--sjis", "--font", "fix", "--width", "12",
                                                       "--pitch", "30", "--origin", "100,200", sjisAB},
         {1, -1, 0}},
        {"filled", {"-W2", "-H9", sjisAB}, {"--fill", "--font", "fix", "--width", "2", "--height", "9",
                                            "--origin", "100,200", kUtf8AB},
         {1, -1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string exchange = Cad(CrLf({"hp 1 100 200"}), c.cadArgs);
        const RunResult r = Dxf(c.dxfArgs);
        ASSERT_EQ(r.status, 0) << r.errors;
        EXPECT_EQ(r.errors, "");
        ExpectSameContours(r.output, exchange, c.signs);
    }
}

TEST_F(MojidxfRun, ExchangeModeVerticesAreMojicads) {
    // The host's selection (its sizes from "cn", "hs", "hcw", "hch", "hcd"),
    // with texts in other directions after it.
    const std::string host = CrLf(Join({kSelection,
                                        {"cn2", "ch -50 30 1 1 \"" + kA, "lg0", "cv 7 -8 -1 2 \"" + kA + kB,
                                         "cn9", "ch 1 1 0 -1 \"" + kB + kA}}));
    WriteFile(Work("host.txt"), host);
    const std::string exchange = Cad(host, {"-C"});
    for (const char* version : {"--r12", "--fill"}) {
        SCOPED_TRACE(version);
        const RunResult r = Dxf({"--exchange", "host.txt", "--font", "fix", version});
        ASSERT_EQ(r.status, 0) << r.errors;
        ExpectSameContours(r.output, exchange, {1, -1, 0, 1, -1, 0, 1, -1, 1, -1, 0, 0, 1, -1});
    }
}

TEST_F(MojidxfRun, LinesFollowOneAnother) {
    struct Case {
        const char* name;
        std::vector<std::string> args;
        double dx, dy;  // from each line to the next
    };
    const Case cases[] = {
        {"down by the line pitch", {"--line-pitch", "20"}, 0, -20},
        {"to the left in vertical writing", {"--vertical", "--line-pitch=20"}, -20, 0},
        {"1.5 heights by default", {"--height", "8"}, 0, -12},
        {"across a turned line", {"--direction", "0,1", "--line-pitch", "4"}, 4, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args = {"--font", "fix", "--origin", "3,4", "--pitch", "10"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        WriteFile(Work("lines.txt"), kUtf8AB + "\r\n" + kUtf8AB + "\n");
        for (const std::vector<std::string>& texts : {std::vector<std::string>{kUtf8AB, kUtf8AB},
                                                      std::vector<std::string>{"--file", "lines.txt"}}) {
            std::vector<std::string> all = args;
            all.insert(all.end(), texts.begin(), texts.end());
            const RunResult r = Dxf(all);
            ASSERT_EQ(r.status, 0) << r.errors;
            const std::vector<dxf_groups::Polyline> p = dxf_groups::Polylines(dxf_groups::Parse(r.output));
            ASSERT_EQ(p.size(), 6u);
            for (std::size_t i = 0; i < 3; ++i) {
                ASSERT_EQ(p[i].vertices.size(), p[i + 3].vertices.size());
                for (std::size_t k = 0; k < p[i].vertices.size(); ++k) {
                    EXPECT_NEAR(Read(p[i + 3].vertices[k].first) - Read(p[i].vertices[k].first), c.dx, 1e-9);
                    EXPECT_NEAR(Read(p[i + 3].vertices[k].second) - Read(p[i].vertices[k].second), c.dy, 1e-9);
                }
            }
        }
    }
}

TEST_F(MojidxfRun, AlignedBlockOfTextAndFileLinesStandsAtTheOrigin) {
    // Ａ fills its cell. The block: ＡＡ from the command line, Ａ from the
    // file, in columns 6 wide and 9 apart, cells 4 along, a step of 5.
    font::StrokeFontWriter cell;
    cell.SetGlyph(0x0321, {{{0, 0}, {1022, 0}, {1022, 1023}, {0, 1023}}});
    ASSERT_TRUE(cell.Write(Work("cell")));
    WriteFile(Work("lines.txt"), "\xef\xbc\xa1\n");
    const std::vector<std::string> args = {"--font", "cell", "--vertical", "--width", "4", "--height", "6",
                                           "--step", "5", "--line-pitch", "9", "--origin", "3,4", "--file", "lines.txt",
                                           kUtf8AB.substr(0, 3) + kUtf8AB.substr(0, 3)};
    auto run = [&](const std::vector<std::string>& more) {
        std::vector<std::string> all = args;
        all.insert(all.end(), more.begin(), more.end());
        const RunResult r = Dxf(all);
        EXPECT_EQ(r.status, 0) << r.errors;
        return r.output;
    };
    // Left and baseline are the lines as they stood without them, byte for
    // byte.
    EXPECT_EQ(run({"--align", "left", "--valign=baseline"}), run({}));
    // Right: the end of the longer column (5 + 4 down) at the origin; top:
    // the right edge of the first column, the second's left edge 15 to the
    // left of it.
    double xLow = 1e300, xHigh = -1e300, yLow = 1e300, yHigh = -1e300;
    for (const dxf_groups::Polyline& p : dxf_groups::Polylines(dxf_groups::Parse(run({"--align", "right", "--valign",
                                                                                        "top"})))) {
        for (const auto& v : p.vertices) {
            xLow = std::min(xLow, Read(v.first));
            xHigh = std::max(xHigh, Read(v.first));
            yLow = std::min(yLow, Read(v.second));
            yHigh = std::max(yHigh, Read(v.second));
        }
    }
    EXPECT_NEAR(yLow, 4, 1e-9);
    EXPECT_NEAR(yHigh, 13, 1e-9);
    EXPECT_NEAR(xLow, -12, 1e-9);
    EXPECT_NEAR(xHigh, 3, 6.0 / 1023 + 1e-9);
    // The exchange file places its own texts.
    WriteFile(Work("exchange.txt"), CrLf({"ch 0 0 1 0 \"" + kA, "hq"}));
    const RunResult refused = Dxf({"--font", "cell", "--exchange", "exchange.txt", "--valign", "top"});
    EXPECT_EQ(refused.status, 2);
    EXPECT_EQ(refused.output, "");
    EXPECT_EQ(refused.errors,
              "mojidxf: --exchange takes no --align and no --valign (the exchange file places its texts)\n");
}

TEST_F(MojidxfRun, FileIsReadAsUtf8OrShiftJisAsTheConfigurationIs) {
    // A --file line draws as the same text given as an argument, whether the
    // file is UTF-8 (a byte-order mark skipped, never drawn) or Shift-JIS
    // (no valid UTF-8); --sjis takes the file as Shift-JIS whatever it holds.
    struct Case {
        const char* name;
        std::string file;
        std::vector<std::string> options;
        bool sameAsArgument;
    };
    const std::string bom = "\xEF\xBB\xBF";
    const Case cases[] = {
        {"UTF-8", kUtf8AB + "\r\n", {}, true},
        {"UTF-8 with a byte-order mark", bom + kUtf8AB + "\n", {}, true},
        {"a byte-order mark, ASCII after it", bom + "AB\r\n", {}, false},
        {"Shift-JIS", kA + kB + "\r\n", {}, true},
        {"Shift-JIS, --sjis", kA + kB + "\r\n", {"--sjis"}, true},
        {"UTF-8, --sjis", kUtf8AB + "\r\n", {"--sjis"}, false},
    };
    const RunResult argument = Dxf({"--font", "fix", kUtf8AB});
    ASSERT_EQ(argument.status, 0) << argument.errors;
    const RunResult ascii = Dxf({"--font", "fix", "AB"});
    ASSERT_EQ(ascii.status, 0) << ascii.errors;
    ASSERT_NE(ascii.output, argument.output);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(Work("lines.txt"), c.file);
        std::vector<std::string> args = {"--font", "fix", "--file", "lines.txt"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const RunResult r = Dxf(args);
        ASSERT_EQ(r.status, 0) << r.errors;
        if (c.sameAsArgument) {
            EXPECT_EQ(r.output, argument.output);
        } else if (c.options.empty()) {
            // The mark is skipped: the ASCII line alone.
            EXPECT_EQ(r.output, ascii.output);
        } else {
            EXPECT_NE(r.output, argument.output);
        }
    }
}

TEST_F(MojidxfRun, BadInputsAreOneLineAndAFailure) {
    struct Case {
        std::vector<std::string> args;
        std::string message;  // the start of the one line on standard error
    };
    const Case cases[] = {
        {{"--font", "fix", "--bogus", "A"}, "mojidxf: unknown option --bogus"},
        {{"--font", "fix", "--width"}, "mojidxf: --width needs a value"},
        {{"--font", "fix", "--width=1,5", "A"}, "mojidxf: --width: not a number"},
        {{"--font", "nofont", "A"}, "mojidxf: font file nofont.qs1 not found"},
        {{"A"}, "mojidxf: font file GOTHIC.qs1 not found"},
        {{"--font", "fix", "\x82\x60"}, "mojidxf: text argument 1 is not valid UTF-8"},
        {{"--font", "fix"}, "mojidxf: no text"},
        {{"--font", "fix", "--file", "missing.txt"}, "mojidxf: cannot read missing.txt: no such file or directory\n"},
        // Ranges in plain numbers, with their signs.
        {{"--font", "fix", "--pitch", "-70", "A"}, "mojidxf: --pitch: -70 lies outside -60 to 60\n"},
        {{"--font", "fix", "--width=0", "A"}, "mojidxf: --width: 0 lies outside 0.01 to 1000\n"},
        // A TrueType or OpenType font, by its name or by its first bytes.
        {{"--font", "Face.TTF", "A"}, "mojidxf: --font Face.TTF is a TrueType or OpenType font; make a stroke font of it "
                                      "with mojifont first (mojifont Face.TTF BASE, then --font BASE)\n"},
        {{"--font", "face", "A"}, "mojidxf: --font face is a TrueType or OpenType font;"},
        {{"--font", "collection", "A"}, "mojidxf: --font collection is a TrueType or OpenType font;"},
        {{"--font", "plain", "A"}, "mojidxf: font file plain.qs1 not found"},
        {{"--fill", "--r12", "A"}, "mojidxf: --fill needs R2000"},
        {{"--exchange", "missing.txt"}, "mojidxf: no exchange file missing.txt"},
        {{"--font", "fix", "--align", "centre", "A"}, "mojidxf: --align: \"centre\" is not left, center or right\n"},
    };
    WriteFile(Work("Face.TTF"), "");
    WriteFile(Work("face"), std::string("\0\1\0\0\0\x10", 6));
    WriteFile(Work("collection"), "ttcf\0\2");
    WriteFile(Work("plain"), "\0\1\0");  // too short for a signature
    for (const Case& c : cases) {
        const RunResult r = Dxf(c.args);
        SCOPED_TRACE(c.message);
        EXPECT_NE(r.status, 0);
        EXPECT_EQ(r.output, "");
        EXPECT_EQ(r.errors.rfind(c.message, 0), 0u) << r.errors;
        EXPECT_EQ(r.errors.find('\n'), r.errors.size() - 1) << r.errors;
    }
    // The missing font's message names both places tried.
    const RunResult r = Dxf({"--font", "nofont", "A"});
    EXPECT_NE(r.errors.find(dir_ / "work"), std::string::npos) << r.errors;
    EXPECT_NE(r.errors.find(dir_ / "prog/"), std::string::npos) << r.errors;
}

TEST_F(MojidxfRun, DefaultFontBesideTheProgram) {
    ASSERT_TRUE(DxfFont().Write(dir_ / "prog/GOTHIC"));
    const RunResult beside = Dxf({kUtf8AB});
    ASSERT_EQ(beside.status, 0) << beside.errors;
    const RunResult named = Dxf({"--font", "fix", kUtf8AB});
    EXPECT_EQ(beside.output, named.output);
    EXPECT_EQ(dxf_groups::Polylines(dxf_groups::Parse(beside.output)).size(), 3u);
}

TEST_F(MojidxfRun, OutputFileIsWholeOrAbsent) {
    const std::vector<std::string> args = {"--font", "fix", "--fill", kUtf8AB, kUtf8AB};
    const std::string expected = Dxf(args).output;
    ASSERT_GT(expected.size(), 4000u);

    // Written in full, with nothing else left beside it.
    std::vector<std::string> toFile = args;
    toFile.insert(toFile.end(), {"-o", "out.dxf"});
    RunResult r = Dxf(toFile);
    ASSERT_EQ(r.status, 0) << r.errors;
    EXPECT_EQ(r.output, "");
    EXPECT_EQ(ReadFile(Work("out.dxf")), expected);
    EXPECT_EQ(testing_support::ListDir(Work("")),
              (std::vector<std::string>{"fix.qs1", "fix.qs2", "out.dxf"}));

    // A write that fails part way (the file size limit): the run-time
    // error's status, the reason in words on standard error, nothing on
    // standard output, the old file as it was.
    RunOptions limited;
    limited.fileSizeLimit = 1000;
    WriteFile(Work("out.dxf"), "old");
    r = Dxf(toFile, limited);
    EXPECT_EQ(r.status, 101);
    EXPECT_EQ(r.output, "");
    EXPECT_EQ(r.errors, "mojidxf: cannot write out.dxf: file too large\n");
    EXPECT_EQ(ReadFile(Work("out.dxf")), "old");

    // Standard output on a full device, and into a file there is no room
    // for: the same, and no part of a message in the stream.
    RunOptions full;
    full.stdoutPath = "/dev/full";
    r = Dxf(args, full);
    EXPECT_EQ(r.status, 101);
    EXPECT_EQ(r.errors, "mojidxf: cannot write to standard output: no space left on device\n");
    full.stdoutPath = Work("stdout.dxf");
    full.fileSizeLimit = 1000;
    r = Dxf(args, full);
    EXPECT_EQ(r.status, 101);
    EXPECT_EQ(r.errors, "mojidxf: cannot write to standard output: file too large\n");
    const std::string part = ReadFile(Work("stdout.dxf"));
    EXPECT_EQ(expected.compare(0, part.size(), part), 0) << "not a part of the drawing: " << part.substr(part.size() - 40);
}

TEST_F(MojidxfRun, Utf8FileReadAsShiftJisIsHinted) {
    // With --sjis the lines are drawn as their bytes, as before; a file that
    // is UTF-8 (its second line here) gets one hint, a Shift-JIS one none.
    WriteFile(Work("utf8.txt"), "AB\n" + kUtf8AB + "\n" + kUtf8AB + "\n");
    WriteFile(Work("sjis.txt"), "AB\n\x82\x60\x82\x61\n");
    const RunResult utf8 = Dxf({"--font", "fix", "--sjis", "--file", "utf8.txt"});
    EXPECT_EQ(utf8.status, 0);
    EXPECT_EQ(utf8.errors, "mojidxf: utf8.txt line 2 looks like UTF-8; convert it with iconv -t CP932 (or leave out --sjis)\n");
    // The output is what the same bytes as arguments give.
    const RunResult asArguments = Dxf({"--font", "fix", "--sjis", "AB", kUtf8AB, kUtf8AB});
    EXPECT_EQ(utf8.output, asArguments.output);
    const RunResult sjis = Dxf({"--font", "fix", "--sjis", "--file", "sjis.txt"});
    EXPECT_EQ(sjis.status, 0);
    EXPECT_EQ(sjis.errors, "");
}

TEST_F(MojidxfRun, ThreadsTheSystemRefusesLeaveTheWorkToOneThread) {
    // A text long enough for the workers, with a process limit that the
    // program's own process already fills: no thread starts, and the same
    // file comes out of the one thread.
    if (testing_support::kSanitized) {
        GTEST_SKIP() << "the leak check at the end needs a thread of its own, which the process limit refuses";
    }
    if (::geteuid() == 0) {
        RunOptions probe;
        probe.unprivileged = true;
        if (testing_support::Run("/bin/true", {}, probe).status != 0) {
            GTEST_SKIP() << "running as root and unable to switch to an unprivileged user";
        }
    }
    ASSERT_EQ(::chmod(dir_.path().c_str(), 0755), 0);
    std::string text;
    for (int i = 0; i < 60; ++i) text += kUtf8AB;  // 120 glyphs a line
    // Four lines: the first layout is shared out among threads too.
    const std::vector<std::string> args = {"--font", "fix", "--fill", text, text, text, text};
    RunOptions one;
    one.unprivileged = true;
    one.env = {"MOJIDXF_THREADS=1"};
    const RunResult serial = Dxf(args, one);
    ASSERT_EQ(serial.status, 0) << serial.errors;
    ASSERT_GT(dxf_groups::Polylines(dxf_groups::Parse(serial.output)).size(), 100u);

    RunOptions limited = one;
    limited.env = {"MOJIDXF_THREADS=4"};
    const RunResult threaded = Dxf(args, limited);
    ASSERT_EQ(threaded.status, 0) << threaded.errors;
    EXPECT_TRUE(threaded.output == serial.output) << "a file of another content from 4 workers";
    limited.processLimit = 1;
    const RunResult refused = Dxf(args, limited);
    EXPECT_EQ(refused.status, 0) << refused.errors;
    EXPECT_EQ(refused.errors, "");
    EXPECT_TRUE(refused.output == serial.output) << "a file of another content without threads";
}

TEST_F(MojidxfRun, LinesLaidOutSideBySideMakeTheSameFile) {
    // Many lines of unequal length (empty ones and half-width ones among
    // them) are laid out in runs of lines on the workers, each run's handles
    // counted from the lines before it: the file must be the one a single
    // thread writes, for every kind of entity; and a point beyond the real
    // range in a late line stops the run alike.
    std::string text;
    for (int i = 0; i < 90; ++i) {
        std::string line;
        for (int k = 0; k < (i * 7) % 23; ++k) line += k % 3 == 0 ? std::string("a") : kUtf8AB;
        text += line + "\n";
    }
    WriteFile(Work("lines.txt"), text);
    struct Case {
        const char* name;
        std::vector<std::string> args;
    };
    const Case cases[] = {
        {"R2000", {}},
        {"R2000 with HATCH", {"--fill"}},
        {"R12", {"--r12"}},
        {"vertical, turned, centred", {"--vertical", "--angle", "30", "--align", "center", "--valign", "middle"}},
        {"a point beyond the real range", {"--origin", "3e38,0", "--step", "1e38"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args = {"--font", "fix", "--file", "lines.txt"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        RunResult results[3];
        const char* workers[] = {"MOJIDXF_THREADS=1", "MOJIDXF_THREADS=2", "MOJIDXF_THREADS=4"};
        for (int k = 0; k < 3; ++k) {
            RunOptions options;
            options.env = {workers[k]};
            results[k] = Dxf(args, options);
        }
        for (int k = 1; k < 3; ++k) {
            SCOPED_TRACE(workers[k]);
            EXPECT_EQ(results[k].status, results[0].status);
            EXPECT_EQ(results[k].errors, results[0].errors);
            EXPECT_TRUE(results[k].output == results[0].output) << "another file than one thread's";
        }
        if (c.args.size() > 1 && c.args[0] == "--origin") {
            EXPECT_NE(results[0].status, 0);
        } else {
            ASSERT_EQ(results[0].status, 0) << results[0].errors;
            EXPECT_GT(dxf_groups::Polylines(dxf_groups::Parse(results[0].output)).size(), 500u);
        }
    }
}

// The drawing goes out glyph by glyph, laid out a second time for it: the
// peak resident size of a text ten times as long is that of the text, for
// lines of 40 characters, one long line and many short lines alike, with
// one worker and four.
TEST_F(MojidxfRun, MemoryDoesNotGrowWithTheText) {
    if (testing_support::kSanitized) GTEST_SKIP() << "the sanitizer keeps freed memory aside";
    struct Shape {
        const char* name;
        int lines;
        int pairs;  // of kUtf8AB, a line
    };
    for (const Shape shape : {Shape{"lines of 40", 400, 20}, Shape{"one line", 1, 8000}, Shape{"short lines", 4000, 2}}) {
        std::string line;
        for (int i = 0; i < shape.pairs; ++i) line += kUtf8AB;
        std::string text;
        for (int i = 0; i < shape.lines; ++i) text += line + "\n";
        WriteFile(Work("1x.txt"), text);
        std::string longer;
        for (int i = 0; i < 10; ++i) longer += text;
        WriteFile(Work("10x.txt"), longer);
        for (const char* workers : {"MOJIDXF_THREADS=1", "MOJIDXF_THREADS=4"}) {
            SCOPED_TRACE(std::string(shape.name) + ", " + workers);
            long peak[2] = {0, 0};
            std::size_t bytes = 0;
            for (int k = 0; k < 2; ++k) {
                RunOptions options;
                options.env = {workers};
                options.stdoutPath = Work("out.dxf");
                const RunResult r = Dxf({"--font", "fix", "--fill", "--file", k == 0 ? "1x.txt" : "10x.txt"}, options);
                ASSERT_EQ(r.status, 0) << r.errors;
                peak[k] = r.peakRssKb;
                bytes = ReadFile(Work("out.dxf")).size();
            }
            // The text's lines are held (as read and as Shift-JIS), and the
            // workers' blocks (2 MiB) may be touched more in one run than in
            // another; the glyphs' points, a sixteenth of the drawing, are
            // not held.
            const long textKb = static_cast<long>(longer.size() / 1024);
            const long slackKb = 2 * textKb + 3072;
            ASSERT_GT(bytes / 1024 / 16, static_cast<std::size_t>(slackKb)) << "too small a drawing to tell";
            EXPECT_LT(peak[1], peak[0] + slackKb)
                << peak[0] << " KiB, ten times the text " << peak[1] << " KiB, " << bytes << " bytes of DXF";
        }
    }
}

output_targets::Program MojidxfRun::ToFile() const {
    return {dir_ / "prog/mojidxf", {"--font", "fix", "--fill", kUtf8AB, kUtf8AB}, dir_ / "work", "out.dxf", 101};
}

TEST_F(MojidxfRun, OutputGoesWhereItsNameLeads) { output_targets::ExpectEachTargetWrittenInPlace(ToFile()); }

TEST_F(MojidxfRun, OutputBeyondTheSizeLimitKeepsTheOldFile) {
    output_targets::ExpectSizeLimitKeepsTheOldFile(ToFile());
}

TEST_F(MojidxfRun, OutputNamingAnInputIsRefused) {
    // Each input as the output, by its own name, a symbolic link or a second
    // hard link: refused before anything is written, the input as it was.
    const std::string host = CrLf(Join({kSelection, {"cn1", "ch 0 0 1 0 \"" + kA + kB}}));
    WriteFile(Work("host.txt"), host);
    WriteFile(Work("lines.txt"), kUtf8AB + "\n");
    ASSERT_EQ(::symlink("lines.txt", Work("link.txt").c_str()), 0);
    ASSERT_EQ(::link(Work("host.txt").c_str(), Work("second.txt").c_str()), 0);
    const std::string font = ReadFile(Work("fix.qs2"));
    struct Case {
        std::vector<std::string> args;
        const char* message;  // the one line on standard error
    };
    const Case cases[] = {
        {{"--exchange", "host.txt", "-o", "host.txt"},
         "mojidxf: -o host.txt is the exchange file host.txt: choose another output file\n"},
        {{"--exchange", "host.txt", "--output=second.txt"},
         "mojidxf: -o second.txt is the exchange file host.txt: choose another output file\n"},
        {{"--file", "lines.txt", "-o", "lines.txt"},
         "mojidxf: -o lines.txt is the text file lines.txt: choose another output file\n"},
        {{"-o", "link.txt", "--file", "lines.txt"},
         "mojidxf: -o link.txt is the text file lines.txt: choose another output file\n"},
        {{"--file", "link.txt", "-o", "lines.txt"},
         "mojidxf: -o lines.txt is the text file link.txt: choose another output file\n"},
        {{"-o", "fix.qs2", "A"}, "mojidxf: -o fix.qs2 is the font file fix.qs2: choose another output file\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        std::vector<std::string> args = {"--font", "fix"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const RunResult r = Dxf(args);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.output, "");
        EXPECT_EQ(r.errors, c.message);
        EXPECT_EQ(ReadFile(Work("host.txt")), host);
        EXPECT_EQ(ReadFile(Work("lines.txt")), kUtf8AB + "\n");
        EXPECT_EQ(ReadFile(Work("fix.qs2")), font);
        EXPECT_EQ(testing_support::ListDir(Work("")), (std::vector<std::string>{"fix.qs1", "fix.qs2", "host.txt",
                                                                                "lines.txt", "link.txt", "second.txt"}));
    }
    // Another output name is no input: the same run writes it.
    const RunResult r = Dxf({"--font", "fix", "--file", "link.txt", "-o", "out.dxf"});
    EXPECT_EQ(r.status, 0) << r.errors;
    EXPECT_TRUE(testing_support::PathExists(Work("out.dxf")));
}

TEST_F(MojidxfRun, SignalAtEverySystemCallLeavesOldOrNewFile) {
    // SIGTERM at each system call of a run with -o, on the way in and out:
    // the target is the old file or the whole new one, and no temporary
    // file stays beside it.
    if (!testing_support::CanTraceChildren()) GTEST_SKIP() << "this system lets no test trace its child";
    const std::vector<std::string> args = {"--font", "fix", kUtf8AB, "-o", "out.dxf"};
    WriteFile(Work("out.dxf"), "old");
    RunOptions whole;
    whole.signalAtSystemCall = 1 << 30;
    const RunResult complete = Dxf(args, whole);
    ASSERT_EQ(complete.status, 0) << complete.errors;
    const std::string written = ReadFile(Work("out.dxf"));
    ASSERT_NE(written, "old");
    const int stops = complete.systemCallStops;
    ASSERT_GT(stops, 10);
    int old = 0;
    for (int stop = 0; stop < stops; ++stop) {
        SCOPED_TRACE("SIGTERM at stop " + std::to_string(stop) + " of " + std::to_string(stops));
        WriteFile(Work("out.dxf"), "old");
        RunOptions options;
        options.signalAtSystemCall = stop;
        options.interruptSignal = SIGTERM;
        const RunResult r = Dxf(args, options);
        ASSERT_TRUE(r.signalSent);
        const std::string now = ReadFile(Work("out.dxf"));
        EXPECT_TRUE(now == "old" || now == written) << now.substr(0, 40);
        old += now == "old";
        if (r.status != 0) {
            EXPECT_EQ(r.status, 128 + SIGTERM);
        }
        EXPECT_EQ(testing_support::ListDir(Work("")), (std::vector<std::string>{"fix.qs1", "fix.qs2", "out.dxf"}));
    }
    // Both ends were reached: stopped before the rename, and after it.
    EXPECT_GT(old, 0);
    EXPECT_LT(old, stops);
}

}  // namespace
