// The Windows build (mojicad.exe and mojixy.exe, cross-built) run under Wine
// on the inputs of the Linux end-to-end tests, next to the Linux build on the
// same inputs: standard output, the exit status and every file left in the
// host's directory must agree byte for byte. The programs are those of the
// Windows bundle as a user unpacks it (MOJI_WINDOWS_BIN_DIR, the folder
// into which scripts/test-windows.sh unpacks moji-windows-VERSION.zip); the
// bundle's own parts, try-mojicad.bat on its sample and mojifont.exe on the
// IPA fonts, are checked against the Linux build too (WindowsBundle).
//
// How Shift-JIS text reaches the Windows programs: Wine turns the Unix
// arguments into Unicode by the Unix locale's character set, and the
// programs take the command line in Unicode (GetCommandLineW): mojicad and
// mojixy turn it into code page 932, so a text passed in UTF-8 arrives as
// its Shift-JIS bytes: あ, passed as E3 81 82, arrives as 82 A0
// (ShiftJisBytesArriveOnTheCommandLine checks exactly that), whatever the
// ANSI code page of Wine's Windows locale, which Wine takes from the same
// Unix locale (ArgumentsMeanTheSameInEveryCodePage); the tools take it in
// UTF-8. The locale has
// to exist on the machine (`localedef -i ja_JP -f UTF-8 ja_JP.UTF-8`, which
// scripts/test-windows.sh runs); without it Wine falls back to code page
// 1252. File names take the same road: a file that the Windows program names
// in Shift-JIS has the UTF-8 spelling of that name on the Unix side.
//
// Wine writes the command line from the Unix arguments the way the C runtime
// reads it back: the program's path and every argument that is empty or holds
// a blank or a tab go in quotation marks, and a quotation mark inside an
// argument gets a backslash. The programs take all of that as text, so such
// arguments are compared with Linux runs given the words that Windows sees.
//
// Under LC_ALL=C.UTF-8 Wine's ANSI code page is 1252 instead; file names
// still reach the Unix side in UTF-8, so a test can tell whether the programs
// take their names as code page 932 whatever the ANSI code page is.
//
// Wine maps the Unix root to drive Z:, so /tmp/x is Z:\tmp\x for the Windows
// programs. What a Unix shell cannot do, starting a program without a
// console, raising console events in it, and holding a file shared with no
// one (as a run holds the folder's lock) while it runs,
// tests/windows/launcher.cpp does (launcher.exe, which
// scripts/test-windows.sh builds beside the unpacked bundle's folder, not in
// it).
//
// The tests skip where Wine, the .exe files or the locale are missing, and
// fail instead when CI=true: there they must run.
#include <fcntl.h>
#include <locale.h>
#include <sys/stat.h>
#include <unistd.h>
#include <dirent.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstdio>
#include <cmath>
#include <sstream>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "font/codes.h"
#include "font/jis_unicode.h"
#include "tests/fixtures.h"
#include "tests/test_support.h"

using namespace fixtures;

namespace {

const std::string kWindowsBinDir = MOJI_WINDOWS_BIN_DIR;
const std::string kLauncher = kWindowsBinDir + "/../launcher.exe";
// The Unix locale under which Wine's ANSI code page is 932, and one under
// which it is 1252.
const char* const kJapaneseLocale = "ja_JP.UTF-8";
const char* const kWesternLocale = "C.UTF-8";

// Why the Windows programs cannot run here; empty when they can.
std::string Unavailable() {
    if (kWindowsBinDir.empty()) {
        return "this build has no MOJI_WINDOWS_BIN_DIR (scripts/test-windows.sh configures one)";
    }
    if (testing_support::WineProgram().empty()) {
        return "Wine is not installed (scripts/test-windows.sh installs it)";
    }
    for (const char* exe : {"mojicad.exe", "mojixy.exe"}) {
        const std::string path = kWindowsBinDir + "/" + exe;
        if (::access(path.c_str(), R_OK) != 0) {
            return path + " is missing (scripts/test-windows.sh unpacks the bundle there)";
        }
    }
    locale_t japanese = ::newlocale(LC_CTYPE_MASK, kJapaneseLocale, static_cast<locale_t>(0));
    if (japanese == static_cast<locale_t>(0)) {
        return std::string("the locale ") + kJapaneseLocale +
               " is missing, so Wine would not use code page 932 (scripts/test-windows.sh makes it)";
    }
    ::freelocale(japanese);
    return std::string();
}

bool InCi() {
    const char* ci = std::getenv("CI");
    return ci != nullptr && std::string(ci) == "true";
}

void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// The Unix spelling, for Wine, of a Shift-JIS argument or file name: UTF-8,
// which Wine turns back into the Shift-JIS bytes in code page 932.
std::string ForWine(const std::string& sjis) {
    std::string out;
    for (std::size_t i = 0; i < sjis.size(); ++i) {
        const unsigned char b = static_cast<unsigned char>(sjis[i]);
        if (b < 0x80) {
            out += static_cast<char>(b);
            continue;
        }
        if (!font::IsLeadByte(b) || i + 1 == sjis.size()) throw std::invalid_argument("not Shift-JIS: " + sjis);
        const unsigned char trail = static_cast<unsigned char>(sjis[++i]);
        const char32_t cp = font::UnicodeOfJis(font::SjisToJis(static_cast<std::uint16_t>(b << 8 | trail)));
        if (cp == 0) throw std::invalid_argument("no JIS X 0208 character: " + sjis);
        AppendUtf8(out, cp);
    }
    return out;
}

std::vector<std::string> ForWine(const std::vector<std::string>& args) {
    std::vector<std::string> out;
    for (const std::string& a : args) out.push_back(ForWine(a));
    return out;
}

void MakeDirectory(const std::string& path) {
    if (::mkdir(path.c_str(), 0755) != 0) throw std::runtime_error("cannot make " + path);
}

// What a directory holds: each name with its contents, or "<directory>".
std::map<std::string, std::string> FilesIn(const std::string& dir) {
    std::map<std::string, std::string> files;
    DIR* d = ::opendir(dir.c_str());
    if (d == nullptr) return files;
    while (dirent* e = ::readdir(d)) {
        const std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        struct stat st;
        const std::string path = dir + "/" + name;
        if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
            files[name] = "<directory>";
        } else {
            files[name] = ReadFile(path);
        }
    }
    ::closedir(d);
    return files;
}

// One build's copy of the setting, laid out as a user does: a directory with
// the program and its configuration file, and work/, the current directory.
class Side {
public:
    Side(bool windows, const std::string& program) : windows_(windows), program_(program) {
        MakeDirectory(dir_ / "work");
    }

    // Copies the program into the directory progDir as name (its Linux
    // spelling without ".exe"; names are Shift-JIS).
    void Install(const std::string& progDir = "prog", const std::string& name = "") {
        InstallInUnixDirectory(Unix(progDir), name);
    }

    // The same with the directory's Unix spelling, the same on both sides
    // (for names that Shift-JIS cannot spell).
    void InstallInUnixDirectory(const std::string& unixDir, const std::string& name = "") {
        progDirUnix_ = unixDir;
        MakeDirectory(dir_ / progDirUnix_);
        const std::string base = name.empty() ? program_ : name;
        programPath_ = Prog(windows_ ? base + ".exe" : base);
        testing_support::CopyFile(windows_ ? kWindowsBinDir + "/" + program_ + ".exe"
                                           : (program_ == "mojixy" ? MOJIXY_PATH : MOJICAD_PATH),
                                  programPath_);
    }

    // A Shift-JIS name as this side's Unix file system spells it.
    std::string Unix(const std::string& sjisName) const { return windows_ ? ForWine(sjisName) : sjisName; }
    std::string Prog(const std::string& name) const { return dir_ / (progDirUnix_ + "/" + Unix(name)); }
    std::string Work(const std::string& name) const { return dir_ / Unix("work/" + name); }
    // A name in the current directory spelt for Unix alike on both sides.
    std::string WorkUnix(const std::string& unixName) const { return dir_ / ("work/" + unixName); }
    std::string Root(const std::string& name) const { return dir_ / name; }
    // A full path as this side's program names it: for Wine on drive Z:.
    std::string Native(const std::string& unixPath) const {
        if (!windows_) return unixPath;
        std::string path = "Z:" + unixPath;
        for (char& c : path) {
            if (c == '/') c = '\\';
        }
        return path;
    }
    // The directory separator of this side's names.
    std::string Separator() const { return windows_ ? "\\" : "/"; }

    // Runs the program with args as the Unix argv; the locale is the one the
    // arguments are meant for (for Wine: the one that picks its code page).
    RunResult RunRaw(const std::vector<std::string>& args, const std::string& locale,
                     RunOptions options = RunOptions()) const {
        options.cwd = dir_ / "work";
        options.env.push_back("LC_ALL=" + locale);
        // Wine's own complaints, if any, go with the result.
        if (windows_) options.captureStderr = true;
        if (windows_) return testing_support::RunUnderWine(programPath_, args, options);
        return testing_support::Run(programPath_, args, options);
    }

    // Runs the program with Shift-JIS args: as bytes in the C locale on
    // Linux, in UTF-8 under the Japanese locale for Wine.
    RunResult Run(const std::vector<std::string>& args, RunOptions options = RunOptions()) const {
        if (windows_) return RunRaw(ForWine(args), kJapaneseLocale, options);
        return RunRaw(args, "C", options);
    }

    // Runs the Windows program through launcher.exe: the launcher's own
    // arguments, then the program's path and its Shift-JIS args. The status
    // is the program's.
    RunResult RunLaunched(const std::vector<std::string>& launcherArgs, const std::vector<std::string>& args,
                          RunOptions options = RunOptions()) const {
        std::vector<std::string> all = launcherArgs;
        all.push_back(Native(programPath_));
        for (const std::string& a : ForWine(args)) all.push_back(a);
        options.cwd = dir_ / "work";
        options.env.push_back(std::string("LC_ALL=") + kJapaneseLocale);
        return testing_support::RunUnderWine(kLauncher, all, options);
    }

    // What the current directory holds: each name (in Shift-JIS, as the
    // program saw it, for the ASCII names used here the same) with its
    // contents, or "<directory>".
    std::map<std::string, std::string> WorkFiles() const { return FilesIn(dir_ / "work"); }

private:
    TempDir dir_;
    bool windows_;
    std::string program_;
    std::string progDirUnix_ = "prog";
    std::string programPath_;
};

// The Linux build and the Windows build side by side, set up alike.
struct Pair {
    explicit Pair(const std::string& program) : onLinux(false, program), onWindows(true, program) {}
    void ForBoth(const std::function<void(Side&)>& f) {
        f(onLinux);
        f(onWindows);
    }
    Side onLinux;
    Side onWindows;
};

void ExpectSameRun(const RunResult& onLinux, const RunResult& onWindows) {
    EXPECT_EQ(onWindows.status, onLinux.status) << "standard error under Wine: " << onWindows.errors;
    EXPECT_EQ(onWindows.output, onLinux.output);
}

void ExpectSameFiles(const Side& onLinux, const Side& onWindows) {
    const auto expected = onLinux.WorkFiles();
    const auto actual = onWindows.WorkFiles();
    std::vector<std::string> expectedNames, actualNames;
    for (const auto& f : expected) expectedNames.push_back(f.first);
    for (const auto& f : actual) actualNames.push_back(f.first);
    ASSERT_EQ(actualNames, expectedNames);
    for (const auto& f : expected) EXPECT_EQ(actual.at(f.first), f.second) << f.first;
}

class WindowsEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string why = Unavailable();
        if (why.empty()) return;
        if (InCi() && !kWindowsBinDir.empty()) FAIL() << why << "; with CI=true the Windows tests must run";
        GTEST_SKIP() << why;
    }
};

// For the tests that start the programs through launcher.exe.
#define REQUIRE_LAUNCHER()                                                                          \
    do {                                                                                            \
        if (::access(kLauncher.c_str(), R_OK) != 0) {                                               \
            if (InCi()) FAIL() << kLauncher << " is missing; with CI=true the Windows tests must run"; \
            GTEST_SKIP() << kLauncher << " is missing (scripts/test-windows.sh builds it)";         \
        }                                                                                           \
    } while (false)

// ---------------------------------------------------------------- mojixy

