// The built mojicad, run as the host runs it: the program and its font list
// in one directory, started in the directory of the exchange file, which also
// holds the font.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <functional>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "tests/fixtures.h"
#include "tests/test_support.h"

using namespace fixtures;

namespace {

const std::string kNoText =
    "he\x95\xb6\x8e\x9a\x97\xf1\x82\xaa\x82\xa0\x82\xe8\x82\xdc\x82\xb9\x82\xf1";  // 文字列がありません

class MojicadRun : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(::mkdir((dir_ / "prog").c_str(), 0755), 0);
        ASSERT_EQ(::mkdir((dir_ / "work").c_str(), 0755), 0);
        program_ = dir_ / "prog/mojicad";
        testing_support::CopyFile(MOJICAD_PATH, program_);
        WriteFile(dir_ / "prog/mojicad.cfg", "fix a small fixture font\r\n");
        ASSERT_TRUE(ConverterFont().Write(dir_ / "work/fix"));
    }

    RunResult RunIt(const std::vector<std::string>& args, const std::string& locale = "C",
                    std::function<bool()> interruptWhen = nullptr) {
        RunOptions options;
        options.cwd = dir_ / "work";
        options.env = {"LC_ALL=" + locale};
        options.interruptWhen = std::move(interruptWhen);
        options.captureStderr = true;
        return testing_support::Run(program_, args, options);
    }

    std::string Work(const std::string& name) const { return dir_ / ("work/" + name); }
    void Host(const std::string& bytes) { WriteFile(Work("jwc_temp.txt"), bytes); }
    std::string Result() const { return ReadFile(Work("jwc_temp.txt")); }

    std::set<std::string> WorkFiles() const {
        std::set<std::string> names;
        DIR* d = ::opendir(Work("").c_str());
        if (d == nullptr) return names;
        while (dirent* e = ::readdir(d)) {
            std::string name = e->d_name;
            if (name != "." && name != "..") names.insert(name);
        }
        ::closedir(d);
        return names;
    }

    // After a session that ended in order: only the new exchange file is left.
    void ExpectEnded() const {
        EXPECT_EQ(WorkFiles(), (std::set<std::string>{"fix.qs1", "fix.qs2", "jwc_temp.txt"}));
    }

    TempDir dir_;
    std::string program_;
};

// "ch": Ａ (200 wide, 400 high) at (1000, 2000), then Ｂ's point one step on.
const std::vector<std::string> kHorizontalLines = {
    " 1.0000000000E+03  2.4000000000E+03  1.2000000000E+03  2.4000000000E+03",
    " 1.2000000000E+03  2.4000000000E+03  1.2000000000E+03  2.0000000000E+03",
    " 1.2000000000E+03  2.0000000000E+03  1.0000000000E+03  2.0000000000E+03",
    " 1.0000000000E+03  2.0000000000E+03  1.0000000000E+03  2.4000000000E+03",
    " 1.5000000000E+03  2.4000000000E+03  1.5000000000E+03  2.4000000000E+03",
};

// "cv": the glyph turned a quarter in its cell: its top at the pen, the cell
// width (600) along the writing direction, the height (300) across it; then
// the half-width B with half the cell height, half a step on.
const std::vector<std::string> kVerticalLines = {
    " 1.0000000000E+03  2.0000000000E+03  1.0000000000E+03  2.2000000000E+03",
    " 1.0000000000E+03  2.2000000000E+03  1.6000000000E+03  2.2000000000E+03",
    " 1.6000000000E+03  2.2000000000E+03  1.6000000000E+03  2.0000000000E+03",
    " 1.6000000000E+03  2.0000000000E+03  1.0000000000E+03  2.0000000000E+03",
    " 1.6000000000E+03  2.0500000000E+03  1.6000000000E+03  2.0500000000E+03",
};

// The banner, then the report of a failed operation: the number, and a place
// in the program as two groups of four hexadecimal digits.
void ExpectRuntimeError(const std::string& output, const std::string& number) {
    ASSERT_GE(output.size(), kBanner.size()) << output;
    EXPECT_EQ(output.substr(0, kBanner.size()), kBanner);
    EXPECT_TRUE(std::regex_match(output.substr(kBanner.size()),
                                 std::regex("Runtime error " + number + " at [0-9A-F]{4}:[0-9A-F]{4}\\.\r\n")))
        << output;
}

