// The built mojixy, run as a user runs it: the program and its configuration
// file in one directory, the font in the working directory.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "tests/fixtures.h"
#include "tests/test_support.h"

using namespace fixtures;

namespace {

const std::vector<std::string> kUsage = {
    "QS to coordinates 0.04 (94/07/22)",
    "usage:",
    "        mojixy [option] string > outfile",
    "          -FONT=       font name",
    "          -SIZE=       size(mm)",
    "          -WIDTH=      width(mm)",
    "          -HEIGHT=     height(mm)",
    "          -PITCH=      pitch(dig)",
    "          -STEP=       step(mm)",
    "",
};

// The letter A at width 10, height 10, from the left edge.
const std::vector<std::string> kLetterA = {
    " 0.0000000000E+00  0.0000000000E+00",
    " 4.9951124145E+00  0.0000000000E+00",
    " 2.4975562072E+00  1.0000000000E+01",
    " 0.0000000000E+00  0.0000000000E+00",
    "",
    " 4.8875855327E-01  8.0449657869E+00",
    " 4.8875855327E-01  8.0449657869E+00",
    "",
    "",
};

class MojixyRun : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(::mkdir((dir_ / "prog").c_str(), 0755), 0);
        ASSERT_EQ(::mkdir((dir_ / "work").c_str(), 0755), 0);
        program_ = dir_ / "prog/mojixy";
        testing_support::CopyFile(MOJIXY_PATH, program_);
        // Lower-case files: the upper-case font name still finds them.
        ASSERT_TRUE(DumperFont().Write(dir_ / "work/fix"));
    }

    testing_support::RunResult RunIt(const std::vector<std::string>& args,
                                     const std::string& locale = "C",
                                     const std::string& stdoutPath = "") {
        RunOptions options;
        options.cwd = dir_ / "work";
        options.env = {"LC_ALL=" + locale};
        options.stdoutPath = stdoutPath;
        options.captureStderr = true;
        return testing_support::Run(program_, args, options);
    }

    void Config(const std::string& name, const std::string& bytes) {
        WriteFile(dir_ / ("prog/" + name), bytes);
    }

    TempDir dir_;
    std::string program_;
};