class WindowsMojixy : public WindowsEndToEnd {
protected:
    static std::unique_ptr<Pair> Setting() {
        auto pair = std::make_unique<Pair>("mojixy");
        pair->ForBoth([&](Side& s) {
            s.Install();
            // Lower-case files: the upper-case font name still finds them.
            if (!DumperFont().Write(s.Work("fix"))) throw std::runtime_error("cannot write the font");
        });
        return pair;
    }
};

TEST_F(WindowsMojixy, SameAsLinux) {
    struct Case {
        const char* name;
        std::function<void(Side&)> setup;
        std::vector<std::string> args;
        int status;
        std::string stdoutPath;
        bool closedStdout = false;
    };
    const auto config = [](const std::string& name, const std::string& bytes) {
        return [=](Side& s) { WriteFile(s.Prog(name), bytes); };
    };
    const auto none = [](Side&) {};
    const std::string de = "\x83\x66";  // デ: its second byte is a lower-case f
    const Case cases[] = {
        {"configuration beside the program", config("mojixy.cfg", "FONT=fix\r\nSIZE=10\r\n"), {"AB", "C"}, 0, ""},
        {"options, slant and both font files", none,
         {"-FONT=fix", "-WIDTH=8", "-HEIGHT=6", "-STEP=12", "-PITCH=30", "A", kSecondFile}, 0, ""},
        {"options by slash in lower case, hexadecimal and prefix keywords", none,
         {"/font=fix", "-SIZES=$a", "/pitch=-20.5xyz", "AA"}, 0, ""},
        {"another configuration file by name",
         [](Side& s) {
             WriteFile(s.Prog("mojixy.cfg"), "FONT=none\r\n");
             WriteFile(s.Prog("other.cfg"), "FONT=fix\r\nHEIGHT=20\r\n");
         },
         {"A", "=other.cfg"}, 0, ""},
        {"usage: no arguments", config("mojixy.cfg", "FONT=fix\r\n"), {}, 0, ""},
        {"usage: no text", config("mojixy.cfg", "FONT=fix\r\n"), {"-SIZE=5"}, 0, ""},
        {"usage: the font name emptied", config("mojixy.cfg", "FONT=fix\r\n"), {"-FONT=", "A"}, 0, ""},
        {"the second font file missing at its first code",
         [](Side& s) { ASSERT_EQ(::unlink(s.Work("fix.qs2").c_str()), 0); },
         {"-FONT=fix", "A" + kSecondFile + "A"}, 0, ""},
        {"no first font file", none, {"-FONT=nofont", "A"}, 0, ""},
        {"a directory as the first font file", [](Side& s) { MakeDirectory(s.Work("dirfont.qs1")); },
         {"-FONT=dirfont", "A"}, 0, ""},
        {"glyph data past the end of the file",
         [](Side& s) {
             font::StrokeFontWriter w;
             w.SetGlyphData(0x0321, font::PackTenBitValues({1, 2, 3, 4, 5, 6, 7, 8}));
             ASSERT_TRUE(w.Write(s.Work("cut")));
         },
         {"-FONT=cut", "A"}, 0, ""},
        {"an empty font file", [](Side& s) { WriteFile(s.Work("EMPTY.qs1"), ""); }, {"-FONT=empty", "AB"}, 0, ""},
        {"an index cut in the middle",
         [](Side& s) {
             WriteFile(s.Work("SHORT.qs1"), ReadFile(s.Work("fix.qs1")).substr(0, 2 + 4 * (2 * 94 + 1) + 2));
         },
         {"-FONT=short", "AB"}, 0, ""},
        {"a folder with デ in the font name, upper-cased",
         [&](Side& s) {
             MakeDirectory(s.Work(de));
             ASSERT_TRUE(DumperFont().Write(s.Work(de + "/fix")));
         },
         {"-FONT=" + de + "/fix", "A"}, 0, ""},
        {"a quoted font name with blanks in the configuration",
         [](Side& s) {
             MakeDirectory(s.Work("Program Files"));
             MakeDirectory(s.Work("Program Files/moji"));
             ASSERT_TRUE(DumperFont().Write(s.Work("Program Files/moji/gothic")));
             WriteFile(s.Prog("mojixy.cfg"), "FONT=\"" + s.Native(s.Work("Program Files/moji/gothic")) + "\"\r\n");
         },
         {"AB"}, 0, ""},
        {"a font name without a directory found beside the program",
         [](Side& s) {
             ASSERT_TRUE(DumperFont().Write(s.Prog("beside")));
             WriteFile(s.Prog("mojixy.cfg"), "FONT=beside\r\nSIZE=10\r\n");
         },
         {"AB"}, 0, ""},
        {"a full standard output", none, {"-FONT=fix", "A"}, 101, "/dev/full"},
        {"a full standard output for the usage text", none, {}, 101, "/dev/full"},
        {"standard output closed", none, {"-FONT=fix", "A"}, 0, "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto pair = Setting();
        pair->ForBoth(c.setup);
        RunOptions options;
        options.stdoutPath = c.stdoutPath;
        options.closeStdout = c.closedStdout;
        const RunResult onLinux = pair->onLinux.Run(c.args, options);
        const RunResult onWindows = pair->onWindows.Run(c.args, options);
        EXPECT_EQ(onWindows.status, c.status);
        ExpectSameRun(onLinux, onWindows);
    }
}

TEST_F(WindowsMojixy, ShiftJisBytesArriveOnTheCommandLine) {
    // The font name goes into the message byte for byte (upper-casing leaves
    // both bytes of あ alone): the code page 932 bytes of the command line.
    auto pair = Setting();
    const RunResult onWindows = pair->onWindows.RunRaw({"-FONT=\xe3\x81\x82", "A"}, kJapaneseLocale);
    EXPECT_EQ(onWindows.status, 0);
    EXPECT_EQ(onWindows.output, "\x82\xa0.qs1 not found at 0321\r\n");
    ExpectSameRun(pair->onLinux.RunRaw({"-FONT=\x82\xa0", "A"}, "C"), onWindows);
}

TEST_F(WindowsMojixy, ShiftJisFontFileNamesOpenAsCodePage932) {
    // Font files named ソ (83 5C: its second byte is a backslash) and 表
    // (95 5C), opened by the names the command line gave.
    for (const std::string name : {"\x83\x5c", "\x95\x5c\x8e\xa6"}) {
        auto pair = Setting();
        pair->ForBoth([&](Side& s) { ASSERT_TRUE(DumperFont().Write(s.Work(name))); });
        const std::vector<std::string> args = {"-FONT=" + name, "A" + kSecondFile};
        const RunResult onLinux = pair->onLinux.Run(args);
        const RunResult onWindows = pair->onWindows.Run(args);
        EXPECT_EQ(onWindows.status, 0);
        EXPECT_NE(onWindows.output.find("E+00"), std::string::npos) << onWindows.output;
        ExpectSameRun(onLinux, onWindows);
    }
}

// The words come from the wide command line, turned into code page 932
// whatever Wine's ANSI code page: Japanese text and a font in a Japanese
// folder give what Linux gives for their Shift-JIS bytes, a font in a folder
// named with é (which code page 932 lacks) opens, and a character that code
// page 932 lacks is drawn as "?". Under code page 1252 the system's own
// conversion would give "?" for the Japanese characters.
struct WordCase {
    const char* name;
    std::vector<std::string> forWine;   // UTF-8, the Unix arguments to Wine
    std::vector<std::string> forLinux;  // the words in Shift-JIS
};

std::vector<WordCase> WordCases(const std::string& option) {
    const std::string hyo = "\x95\x5c\x8e\xa6";  // 表示: its second byte is a backslash
    return {
        {"Japanese text", {option, "A" + ForWine(kSecondFile) + ForWine(kA)}, {option, "A" + kSecondFile + kA}},
        {"a character that code page 932 lacks", {option, "\xc3\xa9" + ForWine(kA)}, {option, "?" + kA}},
        {"a font in a Japanese folder", {"-FONT=" + ForWine(hyo) + "/fix", "AB"}, {"-FONT=" + hyo + "/fix", "AB"}},
        {"a font in a folder named with \xc3\xa9", {"-FONT=caf\xc3\xa9/fix", "AB"}, {"-FONT=caf\xc3\xa9/fix", "AB"}},
    };
}

TEST_F(WindowsMojixy, ArgumentsMeanTheSameInEveryCodePage) {
    for (const WordCase& c : WordCases("-FONT=fix")) {
        for (const char* locale : {kJapaneseLocale, kWesternLocale}) {
            SCOPED_TRACE(std::string(c.name) + ", " + locale);
            auto pair = Setting();
            pair->ForBoth([](Side& s) {
                MakeDirectory(s.Work("\x95\x5c\x8e\xa6"));
                ASSERT_TRUE(DumperFont().Write(s.Work("\x95\x5c\x8e\xa6/fix")));
                MakeDirectory(s.WorkUnix("caf\xc3\xa9"));
                ASSERT_TRUE(DumperFont().Write(s.WorkUnix("caf\xc3\xa9/fix")));
            });
            const RunResult onWindows = pair->onWindows.RunRaw(c.forWine, locale);
            const RunResult onLinux = pair->onLinux.RunRaw(c.forLinux, "C");
            EXPECT_EQ(onWindows.status, 0);
            EXPECT_NE(onWindows.output.find("E+00"), std::string::npos) << onWindows.output;
            ExpectSameRun(onLinux, onWindows);
        }
    }
    // The "?" takes a character's step before the Ａ: the character is
    // neither dropped nor drawn as the digits of the names' escape.
    auto pair = Setting();
    const std::string drawn = pair->onWindows.RunRaw({"-FONT=fix", "\xc3\xa9" + ForWine(kA)}, kWesternLocale).output;
    EXPECT_NE(drawn, pair->onLinux.RunRaw({"-FONT=fix", kA}, "C").output);
    EXPECT_NE(drawn, pair->onLinux.RunRaw({"-FONT=fix", "00E9" + kA}, "C").output);
}

TEST_F(WindowsMojixy, QuotationMarksOnTheCommandLineAreText) {
    struct Case {
        const char* name;
        std::vector<std::string> args;         // the Unix arguments to Wine
        std::vector<std::string> windowsWords;  // the words of the command line
    };
    const Case cases[] = {
        {"an argument with a tab", {"-FONT=fix", "AB\tC"}, {"-FONT=fix", "\"AB", "C\""}},
        {"an argument with blanks", {"-FONT=fix -SIZE=5", "A"}, {"\"-FONT=fix", "-SIZE=5\"", "A"}},
        {"an empty argument", {"-FONT=fix", "A", ""}, {"-FONT=fix", "A", "\"\""}},
        {"only separators", {"-FONT=fix", "\t", " "}, {"-FONT=fix", "\"", "\"", "\"", "\""}},
        {"a quotation mark", {"-FONT=fix", "A\"B"}, {"-FONT=fix", "A\\\"B"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto pair = Setting();
        WriteFile(pair->onWindows.Prog("mojixy.cfg"), "FONT=none\r\n");
        WriteFile(pair->onLinux.Prog("mojixy.cfg"), "FONT=none\r\n");
        ExpectSameRun(pair->onLinux.Run(c.windowsWords), pair->onWindows.Run(c.args));
    }
    // The words differ from what a Linux shell passes: the quotation marks
    // shift the letters by half a step.
    auto pair = Setting();
    EXPECT_NE(pair->onWindows.Run({"-FONT=fix", "AB\tC"}).output, pair->onLinux.Run({"-FONT=fix", "AB", "C"}).output);
}

TEST_F(WindowsMojixy, InterruptEndsWithStatus255AndNoMessage) {
    // A long output into a pipe that nobody reads: the program blocks on
    // writing; Ctrl-C (SIGINT, which Wine hands to the console control
    // handler) comes once the first bytes are there.
    auto pair = Setting();
    Side& s = pair->onWindows;
    font::StrokeFontWriter w;
    font::Contour many;
    for (int i = 0; i < 1000; ++i) many.push_back({i, i % 2 ? 0 : 1023});
    w.SetGlyph(0x0321, {many});
    ASSERT_TRUE(w.Write(s.Work("big")));
    const std::string fifo = s.Root("out.fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    char first[64];
    ssize_t n = 0;
    RunOptions options;
    options.stdoutPath = fifo;
    options.interruptWhen = [&] {
        n = ::read(reader, first, sizeof first);
        return n > 0;
    };
    const RunResult r = s.Run({"-FONT=big", std::string(200, 'A')}, options);
    ::close(reader);
    EXPECT_EQ(r.status, 255);
    // What reached the pipe is point lines, no message.
    ASSERT_GT(n, 0);
    EXPECT_EQ(std::string(first, 2), " 0");
}

TEST_F(WindowsMojixy, StartedWithoutAConsole) {
    // A program started detached has no standard handles at all: what it
    // writes goes nowhere, and the run ends as usual.
    REQUIRE_LAUNCHER();
    const std::vector<std::string> runs[] = {{"-FONT=fix", "AB"}, {}};
    for (const std::vector<std::string>& args : runs) {
        SCOPED_TRACE(args.empty() ? "the usage text" : "points");
        auto pair = Setting();
        const RunResult r = pair->onWindows.RunLaunched({"detached"}, args);
        EXPECT_EQ(r.status, 0);
        // Nothing came through the launcher's own standard output: the
        // program really had none.
        EXPECT_EQ(r.output, "");
    }
}

// ---------------------------------------------------------------- mojicad

class WindowsMojicad : public WindowsEndToEnd {
protected:
    static std::unique_ptr<Pair> Setting() {
        auto pair = std::make_unique<Pair>("mojicad");
        pair->ForBoth([&](Side& s) {
            s.Install();
            WriteFile(s.Prog("mojicad.cfg"), "fix a small fixture font\r\n");
            if (!ConverterFont().Write(s.Work("fix"))) throw std::runtime_error("cannot write the font");
        });
        return pair;
    }
};

std::function<void(Side&)> HostFile(const std::string& bytes) {
    return [=](Side& s) { WriteFile(s.Work("jwc_temp.txt"), bytes); };
}

TEST_F(WindowsMojicad, SameAsLinux) {
    struct Case {
        const char* name;
        std::function<void(Side&)> setup;
        std::vector<std::string> args;
        int status;
        std::string stdoutPath;
        bool closedStdout = false;
    };
    const std::string scales = "hs" + Repeat(" 1E38", 16);
    const std::string noGap = "hcd 0 0 0 0 0 0 0 0 0 0";
    const auto list = [](const std::string& bytes, const std::string& host) {
        return [=](Side& s) {
            WriteFile(s.Prog("mojicad.cfg"), bytes);
            WriteFile(s.Work("jwc_temp.txt"), host);
        };
    };
    const std::string someHost = CrLf({"hp 1 100 200", "ch 0 0 1 0 \"" + kA});
    const Case cases[] = {
        {"copy mode without echo", HostFile(CrLf(kSelection)), {"-C", kB}, 0, ""},
        {"copy mode with echo", HostFile(CrLf(kSelection)), {"-C1"}, 0, ""},
        // Far more texts than the converter draws before its workers begin.
        {"copy mode with workers",
         HostFile(CrLf(kSelection) +
                  Repeat(CrLf({"cn2", "ch 1000 2000 1 0 \"" + kA + kB + kSecondFile, "cv 10 20 0.6 0.8 \"" + kA + "B"}),
                         100)),
         {"-C1"}, 0, ""},
        {"copy mode: directions, half width, both font files",
         HostFile(CrLf({
             "hs" + Repeat(" 100", 16),
             "lg0",
             "hcw 1 3 1 1 1 1 1 1 1 1",
             "hch 1 4 1 1 1 1 1 1 1 1",
             "hcd 1 1 1 1 1 1 1 1 1 1",
             "cn2",
             "lg16",
             "cn2",
             "lg0",
             "cn11",
             "ch 1000 2000 -1 0 \"" + kA,
             "ch 1000 2000 1 0 \"AB",
             "ch 1000 2000 0 0 \"" + kSecondFile + kC + kSecondFile,
             "ch 1000 2000 0 1 \"" + kB,
         })),
         {"/c"}, 0, ""},
        {"incoming lines by the text file conventions",
         HostFile("hs" + Repeat(" 100", 16) + "\rlg0\r\nhcw 1 3\r\nhch 1 4\r\nhcd 1 1\r\npt 1\n2\r\ncn2\r\n" +
                  "ch 1000 2000 1 0 \"" + kA + kB + "\x1a" + "ch 0 0 1 0 \"" + kA + "\r\n"),
         {"-C1"}, 0, ""},
        {"text mode: sizes from the options", HostFile(kTextModeHost), {"-W30", "-H60", "-S45", kA, "B"}, 0, ""},
        {"text mode: vertical", HostFile(kTextModeHost), {"-D1", "-W30", "-S45", kA + "B"}, 0, ""},
        {"text mode: slanted", HostFile(kTextModeHost), {"-P45", "-W30", kA}, 0, ""},
        {"text mode: a Shift-JIS word", HostFile(kTextModeHost), {"-W30", "\x82\xa0"}, 0, ""},
        {"nothing to draw", HostFile(kTextModeHost), {}, 0, ""},
        {"options and '=' words are no text", HostFile(kTextModeHost), {"-W5", "=x"}, 0, ""},
        {"no exchange file", [](Side&) {}, {"-C1"}, 0, ""},
        {"no exchange file, a moved-aside copy stays",
         [](Side& s) { WriteFile(s.Work("jwc_temp.$$$"), "old"); }, {"A"}, 0, ""},
        {"an exchange file that is a directory", [](Side& s) { MakeDirectory(s.Work("jwc_temp.txt")); },
         {"A"}, 0, ""},
        {"a leftover moved-aside copy is replaced",
         [](Side& s) {
             WriteFile(s.Work("jwc_temp.$$$"), CrLf({"ch 0 0 1 0 \"" + kA}));
             WriteFile(s.Work("jwc_temp.txt"), CrLf({"hp 1 100 200"}));
         },
         {"-W30", "-H60", "B"}, 0, ""},
        {"a moved-aside name taken by a directory",
         [&](Side& s) {
             MakeDirectory(s.Work("jwc_temp.$$$"));
             WriteFile(s.Work("jwc_temp.txt"), someHost);
         },
         {"A"}, 5, ""},
        {"no font list", [&](Side& s) {
             ASSERT_EQ(::unlink(s.Prog("mojicad.cfg").c_str()), 0);
             WriteFile(s.Work("jwc_temp.txt"), someHost);
         },
         {"-C1"}, 0, ""},
        {"no such font", list("nofont\r\n", someHost), {"A"}, 0, ""},
        {"no usable line of that number", list(" comment\r\nfix\r\n", someHost), {"-F1", "-C"}, 0, ""},
        {"a second usable line", list("\r\n comment\r\nnone\r\nfix two\r\n", someHost), {"-F1", "A"}, 0, ""},
        {"a long font name", list(std::string(250, 'f') + "\r\n", someHost), {"A"}, 0, ""},
        {"a quoted font name with blanks",
         [&](Side& s) {
             MakeDirectory(s.Work("Program Files"));
             MakeDirectory(s.Work("Program Files/moji"));
             ASSERT_TRUE(ConverterFont().Write(s.Work("Program Files/moji/gothic")));
             list("\"" + s.Native(s.Work("Program Files/moji/gothic")) + "\" a font in a folder with blanks\r\n",
                  someHost)(s);
         },
         {"A"}, 0, ""},
        {"a font name without a directory found beside the program",
         [&](Side& s) {
             ASSERT_TRUE(ConverterFont().Write(s.Prog("beside")));
             list("beside lies beside the program\r\n", someHost)(s);
         },
         {"-W30", "A"}, 0, ""},
        {"a font name with a directory is not looked for beside the program",
         [&](Side& s) {
             MakeDirectory(s.Prog("sub"));
             ASSERT_TRUE(ConverterFont().Write(s.Prog("sub/fix")));
             list("sub/fix\r\n", someHost)(s);
         },
         {"A"}, 0, ""},
        {"the second font file missing in a run without echo",
         [](Side& s) {
             ASSERT_EQ(::unlink(s.Work("fix.qs2").c_str()), 0);
             WriteFile(s.Work("jwc_temp.txt"), CrLf(Join({kSelection, {"ch 0 0 1 0 \"" + kA + kSecondFile + kA}})));
         },
         {"-C"}, 0, ""},
        {"the second font file missing in a run with echo",
         [](Side& s) {
             ASSERT_EQ(::unlink(s.Work("fix.qs2").c_str()), 0);
             WriteFile(s.Work("jwc_temp.txt"), CrLf(Join({kSelection, {"ch 0 0 1 0 \"" + kA + kSecondFile + kA}})));
         },
         {"-C1"}, 0, ""},
        {"beyond the real range: line end points",
         HostFile(CrLf({scales, "hcw 1E-38 1E38 1 1 1 1 1 1 1 1", "hch 1E-38 1E38 1 1 1 1 1 1 1 1", noGap, "cn1",
                        "ch 0 0 1 0 \"" + kA, "cn2", "ch 0 0 1 0 \"" + kA})),
         {"-C1"}, 205, ""},
        {"beyond the real range: cell sizes",
         HostFile(CrLf({"ch 0 0 1 0 \"" + kA, scales, "hcw 1E38 1 1 1 1 1 1 1 1 1", "hch 1 1 1 1 1 1 1 1 1 1",
                        noGap, "cn1", "ch 0 0 1 0 \"" + kC})),
         {"-C1"}, 205, ""},
        {"beyond the real range: step",
         HostFile(CrLf({scales, "hcw 1E-38 1 1 1 1 1 1 1 1 1", "hch 1E-38 1 1 1 1 1 1 1 1 1",
                        "hcd 1.7E38 0 0 0 0 0 0 0 0 0", "hcw 1.7E38 1 1 1 1 1 1 1 1 1", "cn1"})),
         {"-C1"}, 205, ""},
        {"beyond the real range: pen advance",
         HostFile(CrLf({scales, "hcw 1 1 1 1 1 1 1 1 1 1", "hch 1 1 1 1 1 1 1 1 1 1", noGap, "cn1",
                        "ch 0 0 1 0 \"" + kC + kC})),
         {"-C1"}, 205, ""},
        {"beyond the real range: direction slope", HostFile(CrLf({"ch 0 0 1E-30 1E30 \"" + kC})), {"-C1"}, 205, ""},
        {"a full standard output", HostFile(someHost), {"A"}, 101, "/dev/full"},
        {"standard output closed", HostFile(someHost), {"A"}, 0, "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto pair = Setting();
        pair->ForBoth(c.setup);
        RunOptions options;
        options.stdoutPath = c.stdoutPath;
        options.closeStdout = c.closedStdout;
        const RunResult onLinux = pair->onLinux.Run(c.args, options);
        const RunResult onWindows = pair->onWindows.Run(c.args, options);
        EXPECT_EQ(onWindows.status, c.status);
        ExpectSameRun(onLinux, onWindows);
        ExpectSameFiles(pair->onLinux, pair->onWindows);
    }
}

TEST_F(WindowsMojicad, ReadOnlyLeftoverCopyIsAccessDenied) {
    // A read-only file does not delete on Windows, whoever runs the program:
    // the run stops at the delete with error 5 and touches nothing else.
    auto pair = Setting();
    Side& s = pair->onWindows;
    const std::string host = CrLf({"hp 1 100 200", "ch 0 0 1 0 \"" + kA});
    WriteFile(s.Work("jwc_temp.txt"), host);
    WriteFile(s.Work("jwc_temp.$$$"), "old");
    ASSERT_EQ(::chmod(s.Work("jwc_temp.$$$").c_str(), 0444), 0);
    const RunResult r = s.Run({"-W30", "A"});
    EXPECT_EQ(r.status, 5);
    EXPECT_EQ(r.output, kBanner + "Runtime error 005 at 0001:0070.\r\n");
    const auto files = s.WorkFiles();
    EXPECT_EQ(files.at("jwc_temp.txt"), host);
    EXPECT_EQ(files.at("jwc_temp.$$$"), "old");
    EXPECT_EQ(ExchangeLeftovers(s.Work("")), std::vector<std::string>{});
}

// What a run leaves beside the exchange file while it goes on (the lock,
// temporary files) is gone once it has ended: Windows closes a process's
// handles, which a file deleted while still open waits for, before the
// process counts as ended; Wine's server does it a moment after the Unix
// process has gone.
bool NoLeftoversSoon(const Side& s) {
    for (int i = 0; i < 500; ++i) {
        if (ExchangeLeftovers(s.Work("")).empty()) return true;
        ::usleep(10000);
    }
    return false;
}

// Two files' bytes alike, shown cut short where they differ: a converted
// selection runs to megabytes.
::testing::AssertionResult SameBytes(const std::string& actual, const std::string& expected) {
    if (actual == expected) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << actual.size() << " bytes, starting "
                                         << testing::PrintToString(actual.substr(0, 160)) << ", where "
                                         << expected.size() << " were expected, starting "
                                         << testing::PrintToString(expected.substr(0, 160));
}

// A selection long enough to convert for a while.
std::string LongSelection(int lines = 60000) {
    const std::string line = "ch 1000 2000 1 0 \"" + Repeat(kC, 110) + kA + "\r\n";
    std::string host = "hs" + Repeat(" 1", 16) + "\r\n";
    host.reserve(host.size() + line.size() * static_cast<std::size_t>(lines));
    for (int i = 0; i < lines; ++i) host += line;
    return host;
}

// Up to limit bytes of a file, taken while a program may be changing it:
// empty where it is missing.
std::string ReadWhileRunning(const std::string& path, std::size_t limit = std::string::npos) {
    const int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0) return std::string();
    std::string bytes;
    char buffer[65536];
    while (bytes.size() < limit) {
        const ssize_t n = ::read(fd, buffer, std::min(sizeof buffer, limit - bytes.size()));
        if (n <= 0) break;
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return bytes;
}

// The host's folder as a run leaves it while it converts: the placeholder
// as the exchange file, the host's lines in jwc_temp.$$$, and the result
// growing in a temporary file. Take() takes the two files once the result
// has its first bytes, and tells whether it has.
struct MidRun {
    bool Take(const Side& s) {
        // The host's file starts with "hs"; the placeholder's temporary file
        // has gone once the placeholder stands, so a temporary file that
        // is not empty then is the result's.
        if (ReadWhileRunning(s.Work("jwc_temp.txt"), 2) != "he") return false;
        bool writing = false;
        for (const std::string& name : ExchangeLeftovers(s.Work(""))) {
            struct stat st;
            writing = writing || (name.size() > 4 && name.compare(name.size() - 4, 4, ".tmp") == 0 &&
                                  ::stat(s.Work(name).c_str(), &st) == 0 && st.st_size > 0);
        }
        if (!writing) return false;
        exchange = ReadWhileRunning(s.Work("jwc_temp.txt"));
        aside = ReadWhileRunning(s.Work("jwc_temp.$$$"));
        seen = true;
        return true;
    }
    bool seen = false;
    std::string exchange;
    std::string aside;
};

TEST_F(WindowsMojicad, UnfinishedRunLeavesAPlaceholderThatTheNextRunRecoversFrom) {
    // While a run converts, the exchange file is a placeholder: one "he"
    // line saying that the conversion has not finished and that the host's
    // lines are in jwc_temp.$$$, where they are. A Ctrl-C (SIGINT, which
    // Wine hands to the console control handler) puts its reason in the
    // placeholder and removes the temporary file and the lock; a run killed
    // outright leaves the placeholder as it was. The next run converts the
    // host's lines from jwc_temp.$$$, as the Linux build converts the host's
    // file, and leaves nothing else beside the result. The Shift-JIS
    // placeholder is written and recognised alike under a Unix locale that
    // gives Wine code page 932 and one that gives it 1252.
    struct Case {
        const char* name;
        int signal;
        int status;
        std::string placeholder;  // what the host finds after the run
        const char* interruptedLocale;
        const char* recoveringLocale;
    };
    const Case cases[] = {
        {"Ctrl-C", SIGINT, 255, Placeholder(kInterruptedReason), kJapaneseLocale, kWesternLocale},
        {"killed", SIGKILL, 128 + SIGKILL, Placeholder(), kWesternLocale, kJapaneseLocale},
    };
    const std::string host = LongSelection(20000);
    auto reference = Setting();
    WriteFile(reference->onLinux.Work("jwc_temp.txt"), host);
    const RunResult onLinux = reference->onLinux.Run({"-C1"});
    ASSERT_EQ(onLinux.status, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto pair = Setting();
        Side& s = pair->onWindows;
        WriteFile(s.Work("jwc_temp.txt"), host);
        MidRun mid;
        RunOptions options;
        options.interruptSignal = c.signal;
        options.interruptWhen = [&] { return mid.Take(s); };
        const RunResult r = s.RunRaw({"-C1"}, c.interruptedLocale, options);
        ASSERT_TRUE(mid.seen) << "the run ended (status " << r.status << ") before it was seen converting";
        EXPECT_TRUE(SameBytes(mid.exchange, Placeholder())) << "the exchange file while the run goes on";
        EXPECT_TRUE(SameBytes(mid.aside, host)) << "jwc_temp.$$$ while the run goes on";
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.output, kBanner);
        if (c.signal == SIGINT) {
            EXPECT_TRUE(NoLeftoversSoon(s)) << testing::PrintToString(ExchangeLeftovers(s.Work("")));
        }
        EXPECT_TRUE(SameBytes(ReadFile(s.Work("jwc_temp.txt")), c.placeholder)) << "the exchange file";
        EXPECT_TRUE(SameBytes(ReadFile(s.Work("jwc_temp.$$$")), host)) << "jwc_temp.$$$";

        RunOptions next;
        next.captureStderr = true;
        const RunResult recovered = s.RunRaw({"-C1"}, c.recoveringLocale, next);
        EXPECT_EQ(recovered.status, 0);
        EXPECT_NE(recovered.errors.find("converting the host's lines kept in jwc_temp.$$$"), std::string::npos)
            << recovered.errors;
        ExpectSameRun(onLinux, recovered);
        ExpectSameFiles(reference->onLinux, s);
    }
}

TEST_F(WindowsMojicad, ConsoleEventsLeaveAPlaceholderSayingSo) {
    // Ctrl-Break, and the closing of the console window, raised while the
    // run converts (launcher.exe raises the event once the test has made
    // the file "go", outside the host's folder): the same end as by Ctrl-C.
    REQUIRE_LAUNCHER();
    const std::pair<const char*, const char*> events[] = {{"Ctrl-Break", "1"}, {"the console closed", "2"}};
    const std::string host = LongSelection(20000);
    for (const auto& event : events) {
        SCOPED_TRACE(event.first);
        auto pair = Setting();
        Side& s = pair->onWindows;
        WriteFile(s.Work("jwc_temp.txt"), host);
        std::atomic<bool> ended{false};
        RunResult r;
        std::thread run([&] {
            r = s.RunLaunched({"event", event.second, s.Native(s.Root("go"))}, {"-C1"});
            ended = true;
        });
        MidRun mid;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!ended && !mid.Take(s) && std::chrono::steady_clock::now() < deadline) ::usleep(10000);
        WriteFile(s.Root("go"), "");
        run.join();
        ASSERT_TRUE(mid.seen) << "the run ended (status " << r.status << ") before it was seen converting";
        EXPECT_TRUE(SameBytes(mid.exchange, Placeholder())) << "the exchange file while the run goes on";
        EXPECT_EQ(r.status, 255);
        EXPECT_EQ(r.output, kBanner);
        EXPECT_TRUE(NoLeftoversSoon(s)) << testing::PrintToString(ExchangeLeftovers(s.Work("")));
        EXPECT_TRUE(SameBytes(ReadFile(s.Work("jwc_temp.txt")), Placeholder(kInterruptedReason)))
            << "the exchange file";
        EXPECT_TRUE(SameBytes(ReadFile(s.Work("jwc_temp.$$$")), host)) << "jwc_temp.$$$";
    }
}

// What a run that could not have the folder's lock within its wait prints.
const std::string kLockNotHad = kBanner + "Runtime error 005 at 0001:0090.\r\n";

TEST_F(WindowsMojicad, TwoRunsInOneFolderTakeTurns) {
    // Two runs started at once in one folder, as a host started twice may
    // start them, one under each Unix locale. The selection takes a few
    // tenths of a second to convert under Wine, long next to the gap
    // between the two starts: one run converts the host's file, the other
    // waits for its lock and converts what the first handed over, or, where
    // the wait was too long, ends with run-time error 5 having touched
    // nothing. Before it waits, the second run opens the exchange file to
    // see that it is there, and a file open anywhere cannot be replaced:
    // the first one's hand-over must wait for that moment to pass. Never are
    // the host's lines lost or mixed, and nothing stays beside the result.
    const std::string host = LongSelection(30000);
    auto reference = Setting();
    Side& onLinux = reference->onLinux;
    WriteFile(onLinux.Work("jwc_temp.txt"), host);
    const RunResult first = onLinux.Run({"-C1"});
    const std::string once = ReadFile(onLinux.Work("jwc_temp.txt"));
    const RunResult second = onLinux.Run({"-C1"});
    const std::string twice = ReadFile(onLinux.Work("jwc_temp.txt"));
    ASSERT_EQ(first.status, 0);
    ASSERT_EQ(second.status, 0);
    ASSERT_TRUE(once != twice) << "a second conversion must differ from the first for the test to tell them apart";
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        auto pair = Setting();
        Side& s = pair->onWindows;
        WriteFile(s.Work("jwc_temp.txt"), host);
        RunResult results[2];
        std::thread other([&] { results[1] = s.RunRaw({"-C1"}, kWesternLocale); });
        results[0] = s.RunRaw({"-C1"}, kJapaneseLocale);
        other.join();
        int converted = 0;
        for (const RunResult& r : results) {
            if (r.status == 0) {
                ++converted;
                EXPECT_TRUE(r.output == first.output || r.output == second.output) << r.output;
            } else {
                EXPECT_EQ(r.status, 5);
                EXPECT_EQ(r.output, kLockNotHad);
            }
        }
        ASSERT_GE(converted, 1);
        const std::string result = ReadFile(s.Work("jwc_temp.txt"));
        EXPECT_TRUE(result == (converted == 2 ? twice : once))
            << converted << " runs converted, but the exchange file is "
            << (result == once ? "one conversion" : result == twice ? "two conversions" : "neither")
            << " (" << result.size() << " bytes)";
        EXPECT_EQ(testing_support::ListDir(s.Work("")), (std::vector<std::string>{"fix.qs1", "fix.qs2", "jwc_temp.txt"}));
    }
}

TEST_F(WindowsMojicad, LockHeldElsewhereEndsTheRunHavingTouchedNothing) {
    // The folder's lock held by another program all through the run's wait
    // (launcher.exe holds jwc_temp.lck as a run does, shared with no one):
    // run-time error 5 at the lock, the hint on standard error, and every
    // file as it was.
    REQUIRE_LAUNCHER();
    auto pair = Setting();
    Side& s = pair->onWindows;
    WriteFile(s.Work("jwc_temp.txt"), CrLf(kSelection));
    const auto before = s.WorkFiles();
    RunOptions options;
    options.captureStderr = true;
    const RunResult r = s.RunLaunched({"holding", "jwc_temp.lck"}, {"-C1"}, options);
    EXPECT_EQ(r.status, 5);
    EXPECT_EQ(r.output, kLockNotHad);
    EXPECT_NE(r.errors.find("another run is converting in this folder"), std::string::npos) << r.errors;
    EXPECT_TRUE(s.WorkFiles() == before) << testing::PrintToString(testing_support::ListDir(s.Work("")));
}

TEST_F(WindowsMojicad, NamesPlantedBesideTheExchangeAreNeverWrittenThrough) {
    // Names like the run's own, each a second name (a hard link) of a file
    // outside the folder that must not change, or a folder: the pending
    // file of earlier versions, a temporary file and a lock file of ours
    // that a run could not remove, and names that only look like ours. The
    // run writes into none of them: ours are removed, the others stay, and
    // the host's lines are converted as on Linux.
    struct Case {
        const char* name;
        std::string planted;
        bool removed;
        bool folder = false;
    };
    const Case cases[] = {
        {"the pending file of earlier versions", "jwc_temp.new", false},
        {"a temporary file of ours", "jwc_temp.txt.0123456789abcdef.tmp", true},
        {"the lock file of a killed run", "jwc_temp.lck", true},
        {"a tag in capitals: not ours", "jwc_temp.txt.0123456789ABCDEF.tmp", false},
        {"a tag a digit short: not ours", "jwc_temp.txt.0123456789abcde.tmp", false},
        {"another name's temporary file", "jwc_temp.$$$.0123456789abcdef.tmp", false},
        {"a folder named like a temporary file of ours", "jwc_temp.txt.fedcba9876543210.tmp", false, true},
    };
    const std::string kept = "not to be written\r\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto pair = Setting();
        pair->ForBoth([&](Side& s) {
            WriteFile(s.Work("jwc_temp.txt"), CrLf(kSelection));
            if (c.folder) {
                MakeDirectory(s.Work(c.planted));
                return;
            }
            WriteFile(s.Root("kept"), kept);
            ASSERT_EQ(::link(s.Root("kept").c_str(), s.Work(c.planted).c_str()), 0);
        });
        RunOptions options;
        options.captureStderr = true;
        const RunResult onLinux = pair->onLinux.Run({"-C1"}, options);
        const RunResult onWindows = pair->onWindows.Run({"-C1"}, options);
        EXPECT_EQ(onWindows.status, 0) << onWindows.errors;
        ExpectSameRun(onLinux, onWindows);
        ExpectSameFiles(pair->onLinux, pair->onWindows);
        const Side& s = pair->onWindows;
        EXPECT_EQ(testing_support::PathExists(s.Work(c.planted)), !c.removed);
        if (!c.folder) {
            EXPECT_EQ(ReadFile(s.Root("kept")), kept);
        }
    }
}

TEST_F(WindowsMojicad, TextArgumentsMeanTheSameInEveryCodePage) {
    // As for mojixy (WordCases), with the text drawn into the exchange file.
    for (const WordCase& c : WordCases("-W30")) {
        if (c.forLinux[0].compare(0, 6, "-FONT=") == 0) continue;  // mojicad's font comes from its list
        for (const char* locale : {kJapaneseLocale, kWesternLocale}) {
            SCOPED_TRACE(std::string(c.name) + ", " + locale);
            auto pair = Setting();
            pair->ForBoth(HostFile(kTextModeHost));
            ExpectSameRun(pair->onLinux.RunRaw(c.forLinux, "C"), pair->onWindows.RunRaw(c.forWine, locale));
            ExpectSameFiles(pair->onLinux, pair->onWindows);
            EXPECT_EQ(ReadFile(pair->onWindows.Work("jwc_temp.txt")).substr(0, 1), " ");
        }
    }
}

TEST_F(WindowsMojicad, StartedWithoutAConsole) {
    // Started detached, as a host drawing program may start it: no standard
    // output and no standard error (for the hint on a missing font), and the
    // exchange goes on as usual.
    REQUIRE_LAUNCHER();
    struct Case {
        const char* name;
        std::string fontList;
        std::vector<std::string> args;
    };
    const Case cases[] = {
        {"copy mode", "fix\r\n", {"-C1"}},
        {"no such font", "nofont\r\n", {"-C1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto pair = Setting();
        pair->ForBoth([&](Side& s) {
            WriteFile(s.Prog("mojicad.cfg"), c.fontList);
            WriteFile(s.Work("jwc_temp.txt"), CrLf(kSelection));
        });
        EXPECT_EQ(pair->onLinux.Run(c.args).status, 0);
        const RunResult r = pair->onWindows.RunLaunched({"detached"}, c.args);
        EXPECT_EQ(r.status, 0);
        ExpectSameFiles(pair->onLinux, pair->onWindows);
        const auto files = pair->onWindows.WorkFiles();
        EXPECT_EQ(files.count("jwc_temp.$$$"), 0u);
        EXPECT_EQ(ExchangeLeftovers(pair->onWindows.Work("")), std::vector<std::string>{});
    }
}

// ---------------------------------------------------------------- both

TEST_F(WindowsEndToEnd, ConfigurationFoundBesideTheProgramWhereverItLies) {
    struct Place {
        const char* name;
        std::string dir;
        std::string program;  // "": the usual name
    };
    // A directory with a blank: Wine quotes the program's path at the front
    // of the command line. ソ (83 5C) as the program's name: the backslash
    // that is its second byte is no separator.
    const Place places[] = {
        {"a blank in the directory", "prog dir", ""},
        {"a Shift-JIS name with a backslash byte", "prog", "\x83\x5c"},
        {"a Shift-JIS directory", "\x95\x5c\x8e\xa6", "\x83\x5c"},
    };
    for (const Place& p : places) {
        SCOPED_TRACE(p.name);
        auto dumper = std::make_unique<Pair>("mojixy");
        dumper->ForBoth([&](Side& s) {
            s.Install(p.dir, p.program);
            WriteFile(s.Prog("mojixy.cfg"), "FONT=fix\r\nSIZE=10\r\n");
            ASSERT_TRUE(DumperFont().Write(s.Work("fix")));
        });
        const RunResult xyLinux = dumper->onLinux.Run({"AB"});
        const RunResult xyWindows = dumper->onWindows.Run({"AB"});
        EXPECT_NE(xyWindows.output.find("E+00"), std::string::npos)
            << xyWindows.output << "\nstatus " << xyWindows.status << ", standard error: " << xyWindows.errors;
        ExpectSameRun(xyLinux, xyWindows);

        auto converter = std::make_unique<Pair>("mojicad");
        converter->ForBoth([&](Side& s) {
            s.Install(p.dir, p.program);
            WriteFile(s.Prog("mojicad.cfg"), "fix\r\n");
            ASSERT_TRUE(ConverterFont().Write(s.Work("fix")));
            WriteFile(s.Work("jwc_temp.txt"), kTextModeHost);
        });
        const RunResult cadLinux = converter->onLinux.Run({"-W30", kA});
        const RunResult cadWindows = converter->onWindows.Run({"-W30", kA});
        ExpectSameRun(cadLinux, cadWindows);
        ExpectSameFiles(converter->onLinux, converter->onWindows);
        EXPECT_EQ(ReadFile(converter->onWindows.Work("jwc_temp.txt")).substr(0, 1), " ");
    }
}

// Both programs, each set up alike on both sides by setup, which gets the
// program's font to write; mojicad with a selection for copy mode.
struct BothPrograms {
    using Setup = std::function<void(Side&, const font::StrokeFontWriter&)>;
    explicit BothPrograms(const Setup& setup) : dumper("mojixy"), converter("mojicad") {
        dumper.ForBoth([&](Side& s) { setup(s, DumperFont()); });
        converter.ForBoth([&](Side& s) {
            setup(s, ConverterFont());
            WriteFile(s.Work("jwc_temp.txt"), CrLf({"hp 1 100 200", "ch 0 0 1 0 \"" + kA}));
        });
    }

    // Runs both builds, Windows under the given Unix locale, and expects the
    // same results, with the font found.
    void ExpectSameAsLinux(const std::string& windowsLocale) {
        const RunResult xyLinux = dumper.onLinux.RunRaw({"AB"}, "C");
        const RunResult xyWindows = dumper.onWindows.RunRaw({"AB"}, windowsLocale);
        EXPECT_NE(xyWindows.output.find("E+00"), std::string::npos)
            << xyWindows.output << "\nstatus " << xyWindows.status << ", standard error: " << xyWindows.errors;
        ExpectSameRun(xyLinux, xyWindows);

        ExpectSameRun(converter.onLinux.RunRaw({"-C1"}, "C"), converter.onWindows.RunRaw({"-C1"}, windowsLocale));
        // The exchange files; the folders beside them are spelt apart.
        const auto exchangeFiles = [](const Side& s) {
            auto files = s.WorkFiles();
            for (auto f = files.begin(); f != files.end();) {
                f = f->first.compare(0, 9, "jwc_temp.") == 0 ? std::next(f) : files.erase(f);
            }
            return files;
        };
        EXPECT_EQ(exchangeFiles(converter.onWindows), exchangeFiles(converter.onLinux));
        const std::string result = ReadFile(converter.onWindows.Work("jwc_temp.txt"));
        EXPECT_EQ(result.find(kFontFile), std::string::npos) << result;
    }

    Pair dumper;
    Pair converter;
};

TEST_F(WindowsEndToEnd, ConfigurationNamesFontsInJapaneseFolders) {
    // A font in a Japanese folder, named by a configuration file in
    // Shift-JIS or in UTF-8 (as today's editors save it), relative to the
    // current directory or in full in quotation marks with a blank. The
    // Windows build takes the names as code page 932 also where Wine's ANSI
    // code page is 1252.
    struct Case {
        const char* name;
        std::string folder;  // as the configuration file spells it
        bool utf8;           // the configuration in UTF-8, else in Shift-JIS
        std::string prefix;  // before the first line: a byte-order mark
        bool quotedFullPath;
    };
    const std::string bom = "\xEF\xBB\xBF";
    const Case cases[] = {
        {"Shift-JIS, the second byte of 表 a backslash", "\x95\x5c\x8e\xa6", false, "", false},
        {"Shift-JIS, quoted with a blank", "\x83\x66\x81\x5b\x83\x5e \x8f\x57", false, "", true},
        {"UTF-8", "データ", true, "", false},
        {"UTF-8 with a byte-order mark", "データ", true, bom, false},
        {"UTF-8, the Shift-JIS second byte of 表 a backslash", "表示", true, "", false},
        {"UTF-8 with a byte-order mark, quoted with a blank", "フォント 集", true, bom, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BothPrograms both([&](Side& s, const font::StrokeFontWriter& font) {
            s.Install();
            const std::string folder = c.utf8 ? s.WorkUnix(c.folder) : s.Work(c.folder);
            MakeDirectory(folder);
            ASSERT_TRUE(font.Write(folder + "/fix"));
            std::string name = c.folder + s.Separator() + "fix";
            if (c.quotedFullPath) {
                // The full path in the file's own encoding: ASCII up to the
                // current directory.
                name = "\"" + s.Native(s.WorkUnix("")) + name + "\"";
            }
            WriteFile(s.Prog("mojixy.cfg"), c.prefix + "FONT=" + name + "\r\nSIZE=10\r\n");
            WriteFile(s.Prog("mojicad.cfg"), c.prefix + name + " the font\r\n");
        });
        for (const char* locale : {kJapaneseLocale, kWesternLocale}) {
            SCOPED_TRACE(locale);
            both.ExpectSameAsLinux(locale);
        }
    }
}

TEST_F(WindowsEndToEnd, ProgramInAFolderThatCodePage932CannotName) {
    // The program's own path carries such a character as an escape, which
    // the opening of a file turns back: the configuration file and a font
    // beside the program are found, whatever Wine's ANSI code page.
    struct Place {
        const char* name;
        std::string unixDir;
    };
    const Place places[] = {
        {"é", "caf\xc3\xa9"},
        {"a character of two UTF-16 units", "fonts \xf0\x9f\x98\x80"},
    };
    for (const Place& p : places) {
        SCOPED_TRACE(p.name);
        BothPrograms both([&](Side& s, const font::StrokeFontWriter& font) {
            s.InstallInUnixDirectory(p.unixDir);
            ASSERT_TRUE(font.Write(s.Prog("fix")));
            WriteFile(s.Prog("mojixy.cfg"), "FONT=fix\r\nSIZE=10\r\n");
            WriteFile(s.Prog("mojicad.cfg"), "fix the font beside the program\r\n");
        });
        for (const char* locale : {kJapaneseLocale, kWesternLocale}) {
            SCOPED_TRACE(locale);
            both.ExpectSameAsLinux(locale);
        }
    }
}

TEST_F(WindowsEndToEnd, HintNamesTheCurrentDirectoryInCodePage932) {
    // The hint on standard error names the current directory as the
    // programs spell names: Shift-JIS, a character beyond it as the escape;
    // the line ends with CR LF.
    struct Place {
        const char* name;
        std::string unixDir;
        std::string spelt;
    };
    const Place places[] = {
        {"Shift-JIS, the second byte of 表 a backslash", "表示", "\x95\x5c\x8e\xa6"},
        {"é", "caf\xc3\xa9", "caf\x01" "00E9"},
    };
    for (const Place& p : places) {
        for (const char* locale : {kJapaneseLocale, kWesternLocale}) {
            SCOPED_TRACE(std::string(p.name) + ", " + locale);
            TempDir dir;
            const std::string cwd = dir / p.unixDir;
            MakeDirectory(cwd);
            testing_support::CopyFile(kWindowsBinDir + "/mojicad.exe", dir / "mojicad.exe");
            RunOptions options;
            options.cwd = cwd;
            options.env.push_back(std::string("LC_ALL=") + locale);
            options.captureStderr = true;
            const RunResult r = testing_support::RunUnderWine(dir / "mojicad.exe", {"A"}, options);
            EXPECT_EQ(r.status, 0);
            std::string expected = "mojicad: no jwc_temp.txt in Z:" + dir.path() + "/";
            for (char& c : expected) {
                if (c == '/') c = '\\';
            }
            EXPECT_EQ(r.errors, expected + p.spelt + "\r\n");
        }
    }
}

// ---------------------------------------------------------------- the bundle

// The source fonts of the default fonts, where Debian installs them.
const std::string kIpaGothic = "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf";
const std::string kIpaMincho = "/usr/share/fonts/opentype/ipafont-mincho/ipam.ttf";

// A program of the Linux build: they all lie in one directory.
std::string LinuxProgram(const std::string& name) {
    const std::string converter = MOJICAD_PATH;
    return converter.substr(0, converter.rfind('/') + 1) + name;
}

// A Unix path as the Windows programs name it under Wine: on drive Z:.
std::string OnDriveZ(const std::string& unixPath) {
    std::string path = "Z:" + unixPath;
    for (char& c : path) {
        if (c == '/') c = '\\';
    }
    return path;
}

// Makes a directory and the ones above it under base; returns its path.
std::string MakeDirectories(const std::string& base, const std::string& relative) {
    std::string path = base;
    std::size_t start = 0;
    while (start < relative.size()) {
        const std::size_t slash = relative.find('/', start);
        const std::size_t end = slash == std::string::npos ? relative.size() : slash;
        path += "/" + relative.substr(start, end - start);
        if (!testing_support::PathExists(path)) MakeDirectory(path);
        start = end + 1;
    }
    return path;
}

// The bundle's files as unpacked from the zip file, into dir.
void CopyBundle(const std::string& dir) {
    for (const std::string& name : testing_support::ListDir(kWindowsBinDir)) {
        testing_support::CopyFile(kWindowsBinDir + "/" + name, dir + "/" + name);
    }
}

// Compares two directories' files by name and contents, without printing
// contents (font files run to megabytes).
void ExpectSameDirectory(const std::string& expectedDir, const std::string& actualDir) {
    const auto expected = FilesIn(expectedDir);
    const auto actual = FilesIn(actualDir);
    std::vector<std::string> expectedNames, actualNames;
    for (const auto& f : expected) expectedNames.push_back(f.first);
    for (const auto& f : actual) actualNames.push_back(f.first);
    ASSERT_EQ(actualNames, expectedNames);
    for (const auto& f : expected) {
        EXPECT_TRUE(actual.at(f.first) == f.second) << f.first << " differs";
    }
}

class WindowsBundle : public WindowsEndToEnd {
protected:
    void SetUp() override {
        WindowsEndToEnd::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        for (const std::string& path : {kIpaGothic, kIpaMincho, LinuxProgram("mojifont"), LinuxProgram("mojisvg")}) {
            if (::access(path.c_str(), R_OK) == 0) continue;
            const std::string why = path + " is missing (scripts/test-windows.sh installs the IPA fonts and builds the tools)";
            if (InCi()) FAIL() << why << "; with CI=true the Windows tests must run";
            GTEST_SKIP() << why;
        }
    }
};

TEST_F(WindowsBundle, HoldsItsFilesWithWindowsLineEnds) {
    // The zip file's folder: the programs, the fonts, the samples and the
    // licences, nothing else; every text file in CR LF lines (the line font
    // comes as Debian ships it).
    std::vector<std::string> expected = {
        "mojicad.exe", "mojixy.exe", "mojidxf.exe", "mojiplot.exe", "mojifont.exe", "mojisvg.exe",
        "GOTHIC.qs1", "GOTHIC.qs2", "MINCHO.qs1", "MINCHO.qs2", "kst32b.lff",
        "mojicad.cfg", "mojixy.cfg", "jwc_temp.txt", "try-mojicad.bat",
        "INSTALL.txt", "LICENSE.txt", "FONTS-LICENSE.txt", "KST32B-LICENSE.txt", "FREETYPE-LICENSE.txt",
        "HARFBUZZ-LICENSE.txt", "WINPTHREADS-LICENSE.txt",
    };
    std::sort(expected.begin(), expected.end());
    ASSERT_EQ(testing_support::ListDir(kWindowsBinDir), expected);

    for (const std::string& name : expected) {
        const std::string extension = name.substr(name.rfind('.'));
        if (extension != ".txt" && extension != ".cfg" && extension != ".bat") continue;
        SCOPED_TRACE(name);
        const std::string text = ReadFile(kWindowsBinDir + "/" + name);
        ASSERT_GE(text.size(), 2u);
        EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
        int line = 1;
        for (std::size_t i = 0; i < text.size(); ++i) {
            const bool lf = text[i] == '\n';
            const bool cr = text[i] == '\r';
            if ((lf && (i == 0 || text[i - 1] != '\r')) || (cr && (i + 1 == text.size() || text[i + 1] != '\n'))) {
                ADD_FAILURE() << "line " << line << " does not end with CR LF";
                break;
            }
            if (lf) ++line;
        }
    }

    // The sample is Shift-JIS, with Japanese text.
    const std::string sample = ReadFile(kWindowsBinDir + "/jwc_temp.txt");
    EXPECT_NO_THROW(ForWine(sample));
    EXPECT_NE(ForWine(sample), sample);

    // What each licence is, and the credit that the FreeType License asks
    // of the documentation.
    const std::pair<const char*, const char*> licences[] = {
        {"LICENSE.txt", "MIT License"},
        {"FONTS-LICENSE.txt", "IPA Font License Agreement v1.0"},
        {"FREETYPE-LICENSE.txt", "The FreeType Project LICENSE"},
        {"HARFBUZZ-LICENSE.txt", "\"Old MIT\" license"},
        {"WINPTHREADS-LICENSE.txt", "Files: mingw-w64-libraries/winpthreads/*"},
        {"WINPTHREADS-LICENSE.txt", "Permission is hereby granted, free of charge"},
        {"WINPTHREADS-LICENSE.txt", "Copyright: 2010 Lockless Inc."},
        {"INSTALL.txt", "Portions of this software are copyright (C) "},
        {"INSTALL.txt", "FREETYPE-LICENSE.txt"},
        {"INSTALL.txt", "HARFBUZZ-LICENSE.txt"},
        {"INSTALL.txt", "WINPTHREADS-LICENSE.txt"},
        {"INSTALL.txt", "for Windows, version " MOJI_VERSION "\r\n"},
    };
    for (const auto& l : licences) {
        EXPECT_NE(ReadFile(kWindowsBinDir + "/" + l.first).find(l.second), std::string::npos) << l.first;
    }
}

// What the Linux build makes of the bundle's sample with the bundle's
// configuration and fonts beside mojicad: the exchange file after
// mojicad -C1, and mojisvg's picture of it.
struct LinuxConversion {
    int status = -1;
    int pictureStatus = -1;
    std::string exchange;
    std::string picture;
};

LinuxConversion ConvertTheSampleOnLinux() {
    TempDir dir;
    MakeDirectory(dir / "prog");
    MakeDirectory(dir / "work");
    testing_support::CopyFile(MOJICAD_PATH, dir / "prog/mojicad");
    for (const char* name : {"mojicad.cfg", "GOTHIC.qs1", "GOTHIC.qs2", "MINCHO.qs1", "MINCHO.qs2"}) {
        testing_support::CopyFile(kWindowsBinDir + "/" + name, dir / (std::string("prog/") + name));
    }
    testing_support::CopyFile(kWindowsBinDir + "/jwc_temp.txt", dir / "work/jwc_temp.txt");
    RunOptions options;
    options.cwd = dir / "work";
    options.env.push_back("LC_ALL=C");
    LinuxConversion c;
    c.status = testing_support::Run(dir / "prog/mojicad", {"-C1"}, options).status;
    c.pictureStatus =
        testing_support::Run(LinuxProgram("mojisvg"), {"-o", "jwc_temp.svg", "jwc_temp.txt"}, options).status;
    c.exchange = ReadFile(dir / "work/jwc_temp.txt");
    if (testing_support::PathExists(dir / "work/jwc_temp.svg")) c.picture = ReadFile(dir / "work/jwc_temp.svg");
    return c;
}

TEST_F(WindowsBundle, TryMojicadConvertsTheSampleInANewTemporaryFolder) {
    // The bundle's try-mojicad.bat, run by cmd from the folder the bundle
    // was unpacked into, with TEMP in a folder of the test: it leaves one new
    // folder there with the converted sample and its picture, the same as
    // the Linux build's, and changes nothing in the bundle's folder.
    const LinuxConversion onLinux = ConvertTheSampleOnLinux();
    ASSERT_EQ(onLinux.status, 0);
    ASSERT_EQ(onLinux.pictureStatus, 0);
    ASSERT_NE(onLinux.exchange, ReadFile(kWindowsBinDir + "/jwc_temp.txt")) << "the sample was not converted";

    struct Case {
        const char* name;
        std::string folder;  // the bundle's folder (Unix names)
        const char* removed;  // a file taken out of the bundle, or nullptr
        int status;
    };
    const Case cases[] = {
        {"a folder with a blank", "Program Files/moji", nullptr, 0},
        {"a Japanese folder, the Shift-JIS second byte of 表 a backslash", "表示/moji", nullptr, 0},
        {"no sample beside the batch file", "moji", "jwc_temp.txt", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string bundle = MakeDirectories(dir.path(), c.folder);
        CopyBundle(bundle);
        if (c.removed != nullptr) {
            ASSERT_EQ(::unlink((bundle + "/" + c.removed).c_str()), 0);
        }
        const std::string temp = MakeDirectories(dir.path(), "user temp");
        // TEMP comes from Wine's own settings, not from the Unix
        // environment: a batch file of the test sets it, then calls the
        // bundle's from the bundle's folder, the current one.
        WriteFile(dir / "run.bat", CrLf({"@echo off", "set \"TEMP=" + OnDriveZ(temp) + "\"",
                                         "call try-mojicad.bat /q", "exit /b %ERRORLEVEL%"}));
        const auto bundleBefore = FilesIn(bundle);
        RunOptions options;
        options.cwd = bundle;
        options.env.push_back(std::string("LC_ALL=") + kJapaneseLocale);
        const RunResult r = testing_support::RunUnderWine("cmd", {"/c", OnDriveZ(dir / "run.bat")}, options);
        EXPECT_EQ(r.status, c.status) << r.output;
        EXPECT_TRUE(FilesIn(bundle) == bundleBefore) << "the bundle's folder changed";

        const std::vector<std::string> made = testing_support::ListDir(temp);
        if (c.status != 0) {
            EXPECT_EQ(made, std::vector<std::string>()) << "a failed run leaves no folder";
            EXPECT_NE(r.output.find("try-mojicad: "), std::string::npos) << r.output;
            continue;
        }
        ASSERT_EQ(made.size(), 1u);
        EXPECT_EQ(made[0].compare(0, 9, "moji-try-"), 0) << made[0];
        // The window names the new folder.
        EXPECT_NE(r.output.find(OnDriveZ(temp + "/" + made[0])), std::string::npos) << r.output;
        const auto result = FilesIn(temp + "/" + made[0]);
        std::vector<std::string> names;
        for (const auto& f : result) names.push_back(f.first);
        ASSERT_EQ(names, (std::vector<std::string>{"jwc_temp.svg", "jwc_temp.txt"}));
        EXPECT_TRUE(result.at("jwc_temp.txt") == onLinux.exchange) << "the converted sample differs from Linux's";
        EXPECT_TRUE(result.at("jwc_temp.svg") == onLinux.picture) << "the picture differs from Linux's";
    }
}

TEST_F(WindowsBundle, MojifontMakesTheSameFontsAsLinux) {
    // The bundle's mojifont.exe (with its static FreeType) on the IPA fonts:
    // byte for byte the Linux build's files, and for whole fonts the
    // bundle's own default fonts; no temporary file stays behind.
    struct Case {
        const char* name;
        std::string source;
        std::vector<std::string> options;
        const char* bundleFont;  // the bundle's font it makes, or nullptr
    };
    const Case cases[] = {
        {"IPA Gothic, every row", kIpaGothic, {}, "GOTHIC"},
        {"IPA Mincho, every row", kIpaMincho, {}, "MINCHO"},
        {"IPA Gothic, some rows, coarse", kIpaGothic, {"--rows", "1,4,16-20", "--tolerance=3"}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        MakeDirectory(dir / "linux");
        MakeDirectory(dir / "windows");
        RunOptions options;
        options.captureStderr = true;
        options.env.push_back("LC_ALL=C");

        std::vector<std::string> args = c.options;
        args.push_back(c.source);
        args.push_back("FONT");
        options.cwd = dir / "linux";
        const RunResult onLinux = testing_support::Run(LinuxProgram("mojifont"), args, options);
        args[args.size() - 2] = OnDriveZ(c.source);
        options.cwd = dir / "windows";
        const RunResult onWindows = testing_support::RunUnderWine(kWindowsBinDir + "/mojifont.exe", args, options);
        ASSERT_EQ(onLinux.status, 0) << onLinux.errors;
        EXPECT_EQ(onWindows.status, 0) << onWindows.errors;
        ExpectSameDirectory(dir / "linux", dir / "windows");
        if (c.bundleFont != nullptr) {
            for (const char* ext : {".qs1", ".qs2"}) {
                EXPECT_TRUE(ReadFile(dir / (std::string("windows/FONT") + ext)) ==
                            ReadFile(kWindowsBinDir + "/" + c.bundleFont + ext))
                    << c.bundleFont << ext << " differs";
            }
        }
    }
}

// ---------------------------------------------------------------- mojidxf

// The bundle's mojidxf.exe and the Linux build's mojidxf on the same texts
// and options with the bundle's GOTHIC: the same DXF file, byte for byte
// (R2000 and R12, filled, vertical, slanted, turned, several lines), and the
// sample exchange file through --exchange. The texts go to both in UTF-8; the
// Windows build takes them so in every code page, and as code page 932 with
// --sjis.
// The numbers of a slanted or turned text come from util::Sin, util::Cos and
// util::Atan, correctly rounded on both builds: the files agree byte for
// byte. Where they do not, the first differing line is named.
void ExpectSameLines(const std::string& onLinux, const std::string& onWindows) {
    if (onWindows == onLinux) return;
    std::istringstream a(onLinux);
    std::istringstream b(onWindows);
    std::string x;
    std::string y;
    int line = 0;
    while (true) {
        const bool moreA = static_cast<bool>(std::getline(a, x));
        const bool moreB = static_cast<bool>(std::getline(b, y));
        ++line;
        if (moreA && moreB && x == y) continue;
        ADD_FAILURE() << "the Windows build's file differs from Linux's at line " << line << ": \""
                      << (moreA ? x : "(end)") << "\" on Linux, \"" << (moreB ? y : "(end)") << "\" on Windows";
        return;
    }
}

TEST_F(WindowsBundle, MojidxfWritesTheSameFilesAsLinux) {
    struct Case {
        const char* name;
        std::vector<std::string> options;
        std::vector<std::string> texts;  // Shift-JIS
    };
    const std::string kanjiKana = "\x8A\xBF\x8E\x9A\x82\xA9\x82\xC8\x83\x4A\x83\x69" "ABC12";  // 漢字かなカナABC12
    const std::string vertical = "\x8F\x63\x8F\x91\x82\xAB\x81\x75\x83\x65\x83\x4C\x83\x58\x83\x67\x81\x76\x81\x5B\x81\x42";  // 縦書き「テキスト」ー。
    const Case cases[] = {
        {"horizontal, R2000", {"--width", "5", "--height", "6", "--step", "5.5", "--origin", "10,20"}, {kanjiKana}},
        {"horizontal, R12", {"--width", "5", "--height", "6", "--step", "5.5", "--origin", "10,20", "--r12"},
         {kanjiKana}},
        {"vertical and slanted, R2000, layer and colour",
         {"--vertical", "--pitch", "-20", "--width", "7", "--layer", "TATE", "--color", "3"}, {vertical}},
        {"vertical and slanted, R12", {"--vertical", "--pitch", "15", "--r12"}, {vertical}},
        {"filled, turned, two lines", {"--fill", "--angle", "30", "--height", "12"}, {kanjiKana, vertical}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        RunOptions options;
        options.captureStderr = true;

        std::vector<std::string> args = {"--font", kWindowsBinDir + "/GOTHIC", "-o", dir / "linux.dxf"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        for (const std::string& t : c.texts) args.push_back(ForWine(t));  // UTF-8
        options.env = {"LC_ALL=C.UTF-8"};
        const RunResult onLinux = testing_support::Run(MOJIDXF_PATH, args, options);

        ASSERT_EQ(onLinux.status, 0) << onLinux.errors;
        const std::string linuxFile = ReadFile(dir / "linux.dxf");
        // A DXF file with polylines (LWPOLYLINE in R2000, POLYLINE in R12).
        ASSERT_NE(linuxFile.find("POLYLINE\r\n"), std::string::npos) << "no polylines in the file";
        ASSERT_GE(linuxFile.size(), 5u);
        ASSERT_EQ(linuxFile.substr(linuxFile.size() - 5), "EOF\r\n") << "not a whole DXF file";

        // The text arrives in Unicode whatever the code page: --sjis takes
        // its characters as code page 932, and without it the same comes out.
        const std::pair<const char*, bool> runs[] = {
            {kJapaneseLocale, true}, {kJapaneseLocale, false}, {kWesternLocale, false}};
        for (const auto& run : runs) {
            SCOPED_TRACE(std::string(run.first) + (run.second ? ", --sjis" : ""));
            args = {"--font", OnDriveZ(kWindowsBinDir + "/GOTHIC"), "-o", OnDriveZ(dir / "windows.dxf")};
            if (run.second) args.push_back("--sjis");
            args.insert(args.end(), c.options.begin(), c.options.end());
            for (const std::string& t : c.texts) args.push_back(ForWine(t));
            options.env = {std::string("LC_ALL=") + run.first};
            const RunResult onWindows = testing_support::RunUnderWine(kWindowsBinDir + "/mojidxf.exe", args, options);
            ASSERT_EQ(onWindows.status, 0) << onWindows.errors;
            ExpectSameLines(linuxFile, ReadFile(dir / "windows.dxf"));
        }
    }

    // The sample exchange file.
    for (const bool r12 : {false, true}) {
        SCOPED_TRACE(r12 ? "exchange file, R12" : "exchange file, R2000");
        TempDir dir;
        RunOptions options;
        options.captureStderr = true;
        options.env = {"LC_ALL=C"};
        std::vector<std::string> args = {"--font", kWindowsBinDir + "/GOTHIC", "--exchange",
                                         kWindowsBinDir + "/jwc_temp.txt", "-o", dir / "linux.dxf"};
        if (r12) args.push_back("--r12");
        const RunResult onLinux = testing_support::Run(MOJIDXF_PATH, args, options);
        args = {"--font", OnDriveZ(kWindowsBinDir + "/GOTHIC"), "--exchange", OnDriveZ(kWindowsBinDir + "/jwc_temp.txt"),
                "-o", OnDriveZ(dir / "windows.dxf")};
        if (r12) args.push_back("--r12");
        options.env = {std::string("LC_ALL=") + kJapaneseLocale};
        const RunResult onWindows = testing_support::RunUnderWine(kWindowsBinDir + "/mojidxf.exe", args, options);
        ASSERT_EQ(onLinux.status, 0) << onLinux.errors;
        ASSERT_EQ(onWindows.status, 0) << onWindows.errors;
        // The host's records turn texts by their own directions.
        ExpectSameLines(ReadFile(dir / "linux.dxf"), ReadFile(dir / "windows.dxf"));
    }
}

// The tools take their arguments in Unicode whatever Wine's ANSI code page:
// in a folder named with é (which code page 932 lacks) and 表示 (the second
// Shift-JIS byte of 表 a backslash), mojidxf draws Japanese text without
// --sjis, reads a --file in UTF-8 with a byte-order mark or in Shift-JIS
// alike, mojisvg draws an exchange file there and mojifont makes a font
// there, all as the Linux build does; mojifont's report names its files as
// the programs spell names (code page 932, é as the escape) with their true
// sizes, and a character it lacks in code page 932 as well.
TEST_F(WindowsBundle, ToolsTakeUnicodeArgumentsInEveryCodePage) {
    const std::string folder = "caf\xc3\xa9/\xe8\xa1\xa8\xe7\xa4\xba";  // café/表示
    const std::string spelt = "caf\x01" "00E9\\\x95\x5c\x8e\xa6";       // as the messages spell it
    const std::string text = "\xe6\xbc\xa2\xe5\xad\x97\xe3\x81\x8b\xe3\x81\xaa" "ABC";  // 漢字かなABC
    std::string shiftJisText;
    ASSERT_TRUE(font::Utf8ToShiftJis(text, shiftJisText));
    for (const char* locale : {kJapaneseLocale, kWesternLocale}) {
        SCOPED_TRACE(locale);
        TempDir dir;
        MakeDirectory(dir / "linux");
        MakeDirectory(dir / "windows");
        const std::string linux = MakeDirectories(dir / "linux", folder);
        const std::string windows = MakeDirectories(dir / "windows", folder);
        for (const std::string& d : {linux, windows}) {
            WriteFile(d + "/bom.txt", "\xEF\xBB\xBF" + text + "\r\n");
            WriteFile(d + "/sjis.txt", shiftJisText + "\r\n");
            testing_support::CopyFile(kWindowsBinDir + "/jwc_temp.txt", d + "/jwc_temp.txt");
            testing_support::CopyFile(kIpaGothic, d + "/ipag.ttf");
        }
        RunOptions options;
        options.captureStderr = true;
        const auto both = [&](const std::string& program, const std::function<std::vector<std::string>(
                                                              const std::string& dir)>& args) {
            options.env = {"LC_ALL=C.UTF-8"};
            const RunResult onLinux = testing_support::Run(LinuxProgram(program), args(linux), options);
            options.env = {std::string("LC_ALL=") + locale};
            const RunResult onWindows =
                testing_support::RunUnderWine(kWindowsBinDir + "/" + program + ".exe", args(OnDriveZ(windows)), options);
            EXPECT_EQ(onLinux.status, 0) << program << ": " << onLinux.errors;
            EXPECT_EQ(onWindows.status, 0) << program << ": " << onWindows.errors;
            return onWindows;
        };
        // A name in d, with the separator of d's side.
        const auto in = [](const std::string& d, const std::string& name) {
            return d + (d.compare(0, 2, "Z:") == 0 ? "\\" : "/") + name;
        };
        const auto gothic = [](const std::string& d) {
            return d.compare(0, 2, "Z:") == 0 ? OnDriveZ(kWindowsBinDir + "/GOTHIC") : kWindowsBinDir + "/GOTHIC";
        };
        both("mojidxf", [&](const std::string& d) {
            return std::vector<std::string>{"--font", gothic(d), "-o", in(d, "text.dxf"), text};
        });
        for (const char* file : {"bom.txt", "sjis.txt"}) {
            SCOPED_TRACE(file);
            both("mojidxf", [&](const std::string& d) {
                return std::vector<std::string>{"--font", gothic(d), "-o", in(d, file + std::string(".dxf")), "--file",
                                                in(d, file)};
            });
            // One line of the file draws as the text argument does: the mark
            // is no character, the Shift-JIS file no error.
            EXPECT_EQ(ReadFile(windows + "/" + file + ".dxf"), ReadFile(windows + "/text.dxf"));
        }
        both("mojisvg", [&](const std::string& d) {
            return std::vector<std::string>{"-o", in(d, "jwc_temp.svg"), in(d, "jwc_temp.txt")};
        });
        const RunResult made = both("mojifont", [&](const std::string& d) {
            return std::vector<std::string>{"--rows", "1,13", in(d, "ipag.ttf"), in(d, "FONT")};
        });
        // IPA Gothic lacks ∑ of row 13: the character too in code page 932.
        EXPECT_NE(made.errors.find("mojifont: not in the font: JIS 2D74 Shift-JIS 8794 U+2211 \x87\x94\r\n"),
                  std::string::npos)
            << made.errors;
        ExpectSameDirectory(linux, windows);
        for (const char* ext : {".qs1", ".qs2"}) {
            const std::string name = OnDriveZ(dir / "windows") + "\\" + spelt + "\\FONT" + ext;
            const std::string size = std::to_string(ReadFile(windows + "/FONT" + ext).size());
            EXPECT_NE(made.errors.find("mojifont: " + name + ": " + size + " bytes\r\n"), std::string::npos)
                << made.errors;
        }
    }
}

// ---------------------------------------------------------------- mojiplot

// Text of a message of the Windows programs as the Linux build writes it:
// code page 932 back in UTF-8 (an IBM extension as its twin, whose
// character is the same), every CR LF as LF.
std::string MessageInUtf8(const std::string& cp932) {
    std::string out;
    for (std::size_t i = 0; i < cp932.size(); ++i) {
        const unsigned char b = static_cast<unsigned char>(cp932[i]);
        if (b == '\r' && i + 1 < cp932.size() && cp932[i + 1] == '\n') continue;
        if (b < 0x80) {
            out += static_cast<char>(b);
            continue;
        }
        if (!font::IsLeadByte(b) || i + 1 == cp932.size()) return "(not code page 932) " + cp932;
        std::uint16_t pair = static_cast<std::uint16_t>(b << 8 | static_cast<unsigned char>(cp932[++i]));
        if (const std::uint16_t twin = font::IbmExtensionTwin(pair)) pair = twin;
        const std::uint16_t jis = font::SjisToJis(pair);
        char32_t cp = font::UnicodeOfJis(jis);
        if (cp == 0) cp = font::UnicodeOfExtensionJis(jis);
        if (cp == 0) return "(not code page 932) " + cp932;
        AppendUtf8(out, cp);
    }
    return out;
}

// The bundle's mojiplot.exe and the Linux build's mojiplot on the same texts
// and options, in the bundle's GOTHIC and in its line font kst32b.lff, each
// named by its path on either side: the same G-code (mill and laser), HPGL
// and SVG file byte for byte, but for the G-code's comment that names the
// font; texts in UTF-8, and on Windows as code page 932 with --sjis. A
// character the line font lacks draws nothing on both and is reported on
// both alike: the programs write their messages in code page 932 whatever
// Wine's ANSI code page, and the report is compared whole, in UTF-8 (code
// page 932 has two codes of 﨑, either reads back as the same character).
TEST_F(WindowsBundle, MojiplotWritesTheSameFilesAsLinux) {
    struct Format {
        const char* extension;
        const char* cut;     // in a file that cuts or draws
        const char* ending;  // the file's last line
    };
    const Format gcode{".gcode", "\nG1 X", "M2\n"};
    const Format hpgl{".plt", "PD", "PU;SP0;\n"};
    const Format svg{".svg", "<path ", "</svg>\n"};
    struct Case {
        const char* name;
        Format format;
        bool lineFont;  // kst32b.lff, else GOTHIC
        std::vector<std::string> options;
        std::vector<std::string> texts;  // UTF-8
        std::string missing = "";        // the characters the font lacks, as Linux lists them
    };
    const std::string kanjiKana = ForWine("\x8A\xBF\x8E\x9A\x82\xA9\x82\xC8\x83\x4A\x83\x69" "ABC12");  // 漢字かなカナABC12
    const std::string vertical = ForWine(
        "\x8F\x63\x8F\x91\x82\xAB\x81\x75\x83\x65\x83\x4C\x83\x58\x83\x67\x81\x76\x81\x5B\x81\x42");  // 縦書き「テキスト」ー。
    const std::string saki = "\xe6\xbc\xa2\xef\xa8\x91" "A";  // 漢﨑A: kst32b.lff lacks 﨑
    const std::string kst32b = kWindowsBinDir + "/kst32b.lff";
    const Case cases[] = {
        {"G-code, mill with the spindle, horizontal, GOTHIC", gcode, false,
         {"--spindle", "12000", "--width", "5", "--height", "6", "--step", "5.5", "--origin", "10,20"}, {kanjiKana}},
        {"G-code, laser, vertical and slanted, line font", gcode, true,
         {"--machine", "laser", "--power", "800", "--feed", "1500", "--vertical", "--pitch", "-20", "--width", "7"},
         {vertical}},
        {"HPGL, turned, two lines, the font's order, line font", hpgl, true,
         {"--angle", "30", "--height", "12", "--order", "font"}, {kanjiKana, vertical}},
        {"HPGL, vertical and slanted, GOTHIC", hpgl, false, {"--vertical", "--pitch", "15"}, {vertical}},
        {"SVG, filled, turned, two lines centred, GOTHIC", svg, false,
         {"--fill", "--angle", "-45", "--align", "center", "--valign", "middle", "--origin", "3,-4"},
         {kanjiKana, vertical}},
        {"SVG, horizontal, line font", svg, true, {"--width", "4", "--origin", "-3,2.5"}, {kanjiKana}},
        {"HPGL, a character the line font lacks", hpgl, true, {}, {saki}, "\xef\xa8\x91 (JIS 0x7975)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        RunOptions options;
        options.captureStderr = true;
        const std::string font = c.lineFont ? kst32b : kWindowsBinDir + "/GOTHIC";
        const std::string output = std::string("out") + c.format.extension;

        std::vector<std::string> args = {"--font", font, "-o", dir / ("linux" + output)};
        args.insert(args.end(), c.options.begin(), c.options.end());
        args.insert(args.end(), c.texts.begin(), c.texts.end());
        options.env = {"LC_ALL=C.UTF-8"};
        const RunResult onLinux = testing_support::Run(MOJIPLOT_PATH, args, options);
        ASSERT_EQ(onLinux.status, 0) << onLinux.errors;
        ASSERT_EQ(onLinux.errors,
                  c.missing.empty() ? "" : "mojiplot: " + font + " has no glyph for 1 character: " + c.missing + "\n");
        const std::string linuxFile = ReadFile(dir / ("linux" + output));
        ASSERT_NE(linuxFile.find(c.format.cut), std::string::npos) << "nothing cut or drawn";
        const std::string ending = c.format.ending;
        ASSERT_GE(linuxFile.size(), ending.size());
        ASSERT_EQ(linuxFile.substr(linuxFile.size() - ending.size()), ending) << "not a whole file";
        // What Windows writes: the G-code's header names the font as the
        // Windows program was given it.
        std::string expected = linuxFile;
        if (std::string(c.format.extension) == gcode.extension) {
            const std::string named = "(font " + font + ")\n";
            const std::size_t at = expected.find(named);
            ASSERT_NE(at, std::string::npos) << "the G-code names no font";
            expected.replace(at, named.size(), "(font " + OnDriveZ(font) + ")\n");
        }

        const std::pair<const char*, bool> runs[] = {
            {kJapaneseLocale, true}, {kJapaneseLocale, false}, {kWesternLocale, false}};
        for (const auto& run : runs) {
            SCOPED_TRACE(std::string(run.first) + (run.second ? ", --sjis" : ""));
            args = {"--font", OnDriveZ(font), "-o", OnDriveZ(dir / ("windows" + output))};
            if (run.second) args.push_back("--sjis");
            args.insert(args.end(), c.options.begin(), c.options.end());
            args.insert(args.end(), c.texts.begin(), c.texts.end());
            options.env = {std::string("LC_ALL=") + run.first};
            const RunResult onWindows = testing_support::RunUnderWine(kWindowsBinDir + "/mojiplot.exe", args, options);
            ASSERT_EQ(onWindows.status, 0) << onWindows.errors;
            std::string errors = MessageInUtf8(onWindows.errors);
            const std::size_t at = errors.find(OnDriveZ(font));
            if (at != std::string::npos) errors.replace(at, OnDriveZ(font).size(), font);
            EXPECT_EQ(errors, onLinux.errors) << onWindows.errors;
            ExpectSameLines(expected, ReadFile(dir / ("windows" + output)));
        }
    }
}

// ------------------------------------------- code page 932's extensions

// Code page 932's characters of rows 13 and 89 to 92 (① Ⅲ ㈱ ㎜ 﨑 髙), and
// the IBM extensions past row 94 (Ⅲ ㈱ 﨑 髙 again), as Shift-JIS bytes in
// the exchange file, drawn with the bundle's GOTHIC: the same lines as the
// Linux build's, the glyphs of the cells, and each IBM extension as its twin.
TEST_F(WindowsMojicad, DrawsCodePage932ExtensionsAsLinuxDoes) {
    struct Case {
        const char* name;
        std::string text;
        std::string twin;  // the pair it must draw as; empty: itself
    };
    const Case cases[] = {
        {"circled one", "\x87\x40", ""},
        {"roman three", "\x87\x56", ""},
        {"roman three, IBM", "\xFA\x4C", "\x87\x56"},
        {"stock", "\x87\x8A", ""},
        {"stock, IBM", "\xFA\x58", "\x87\x8A"},
        {"millimetre", "\x87\x6F", ""},
        {"saki", "\xED\x95", ""},
        {"saki, IBM", "\xFA\xB1", "\xED\x95"},
        {"taka", "\xEE\xE0", ""},
        {"taka, IBM", "\xFB\xFC", "\xEE\xE0"},
    };
    Pair pair("mojicad");
    pair.ForBoth([](Side& s) {
        s.Install();
        WriteFile(s.Prog("mojicad.cfg"), "GOTHIC\r\n");
        for (const char* name : {"GOTHIC.qs1", "GOTHIC.qs2"}) {
            testing_support::CopyFile(kWindowsBinDir + "/" + name, s.Work(name));
        }
    });
    const auto draw = [&pair](const std::string& text) {
        const std::string host = CrLf({"hs" + Repeat(" 100", 16), "lg0", "hcw 1 3 1 1 1 1 1 1 1 1",
                                       "hch 1 4 1 1 1 1 1 1 1 1", "hcd 1 1 1 1 1 1 1 1 1 1", "cn2",
                                       "ch 1000 2000 1 0 \"" + kA + text + kA});
        std::string lines[2];
        int i = 0;
        pair.ForBoth([&](Side& s) {
            WriteFile(s.Work("jwc_temp.txt"), host);
            const RunResult r = s.Run({"-C"});
            EXPECT_EQ(r.status, 0) << r.output;
            lines[i++] = ReadFile(s.Work("jwc_temp.txt"));
        });
        EXPECT_EQ(lines[1], lines[0]) << "the Windows build's lines differ from the Linux build's";
        return lines[0];
    };
    const std::string nothing = draw("\x81\xAD");  // an empty cell of JIS X 0208
    ASSERT_FALSE(nothing.empty());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string lines = draw(c.text);
        EXPECT_NE(lines, nothing) << "no glyph drawn";
        if (!c.twin.empty()) {
            EXPECT_EQ(lines, draw(c.twin));
        }
    }
}

// ------------------------------------------------------------ trigonometry

// util::Sin, util::Cos and util::Atan give the same bits in the Windows
// build as in the Linux build: the table of tests/windows/trig_table.cpp (its
// results on 100,000 arguments), written by both, byte for byte. The
// table's trig_table.exe lies beside the unpacked bundle's folder, as
// launcher.exe does.
TEST_F(WindowsEndToEnd, TrigonometryGivesTheSameBitsAsOnLinux) {
    const std::string windowsTable = kWindowsBinDir + "/../trig_table.exe";
    if (::access(windowsTable.c_str(), R_OK) != 0) {
        if (InCi()) FAIL() << windowsTable << " is missing; with CI=true the Windows tests must run";
        GTEST_SKIP() << windowsTable << " is missing (scripts/test-windows.sh builds it)";
    }
    TempDir dir;
    RunOptions options;
    options.captureStderr = true;
    const RunResult onLinux = testing_support::Run(TRIG_TABLE_PATH, {dir / "linux.txt"}, options);
    const RunResult onWindows = testing_support::RunUnderWine(windowsTable, {OnDriveZ(dir / "windows.txt")}, options);
    ASSERT_EQ(onLinux.status, 0) << onLinux.errors;
    ASSERT_EQ(onWindows.status, 0) << onWindows.errors;
    const std::string linuxTable = ReadFile(dir / "linux.txt");
    const std::string winTable = ReadFile(dir / "windows.txt");
    EXPECT_EQ(std::count(linuxTable.begin(), linuxTable.end(), '\n'), 100000);
    // π/2 rounded: sin 1, cos the correctly rounded 6.123233995736766e-17
    // (the x87 instructions give 6.123031769111886e-17).
    EXPECT_NE(linuxTable.find("\n3ff921fb54442d18 3ff0000000000000 3c91a62633145c07 "), std::string::npos);
    if (winTable == linuxTable) return;
    std::istringstream a(linuxTable);
    std::istringstream b(winTable);
    std::string x;
    std::string y;
    int differing = 0;
    int line = 0;
    while (std::getline(a, x)) {
        ++line;
        if (!std::getline(b, y)) {
            ADD_FAILURE() << "the Windows table ends after " << line - 1 << " lines";
            break;
        }
        if (x != y && ++differing <= 10) ADD_FAILURE() << "line " << line << ": " << x << " on Linux, " << y << " on Windows";
    }
    ADD_FAILURE() << differing << " lines differ";
}

}  // namespace