TEST_F(MojicadRun, CopyModeWithoutEchoWritesOnlyLineRecords) {
    Host(CrLf(kSelection));
    // The text word is not used in copy mode.
    RunResult r = RunIt({"-C", kB});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.output, kBanner);
    EXPECT_EQ(Result(), CrLf(Join({kHorizontalLines, kVerticalLines})));
    ExpectEnded();
}

TEST_F(MojicadRun, CopyModeWithEchoWritesTheOtherRecordsBack) {
    Host(CrLf(kSelection));
    RunResult r = RunIt({"-C1"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.output, kBanner);
    const std::vector<std::string> expected = Join({
        {
            "hd",
            "hk  2.5000000000E+00",
            "hs  5.0000000000E+01  1.0000000000E+02" + Repeat("  5.0000000000E+01", 14),
            "lg1",
            "ly3",
            "hcw  1.0000000000E+00  3.0000000000E+00  6.0000000000E+00" + Repeat("  1.0000000000E+00", 7),
            "hch  1.0000000000E+00  4.0000000000E+00  3.0000000000E+00" + Repeat("  1.0000000000E+00", 7),
            "hcd  1.0000000000E+00  1.0000000000E+00  0.0000000000E+00" + Repeat("  1.0000000000E+00", 7),
            "lt2",
            "lc-4",
            "pn7",
            "cn2",
        },
        kHorizontalLines,
        {"pt 1.0000000000E+00  2.0000000000E+00", "cn3"},
        kVerticalLines,
        {
            "ci 1.0000000000E+00  2.0000000000E+00  3.0000000000E+00",
            " 1.0000000000E+00  2.0000000000E+00  3.0000000000E+00  4.0000000000E+00",
            "cs 1.0000000000E+00  2.0000000000E+00  3.0000000000E+00  4.0000000000E+00 \"not drawn",
        },
    });
    EXPECT_EQ(Result(), CrLf(expected));
    ExpectEnded();
}

TEST_F(MojicadRun, CopyModeDirectionsHalfWidthAndBothFontFiles) {
    Host(CrLf({
        "hs" + Repeat(" 100", 16),
        "lg0",
        "hcw 1 3 1 1 1 1 1 1 1 1",
        "hch 1 4 1 1 1 1 1 1 1 1",
        "hcd 1 1 1 1 1 1 1 1 1 1",
        "cn2",
        // Without a table entry the sizes stay as they were.
        "lg16",
        "cn2",
        "lg0",
        "cn11",
        "ch 1000 2000 -1 0 \"" + kA,
        "ch 1000 2000 1 0 \"AB",
        "ch 1000 2000 0 0 \"" + kSecondFile + kC + kSecondFile,
        "ch 1000 2000 0 1 \"" + kB,
    }));
    RunResult r = RunIt({"/c"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.output, kBanner);
    EXPECT_EQ(Result(),
              CrLf({
                  // Direction (-1, 0): turned by pi, running left, upside down.
                  " 1.0000000000E+03  1.6000000000E+03  8.0000000000E+02  1.6000000000E+03",
                  " 8.0000000000E+02  1.6000000000E+03  8.0000000000E+02  2.0000000000E+03",
                  " 8.0000000000E+02  2.0000000000E+03  1.0000000000E+03  2.0000000000E+03",
                  " 1.0000000000E+03  2.0000000000E+03  1.0000000000E+03  1.6000000000E+03",
                  // Half-width A and B: cells 150 wide, half a step apart.
                  " 1.0000000000E+03  2.4000000000E+03  1.1000000000E+03  2.4000000000E+03",
                  " 1.1000000000E+03  2.4000000000E+03  1.1000000000E+03  2.0000000000E+03",
                  " 1.1000000000E+03  2.0000000000E+03  1.0000000000E+03  2.0000000000E+03",
                  " 1.0000000000E+03  2.0000000000E+03  1.0000000000E+03  2.4000000000E+03",
                  " 1.2500000000E+03  2.4000000000E+03  1.2500000000E+03  2.4000000000E+03",
                  // The zero vector points down; the missing Ｃ still advances.
                  " 1.0000000000E+03  2.0000000000E+03  1.0000000000E+03  2.0000000000E+03",
                  " 1.0000000000E+03  1.2000000000E+03  1.0000000000E+03  1.2000000000E+03",
                  // Direction (0, 1): a quarter turn.
                  " 6.0000000000E+02  2.1000000000E+03  6.0000000000E+02  2.1000000000E+03",
              }));
    ExpectEnded();
}

TEST_F(MojicadRun, IncomingLinesByTheTextFileConventions) {
    // A lone CR ends a line, a lone LF does not; the last line needs no line
    // end; nothing after the Ctrl-Z is read.
    Host("hs" + Repeat(" 100", 16) + "\rlg0\r\nhcw 1 3\r\nhch 1 4\r\nhcd 1 1\r\npt 1\n2\r\ncn2\r\n" +
         "ch 1000 2000 1 0 \"" + kA + kB + "\x1a" + "ch 0 0 1 0 \"" + kA + "\r\n");
    RunResult r = RunIt({"-C1"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(Result(), CrLf(Join({{"hd", "hs" + Repeat("  1.0000000000E+02", 16), "lg0",
                                    "hcw  1.0000000000E+00  3.0000000000E+00" + Repeat("  0.0000000000E+00", 8),
                                    "hch  1.0000000000E+00  4.0000000000E+00" + Repeat("  0.0000000000E+00", 8),
                                    "hcd  1.0000000000E+00  1.0000000000E+00" + Repeat("  0.0000000000E+00", 8),
                                    "pt 0.0000000000E+00  0.0000000000E+00", "cn2"},
                                   kHorizontalLines})));
    ExpectEnded();
}

TEST_F(MojicadRun, TextModeAtHostPointOne) {
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"sizes from the options; the blank between the words advances half a step",
         {"-W30", "-H60", "-S45", kA, "B"},
         {
             " 1.0000000000E+02  2.6000000000E+02  1.2000000000E+02  2.6000000000E+02",
             " 1.2000000000E+02  2.6000000000E+02  1.2000000000E+02  2.0000000000E+02",
             " 1.2000000000E+02  2.0000000000E+02  1.0000000000E+02  2.0000000000E+02",
             " 1.0000000000E+02  2.0000000000E+02  1.0000000000E+02  2.6000000000E+02",
             " 1.7250000000E+02  2.6000000000E+02  1.7250000000E+02  2.6000000000E+02",
         }},
        {"vertical: upright, one below the other",
         {"-D1", "-W30", "-S45", kA + "B"},
         {
             " 1.0000000000E+02  2.0000000000E+02  1.2000000000E+02  2.0000000000E+02",
             " 1.2000000000E+02  2.0000000000E+02  1.2000000000E+02  1.7000000000E+02",
             " 1.2000000000E+02  1.7000000000E+02  1.0000000000E+02  1.7000000000E+02",
             " 1.0000000000E+02  1.7000000000E+02  1.0000000000E+02  2.0000000000E+02",
             " 1.0500000000E+02  1.5500000000E+02  1.0500000000E+02  1.5500000000E+02",
         }},
        {"slanted by 45 degrees",
         {"-P45", "-W30", kA},
         {
             " 1.3000000000E+02  2.3000000000E+02  1.5000000000E+02  2.3000000000E+02",
             " 1.5000000000E+02  2.3000000000E+02  1.2000000000E+02  2.0000000000E+02",
             " 1.2000000000E+02  2.0000000000E+02  1.0000000000E+02  2.0000000000E+02",
             " 1.0000000000E+02  2.0000000000E+02  1.3000000000E+02  2.3000000000E+02",
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Host(kTextModeHost);
        RunResult r = RunIt(c.args);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.output, kBanner);
        EXPECT_EQ(Result(), CrLf(c.lines));
        ExpectEnded();
    }
}

TEST_F(MojicadRun, Utf8TextWordDrawsAsShiftJis) {
    const std::string expected = CrLf({
        " 1.0000000000E+02  2.3000000000E+02  1.2000000000E+02  2.0000000000E+02",
        " 1.2000000000E+02  2.0000000000E+02  1.0000000000E+02  2.3000000000E+02",
    });
    Host(kTextModeHost);
    RunResult sjis = RunIt({"-W30", "\x82\xa0"}, "C");
    EXPECT_EQ(sjis.status, 0);
    EXPECT_EQ(Result(), expected);
    Host(kTextModeHost);
    RunResult utf8 = RunIt({"-W30", "\xe3\x81\x82"}, "C.UTF-8");
    EXPECT_EQ(utf8.status, 0);
    EXPECT_EQ(Result(), expected);
    EXPECT_EQ(sjis.errors + utf8.errors, "");
    // The UTF-8 bytes where the locale is not UTF-8: drawn as Shift-JIS, as
    // they always were, with a hint.
    Host(kTextModeHost);
    RunResult raw = RunIt({"-W30", "\xe3\x81\x82"}, "C");
    EXPECT_EQ(raw.status, 0);
    EXPECT_NE(Result(), expected);
    EXPECT_EQ(raw.errors, "mojicad: the text looks like UTF-8, but the locale is not UTF-8, so it is drawn as "
                          "Shift-JIS; convert it with iconv -t CP932 (or set a UTF-8 locale)\n");
}

TEST_F(MojicadRun, Utf8ExchangeFileIsHinted) {
    // A text item in UTF-8 (line 3, and again on line 4) in the Shift-JIS
    // exchange file: converted as its bytes, with one hint naming the first.
    const std::string utf8A = "\xef\xbc\xa1";  // Ａ in UTF-8
    const std::vector<std::string> records = {"cn1", "ch 1000 2000 1 0 \"" + kA + kB, "ch 0 0 1 0 \"" + utf8A,
                                              "cv 0 0 0 -1 \"" + utf8A};
    Host(CrLf(records));
    RunResult r = RunIt({"-C"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.errors, "mojicad: jwc_temp.txt line 3 looks like UTF-8; convert it with iconv -t CP932 (the file is "
                        "Shift-JIS)\n");
    const std::string withUtf8 = Result();
    // The fixture font has no glyph for those bytes taken as Shift-JIS: the
    // result is the Shift-JIS lines' alone, which draw as before.
    Host(CrLf({records[0], records[1]}));
    r = RunIt({"-C"});
    EXPECT_EQ(r.errors, "");
    EXPECT_EQ(withUtf8, Result());
    EXPECT_GT(Result().size(), 100u);
}

TEST_F(MojicadRun, HelpPrintsTheUsageAndTouchesNoFile) {
    Host(kTextModeHost);
    WriteFile(Work("jwc_temp.$$$"), "old");
    const std::set<std::string> before = WorkFiles();
    for (const char* word : {"--help", "/?", "-?"}) {
        SCOPED_TRACE(word);
        RunResult r = RunIt({"-W30", word, "A"});
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.errors, "");
        EXPECT_EQ(r.output.rfind(kBanner + "\r\nusage: mojicad ", 0), 0u) << r.output;
        EXPECT_NE(r.output.find(dir_ / "prog/mojicad.cfg"), std::string::npos) << r.output;
        EXPECT_EQ(r.output.substr(r.output.size() - 3), ".\r\n");
        EXPECT_EQ(Result(), kTextModeHost);
        EXPECT_EQ(ReadFile(Work("jwc_temp.$$$")), "old");
        EXPECT_EQ(WorkFiles(), before);
    }
}

TEST_F(MojicadRun, NothingToDraw) {
    Host(kTextModeHost);
    RunResult r = RunIt({});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.output, kBanner);
    EXPECT_EQ(Result(), kNoText + "\r\n");
    ExpectEnded();
    // Options alone and '=' words are no text either.
    Host(kTextModeHost);
    r = RunIt({"-W5", "=x"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(Result(), kNoText + "\r\n");
}

TEST_F(MojicadRun, WithoutExchangeFileNothingIsTouched) {
    const std::set<std::string> before = WorkFiles();
    RunResult r = RunIt({"-C1"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.output, kBanner);
    EXPECT_EQ(WorkFiles(), before);
    // Not even a leftover moved-aside copy.
    WriteFile(Work("jwc_temp.$$$"), "old");
    r = RunIt({"A"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.output, kBanner);
    EXPECT_EQ(ReadFile(Work("jwc_temp.$$$")), "old");
    EXPECT_FALSE(PathExists(Work("jwc_temp.txt")));
}

TEST_F(MojicadRun, LeftoverMovedAsideCopyIsReplaced) {
    WriteFile(Work("jwc_temp.$$$"), CrLf({"ch 0 0 1 0 \"" + kA}));
    Host(CrLf({"hp 1 100 200"}));
    RunResult r = RunIt({"-W30", "-H60", "B"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(Result(), CrLf({" 1.0500000000E+02  2.6000000000E+02  1.0500000000E+02  2.6000000000E+02"}));
    ExpectEnded();
}

TEST_F(MojicadRun, MissingFontListOrFont) {
    struct Case {
        const char* name;
        const char* list;  // nullptr: no font list
        std::vector<std::string> args;
        std::string message;
    };
    const Case cases[] = {
        {"no font list", nullptr, {"-C1"}, kNoFontList},
        {"no such font", "nofont\r\n", {"A"}, "he" + kFontFile + "nofont" + kNotFound},
        {"no usable line of that number", " comment\r\nfix\r\n", {"-F1", "-C"}, "he" + kFontFile + kNotFound},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.list) {
            WriteFile(dir_ / "prog/mojicad.cfg", c.list);
        } else {
            ASSERT_EQ(::unlink((dir_ / "prog/mojicad.cfg").c_str()), 0);
        }
        Host(CrLf({"hp 1 100 200", "ch 0 0 1 0 \"" + kA}));
        RunResult r = RunIt(c.args);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.output, kBanner);
        EXPECT_EQ(Result(), c.message + "\r\n");
        ExpectEnded();
    }
}

TEST_F(MojicadRun, LongFontNameKeepsTheMessageTo255Bytes) {
    const std::string name(250, 'f');
    WriteFile(dir_ / "prog/mojicad.cfg", name + "\r\n");
    Host(CrLf({"hp 1 100 200"}));
    RunResult r = RunIt({"A"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(Result(), "he" + (kFontFile + name + kNotFound).substr(0, 255) + "\r\n");
    ExpectEnded();
}

TEST_F(MojicadRun, SecondFontFileMissingInTheMiddleOfARun) {
    ASSERT_EQ(::unlink(Work("fix.qs2").c_str()), 0);
    for (const char* option : {"-C", "-C1"}) {
        SCOPED_TRACE(option);
        const std::string host = CrLf(Join({kSelection, {"ch 0 0 1 0 \"" + kA + kSecondFile + kA, "ch 0 0 1 0 \"" + kA}}));
        Host(host);
        RunResult r = RunIt({option});
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.output, kBanner + "fix.qs2 not found at 3001\r\n");
        // Nothing of the conversion so far reaches the host, and the host's
        // own lines are not lost: they stay aside.
        EXPECT_EQ(Result(), "he" + kFontFile + "fix.qs2" + kNotFound + "\r\n");
        EXPECT_EQ(WorkFiles(), (std::set<std::string>{"fix.qs1", "jwc_temp.$$$", "jwc_temp.txt"}));
        EXPECT_EQ(ReadFile(Work("jwc_temp.$$$")), host);
    }
}

TEST_F(MojicadRun, NumberBeyondTheRealRangeStopsTheRun) {
    const std::string scales = "hs" + Repeat(" 1E38", 16);
    const std::string noGap = "hcd 0 0 0 0 0 0 0 0 0 0";
    struct Case {
        const char* name;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        // Text type 1 draws normally; text type 2 draws points far beyond the range.
        {"line end points",
         {scales, "hcw 1E-38 1E38 1 1 1 1 1 1 1 1", "hch 1E-38 1E38 1 1 1 1 1 1 1 1", noGap, "cn1",
          "ch 0 0 1 0 \"" + kA, "cn2", "ch 0 0 1 0 \"" + kA}},
        // The sizes themselves, with nothing to draw.
        {"cell sizes",
         {"ch 0 0 1 0 \"" + kA, scales, "hcw 1E38 1 1 1 1 1 1 1 1 1", "hch 1 1 1 1 1 1 1 1 1 1", noGap, "cn1",
          "ch 0 0 1 0 \"" + kC}},
        {"step from width and gap",
         {scales, "hcw 1E-38 1 1 1 1 1 1 1 1 1", "hch 1E-38 1 1 1 1 1 1 1 1 1",
          "hcd 1.7E38 0 0 0 0 0 0 0 0 0", "hcw 1.7E38 1 1 1 1 1 1 1 1 1", "cn1"}},
        // Width and step 1E38 are within the range, two of them are not.
        {"pen advance",
         {scales, "hcw 1 1 1 1 1 1 1 1 1 1", "hch 1 1 1 1 1 1 1 1 1 1", noGap, "cn1",
          "ch 0 0 1 0 \"" + kC + kC}},
        {"direction slope", {"ch 0 0 1E-30 1E30 \"" + kC}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string host = CrLf(c.lines);
        Host(host);
        RunResult r = RunIt({"-C1"});
        EXPECT_EQ(r.status, 205);
        ExpectRuntimeError(r.output, "205");
        // The host finds a message saying why in the exchange file, and its
        // own lines beside it.
        EXPECT_EQ(Result(), Placeholder(RuntimeErrorReason("205", kOverflowWords)));
        EXPECT_EQ(ReadFile(Work("jwc_temp.$$$")), host);
        EXPECT_EQ(ExchangeLeftovers(Work("")), std::vector<std::string>{});
        ASSERT_EQ(::unlink(Work("jwc_temp.$$$").c_str()), 0);
    }
}

TEST_F(MojicadRun, ReadOnlyDirectoryStopsWithAccessDenied) {
    std::vector<std::string> prefix;
    if (::geteuid() == 0) {
        // Permissions do not bind root: run as an unprivileged user.
        const char* setpriv = "/usr/bin/setpriv";
        if (::access(setpriv, X_OK) != 0) GTEST_SKIP() << "running as root and no setpriv to drop privileges";
        prefix = {setpriv, "--reuid=65534", "--regid=65534", "--clear-groups"};
        ASSERT_EQ(::chmod(dir_.path().c_str(), 0755), 0);
    }
    const std::string host = CrLf({"hp 1 100 200", "ch 0 0 1 0 \"" + kA});
    struct Case {
        const char* name;
        bool leftover;
    };
    // The lock file cannot be created: nothing is touched, with or without a
    // leftover copy.
    for (const Case& c : {Case{"no leftover", false}, Case{"a leftover copy", true}}) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(::chmod(Work("").c_str(), 0755), 0);
        Host(host);
        if (c.leftover) WriteFile(Work("jwc_temp.$$$"), "old");
        ASSERT_EQ(::chmod(Work("").c_str(), 0555), 0);
        RunResult r;
        if (prefix.empty()) {
            r = RunIt({"-W30", "A"});
        } else {
            std::vector<std::string> args(prefix.begin() + 1, prefix.end());
            args.push_back(program_);
            args.push_back("-W30");
            args.push_back("A");
            RunOptions options;
            options.cwd = Work("");
            options.env = {"LC_ALL=C"};
            r = testing_support::Run(prefix[0], args, options);
        }
        EXPECT_EQ(r.status, 5);
        ExpectRuntimeError(r.output, "005");
        EXPECT_EQ(Result(), host);
        EXPECT_EQ(PathExists(Work("jwc_temp.$$$")), c.leftover);
        EXPECT_EQ(ExchangeLeftovers(Work("")), std::vector<std::string>{});
    }
    ASSERT_EQ(::chmod(Work("").c_str(), 0755), 0);
}

TEST_F(MojicadRun, InterruptLeavesTheHostsLinesAside) {
    // Many text records of missing characters, each ending in a drawn Ａ:
    // a run that writes all along, interrupted once its first block of line
    // records is in the new file.
    std::string line = "ch 1000 2000 1 0 \"" + Repeat(kC, 110) + kA + "\r\n";
    std::string host = "hs" + Repeat(" 1", 16) + "\r\n";
    host.reserve(host.size() + line.size() * 60000);
    for (int i = 0; i < 60000; ++i) host += line;
    Host(host);
    RunResult r = RunIt({"-C1"}, "C", [&] { return ResultBegun(Work("")); });
    EXPECT_EQ(r.status, 255);
    EXPECT_EQ(r.output, kBanner);
    EXPECT_EQ(ExchangeLeftovers(Work("")), std::vector<std::string>{});
    EXPECT_EQ(Result(), Placeholder(kInterruptedReason));
    EXPECT_TRUE(ReadFile(Work("jwc_temp.$$$")) == host) << "the moved-aside copy differs from the host's file";
}

}  // namespace