TEST_F(MojixyRun, ConfigurationBesideTheProgram) {
    Config("mojixy.cfg", "FONT=fix\r\nSIZE=10\r\n");
    // A, then Ｂ's empty glyph, a blank and Ｃ without glyphs.
    std::vector<std::string> expected = kLetterA;
    expected.push_back("");
    auto r = RunIt({"AB", "C"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.output, CrLf(expected));
}

TEST_F(MojixyRun, OptionsSlantAndBothFontFiles) {
    auto r = RunIt({"-FONT=fix", "-WIDTH=8", "-HEIGHT=6", "-STEP=12", "-PITCH=30", "A",
                    "\x98\x9f"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.output, CrLf({" 0.0000000000E+00  0.0000000000E+00",
                              " 3.9960899316E+00  0.0000000000E+00",
                              " 5.4621465809E+00  6.0000000000E+00",
                              " 0.0000000000E+00  0.0000000000E+00",
                              "",
                              " 3.1778647402E+00  4.8269794721E+00",
                              " 3.1778647402E+00  4.8269794721E+00",
                              "",
                              "",
                              " 1.5464101615E+01  6.0000000000E+00",
                              " 2.3456281478E+01  6.0000000000E+00",
                              " 1.9992179863E+01  0.0000000000E+00",
                              " 1.2000000000E+01  0.0000000000E+00",
                              " 1.5464101615E+01  6.0000000000E+00",
                              "",
                              ""}));
}

TEST_F(MojixyRun, OtherConfigurationFileByName) {
    Config("mojixy.cfg", "FONT=none\r\n");
    Config("other.cfg", "FONT=fix\r\nHEIGHT=20\r\n");
    auto r = RunIt({"A", "=other.cfg"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.output, CrLf({" 0.0000000000E+00  0.0000000000E+00",
                              " 4.9951124145E+00  0.0000000000E+00",
                              " 2.4975562072E+00  2.0000000000E+01",
                              " 0.0000000000E+00  0.0000000000E+00",
                              "",
                              " 4.8875855327E-01  1.6089931574E+01",
                              " 4.8875855327E-01  1.6089931574E+01",
                              "",
                              ""}));
}

TEST_F(MojixyRun, UsageText) {
    Config("mojixy.cfg", "FONT=fix\r\n");
    const std::vector<std::vector<std::string>> argLists = {
        {},                    // no arguments: the configuration is not even read
        {"-SIZE=5"},           // no text
        {"-FONT=", "A"},       // the font name emptied on the command line
        {"\t", " "},           // only separators: no words at all
    };
    for (const auto& args : argLists) {
        auto r = RunIt(args);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.output, CrLf(kUsage)) << args.size();
    }
}

TEST_F(MojixyRun, WordsSplitInsideQuotedArguments) {
    // One argument holding a blank and a tab is two words, joined by one blank.
    auto r1 = RunIt({"-FONT=fix", "AB\tC"});
    auto r2 = RunIt({"-FONT=fix -SIZE=10", "AB", "C"});
    EXPECT_EQ(r1.status, 0);
    EXPECT_EQ(r1.output, r2.output);
    std::vector<std::string> expected = kLetterA;
    expected.push_back("");
    EXPECT_EQ(r1.output, CrLf(expected));
}

TEST_F(MojixyRun, MissingSecondFontFileAtItsFirstCode) {
    ASSERT_EQ(::unlink((dir_ / "work/fix.qs2").c_str()), 0);
    auto r = RunIt({"-FONT=fix", "A\x98\x9f" "A"});
    EXPECT_EQ(r.status, 0);
    std::vector<std::string> expected = kLetterA;
    expected.push_back("FIX.qs2 not found at 3001");
    EXPECT_EQ(r.output, CrLf(expected));
}

TEST_F(MojixyRun, MissingOrUnreadableFirstFontFile) {
    auto missing = RunIt({"-FONT=nofont", "A"});
    EXPECT_EQ(missing.status, 0);
    EXPECT_EQ(missing.output, "NOFONT.qs1 not found at 0321\r\n");
    ASSERT_EQ(::mkdir((dir_ / "work/dirfont.qs1").c_str(), 0755), 0);
    auto directory = RunIt({"-FONT=dirfont", "A"});
    EXPECT_EQ(directory.status, 0);
    EXPECT_EQ(directory.output, "DIRFONT.qs1 not found at 0321\r\n");
}

TEST_F(MojixyRun, DamagedFonts) {
    // Glyph data that run past the end of the file read as end markers.
    font::StrokeFontWriter w;
    w.SetGlyphData(0x0321, font::PackTenBitValues({1, 2, 3, 4, 5, 6, 7, 8}));
    ASSERT_TRUE(w.Write(dir_ / "work/cut"));
    auto cut = RunIt({"-FONT=cut", "A"});
    EXPECT_EQ(cut.status, 0);
    EXPECT_EQ(cut.output, CrLf({" 4.8875855327E-03  9.9804496579E+00",
                                " 1.4662756598E-02  9.9608993157E+00",
                                " 2.4437927664E-02  9.9413489736E+00",
                                " 3.4213098729E-02  9.9217986315E+00",
                                " 4.8875855327E-03  9.9804496579E+00",
                                "",
                                ""}));
    // An empty file: every index entry lies past its end, so no glyph exists.
    WriteFile(dir_ / "work/EMPTY.qs1", "");
    auto empty = RunIt({"-FONT=empty", "AB"});
    EXPECT_EQ(empty.status, 0);
    EXPECT_EQ(empty.output, "");
    // An index cut in the middle: the entries before the cut still work.
    std::string whole = ReadFile(dir_ / "work/fix.qs1");
    WriteFile(dir_ / "work/SHORT.qs1", whole.substr(0, 2 + 4 * (2 * 94 + 1) + 2));
    auto shortIndex = RunIt({"-FONT=short", "AB"});
    EXPECT_EQ(shortIndex.status, 0);
    EXPECT_EQ(shortIndex.output, "");
}

TEST_F(MojixyRun, TextFromUtf8Locale) {
    auto sjis = RunIt({"-FONT=fix", "\x98\x9f"}, "C");
    auto utf8 = RunIt({"-FONT=fix", "\xe5\xbc\x8c"}, "C.UTF-8");
    EXPECT_EQ(sjis.status, 0);
    EXPECT_EQ(utf8.status, 0);
    EXPECT_FALSE(sjis.output.empty());
    EXPECT_EQ(utf8.output, sjis.output);
    EXPECT_EQ(sjis.errors + utf8.errors, "");
    // In the C locale the same bytes are Shift-JIS and mean something else:
    // drawn so, with a hint.
    auto raw = RunIt({"-FONT=fix", "\xe5\xbc\x8c"}, "C");
    EXPECT_NE(raw.output, sjis.output);
    EXPECT_EQ(raw.errors, "mojixy: the text looks like UTF-8, but the locale is not UTF-8, so it is drawn as "
                          "Shift-JIS; convert it with iconv -t CP932 (or set a UTF-8 locale)\n");
}

TEST_F(MojixyRun, FullStandardOutputIsRuntimeError101) {
    const std::vector<std::vector<std::string>> argLists = {{"-FONT=fix", "A"}, {}};
    for (const auto& args : argLists) {
        auto r = RunIt(args, "C", "/dev/full");
        EXPECT_EQ(r.status, 101) << args.size();
    }
}

TEST_F(MojixyRun, InterruptEndsWithStatus255AndNoMessage) {
    // A long output into a pipe that nobody reads: the program blocks on
    // writing until Ctrl-C arrives.
    font::StrokeFontWriter w;
    font::Contour many;
    for (int i = 0; i < 1000; ++i) many.push_back({i, i % 2 ? 0 : 1023});
    w.SetGlyph(0x0321, {many});
    ASSERT_TRUE(w.Write(dir_ / "work/big"));
    std::string fifo = dir_ / "out.fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    RunOptions options;
    options.cwd = dir_ / "work";
    options.env = {"LC_ALL=C"};
    options.stdoutPath = fifo;
    options.interruptAfterMs = 500;
    auto r = testing_support::Run(program_, {"-FONT=big", std::string(200, 'A')}, options);
    char first[64];
    ssize_t n = ::read(reader, first, sizeof first);
    ::close(reader);
    EXPECT_EQ(r.status, 255);
    // Whatever reached the pipe is point lines, no message.
    ASSERT_GT(n, 0);
    EXPECT_EQ(std::string(first, 2), " 0");
}

}  // namespace
