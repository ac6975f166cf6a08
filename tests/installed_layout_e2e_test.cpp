// The built programs installed as a prefix lays them out: <prefix>/bin/
// holds the programs, <prefix>/share/moji/ the fonts, <prefix>/etc/moji/ the
// system's configuration files, and the user's configuration folder lies in
// a home of the test's own. Fonts and configuration files are found there,
// the first place that has a file is the one read, the hints name every
// place looked, and configuration files may have LF line ends.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/platform.h"
#include "tests/fixtures.h"
#include "tests/test_support.h"
#include "util/run_stop.h"

using namespace fixtures;

namespace {

bool Contains(const std::string& text, const std::string& piece) { return text.find(piece) != std::string::npos; }

// The single quotes let the path hold spaces, so it must not hold a single quote itself. With -p
// an existing folder is no error and missing parents are made too. ASSERT_EQ returns from this
// helper only; the caller carries on after a failure.
void MakeDirs(const std::string& path) {
    ASSERT_EQ(std::system(("mkdir -p '" + path + "'").c_str()), 0) << path;
}

// Where a place's file lies, by the place's name.
enum Place { kBin, kXdg, kHome, kEtc, kPlaces };

// GoogleTest builds a new fixture for each test, so dir_ and the folders below it are set up anew
// and no test has to clear away another's files.
class InstalledLayout : public ::testing::Test {
protected:
    // work/xdg/moji is where a relative XDG_CONFIG_HOME=xdg would lead from the current directory.
    // Making it also makes work/ itself, which Run needs as the directory to start in.
    void SetUp() override {
        for (const char* d : {"prefix/bin", "prefix/share/moji", "prefix/etc/moji", "home/.config/moji", "xdg/moji",
                              "work/xdg/moji"}) {
            MakeDirs(dir_ / d);
        }
        // The programs are run from copies because their own directory is one of the places
        // searched. The copy in prefix/bin/ brings that directory, and share/moji/ and etc/moji/
        // in the same prefix, into the test's tree.
        testing_support::CopyFile(MOJICAD_PATH, Bin("mojicad"));
        testing_support::CopyFile(MOJIXY_PATH, Bin("mojixy"));
        testing_support::CopyFile(MOJIDXF_PATH, Bin("mojidxf"));
    }

    // The program runs in work/ with HOME set to home/ and the extra
    // variables given (XDG_CONFIG_HOME, or HOME= to have none).
    RunResult Run(const std::string& program, const std::vector<std::string>& args,
                  const std::vector<std::string>& env = {}) {
        RunOptions options;
        options.cwd = dir_ / "work";
        options.captureStderr = true;
        options.env = {"LC_ALL=C"};
        bool homeGiven = false;
        // rfind from position 0 is a prefix test. XDG_CONFIG_HOME=... also contains HOME=, but not
        // at its start, so it does not count as a HOME given by the caller and the default is
        // still added.
        for (const std::string& e : env) homeGiven = homeGiven || e.rfind("HOME=", 0) == 0;
        if (!homeGiven) options.env.push_back("HOME=" + dir_ / "home");
        for (const std::string& e : env) {
            // A bare HOME= only keeps the default out and is not handed on. XDG_CONFIG_HOME= is
            // handed on as it stands, so a test can give that variable an empty value.
            if (e != "HOME=") options.env.push_back(e);
        }
        return testing_support::Run(Bin(program), args, options);
    }

    std::string Bin(const std::string& name) const { return dir_ / ("prefix/bin/" + name); }
    std::string Fonts(const std::string& name) const { return dir_ / ("prefix/share/moji/" + name); }
    std::string Work(const std::string& name) const { return dir_ / ("work/" + name); }
    // kFolders is indexed by Place, so its order must follow the enum's: In(kEtc, "my.cfg") is
    // prefix/etc/moji/my.cfg below dir_. kPlaces is a count and has no folder.
    std::string In(Place place, const std::string& name) const {
        static const char* const kFolders[] = {"prefix/bin/", "xdg/moji/", "home/.config/moji/", "prefix/etc/moji/"};
        return dir_ / (kFolders[place] + name);
    }
    // Takes the path without an extension, as Write does. A font is a pair of files, and both must
    // have been there, so a font that was never written shows up here.
    void RemoveFont(const std::string& base) {
        ASSERT_EQ(::unlink((base + ".qs1").c_str()), 0) << base;
        ASSERT_EQ(::unlink((base + ".qs2").c_str()), 0) << base;
    }

    TempDir dir_;
};

// ---------------------------------------------------------------- fonts

TEST_F(InstalledLayout, FontsFoundInTheInstalledFontsFolder) {
    // The same runs with the font in the current directory and in
    // share/moji/ only: the same bytes, and nothing on standard error.
    const std::string host = CrLf({"hp 1 100 200"});
    // mojicad takes its font from this list, while the other two are given theirs by option. The
    // list stays in place for all three programs.
    WriteFile(In(kEtc, "mojicad.cfg"), "fix\r\n");
    struct Run1 {
        std::string program;
        std::vector<std::string> args;
    };
    const Run1 runs[] = {
        {"mojixy", {"-FONT=fix", "A" + kSecondFile}},
        {"mojidxf", {"--font", "fix", "A"}},
        {"mojicad", {"-W5", kA + kSecondFile}},
    };
    for (const Run1& r : runs) {
        SCOPED_TRACE(r.program);
        ASSERT_TRUE(ConverterFont().Write(Work("fix")));
        // mojicad puts its result into jwc_temp.txt, so the host's text is written again before
        // each run; otherwise the second run would start from the first one's result.
        WriteFile(Work("jwc_temp.txt"), host);
        const RunResult plain = Run(r.program, r.args);
        ASSERT_EQ(plain.status, 0);
        ASSERT_EQ(plain.errors, "");
        const std::string converted = ReadFile(Work("jwc_temp.txt"));
        // The current directory is searched too, so the font has to go from there before the next
        // run can prove anything about share/moji/.
        RemoveFont(Work("fix"));

        ASSERT_TRUE(ConverterFont().Write(Fonts("fix")));
        WriteFile(Work("jwc_temp.txt"), host);
        const RunResult installed = Run(r.program, r.args);
        EXPECT_EQ(installed.status, 0);
        EXPECT_EQ(installed.output, plain.output);
        EXPECT_EQ(installed.errors, "");
        EXPECT_EQ(ReadFile(Work("jwc_temp.txt")), converted);
        // Two runs that fail alike would also compare equal. A drawing starts with a space, while
        // a message to the host starts with "he", as the next test shows.
        if (r.program == "mojicad") {
            EXPECT_EQ(converted.substr(0, 1), " ") << "nothing drawn";
        }

        // Beside the program comes before share/moji/.
        ASSERT_TRUE(DumperFont().Write(Bin("fix")));
        WriteFile(Work("jwc_temp.txt"), host);
        const RunResult beside = Run(r.program, r.args);
        EXPECT_EQ(beside.status, 0);
        // A different font is put beside the program, so different results show which one was
        // read. Joining standard output and the host file lets one comparison serve the programs
        // that print and the one that writes jwc_temp.txt.
        EXPECT_NE(beside.output + ReadFile(Work("jwc_temp.txt")), installed.output + converted);
        RemoveFont(Bin("fix"));
        RemoveFont(Fonts("fix"));
    }
}

// No font is written in this test, so each program goes through its places to the end and has to
// name them in its hint.
TEST_F(InstalledLayout, AFontNowhereIsHintedWithEveryPlaceLooked) {
    // The hint shows the current directory without a final slash and the two others with one; the
    // strings have to match that exactly.
    const std::string work = dir_ / "work";
    const std::string bin = dir_ / "prefix/bin/";
    const std::string fonts = dir_ / "prefix/share/moji/";
    const std::vector<std::string> places = {"current directory (" + work + ")", "program's directory (" + bin + ")",
                                             "installed fonts' folder (" + fonts + ")"};
    // Standard output stays as it was: the dumper's not-found line, the
    // converter's banner and message to the host.
    const RunResult xy = Run("mojixy", {"-FONT=nofont", "A"});
    EXPECT_EQ(xy.status, 0);
    // mojixy shows the name from its option in capitals, while mojicad further down keeps the
    // spelling of its font list.
    EXPECT_EQ(xy.output, "NOFONT.qs1 not found at 0321\r\n");
    EXPECT_TRUE(Contains(xy.errors, "mojixy: font file NOFONT.qs1 not found in the ")) << xy.errors;
    // Without --font the program looks for GOTHIC. It is the one of the three that ends with a
    // non-zero status when the font is missing.
    const RunResult dxf = Run("mojidxf", {"A"});
    EXPECT_NE(dxf.status, 0);
    EXPECT_TRUE(Contains(dxf.errors, "mojidxf: font file GOTHIC.qs1 not found in the ")) << dxf.errors;
    WriteFile(In(kEtc, "mojicad.cfg"), "nofont\r\n");
    WriteFile(Work("jwc_temp.txt"), CrLf({"hp 1 100 200"}));
    const RunResult cad = Run("mojicad", {"A"});
    EXPECT_EQ(cad.status, 0);
    EXPECT_EQ(cad.output, kBanner);
    EXPECT_EQ(ReadFile(Work("jwc_temp.txt")), "he" + kFontFile + "nofont" + kNotFound + "\r\n");
    EXPECT_TRUE(Contains(cad.errors, "mojicad: font file nofont.qs1 not found in the ")) << cad.errors;
    for (const RunResult* r : {&xy, &dxf, &cad}) {
        // The first line feed must be the last character, so the hint is a single line. Empty text
        // would pass too, as both sides are then npos, but the Contains checks catch that.
        EXPECT_EQ(r->errors.find('\n'), r->errors.size() - 1) << r->errors;
        for (const std::string& place : places) EXPECT_TRUE(Contains(r->errors, place)) << r->errors;
    }
}

// ---------------------------------------------------------------- configuration

TEST_F(InstalledLayout, TheFirstPlaceThatHasTheConfigurationIsRead) {
    const std::string relativeXdg = "XDG_CONFIG_HOME=xdg";  // work/xdg/moji/ has files too
    struct Case {
        const char* name;
        std::vector<Place> present;
        std::vector<std::string> env;
        // An int and not a Place, so that -1 fits.
        int read;  // the place read; -1: none
    };
    // Each case changes what is present or what is set. The final slash in the second case must
    // not be doubled in the path reported, and the third shows that a set XDG_CONFIG_HOME replaces
    // HOME's folder even when it holds no file.
    const Case cases[] = {
        {"beside the program first", {kBin, kXdg, kHome, kEtc}, {"XDG_CONFIG_HOME=" + dir_ / "xdg"}, kBin},
        {"then XDG_CONFIG_HOME", {kXdg, kHome, kEtc}, {"XDG_CONFIG_HOME=" + dir_ / "xdg/"}, kXdg},
        {"XDG_CONFIG_HOME set: not HOME's", {kHome, kEtc}, {"XDG_CONFIG_HOME=" + dir_ / "xdg"}, kEtc},
        {"HOME's .config without XDG_CONFIG_HOME", {kXdg, kHome, kEtc}, {}, kHome},
        {"an empty XDG_CONFIG_HOME is none", {kXdg, kHome, kEtc}, {"XDG_CONFIG_HOME="}, kHome},
        {"a relative XDG_CONFIG_HOME is none", {kHome, kEtc}, {relativeXdg}, kHome},
        {"the system's folder", {kEtc}, {}, kEtc},
        {"the system's folder without any HOME", {kEtc}, {"HOME="}, kEtc},
        {"none", {}, {}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Files left from the case before would be found first and spoil this one. The results of
        // unlink are ignored because most places may have no file.
        for (int p = 0; p < kPlaces; ++p) {
            ::unlink(In(static_cast<Place>(p), "mojixy.cfg").c_str());
            ::unlink(In(static_cast<Place>(p), "mojicad.cfg").c_str());
        }
        // Each place's files name a font of their own, which is nowhere:
        // the converter's hint tells which list it read.
        for (Place p : c.present) {
            // mojixy's files can be alike, as its message names the path read. mojicad's differ by
            // the enum's number: the list in etc/moji/ names nofont3.
            WriteFile(In(p, "mojixy.cfg"), "SIZE=5\r\n");
            WriteFile(In(p, "mojicad.cfg"), "nofont" + std::to_string(p) + "\r\n");
        }
        // These are there in every case, the one with no configuration included. No expected text
        // mentions work/xdg/ or nofontW, so a program that followed the relative path would fail
        // the comparison.
        WriteFile(Work("xdg/moji/mojixy.cfg"), "SIZE=5\r\n");
        WriteFile(Work("xdg/moji/mojicad.cfg"), "nofontW\r\n");

        // An option without any text makes mojixy print its usage, and its line on standard error
        // then tells which configuration file was read.
        const RunResult xy = Run("mojixy", {"-SIZE=5"}, c.env);
        EXPECT_EQ(xy.status, 0);
        EXPECT_EQ(xy.output.substr(0, 18), "QS to coordinates ");
        WriteFile(Work("jwc_temp.txt"), CrLf({"hp 1 100 200"}));
        const RunResult cad = Run("mojicad", {"A"}, c.env);
        EXPECT_EQ(cad.status, 0);
        EXPECT_EQ(cad.output, kBanner);
        if (c.read >= 0) {
            const Place read = static_cast<Place>(c.read);
            EXPECT_EQ(xy.errors, "mojixy: no text given, so the usage follows (configuration read from " +
                                     In(read, "mojixy.cfg") + ")\n");
            EXPECT_TRUE(Contains(cad.errors, "font file nofont" + std::to_string(read) + ".qs1 not found"))
                << cad.errors;
        } else {
            // With XDG_CONFIG_HOME unset its folder is not among the places named; HOME's stands
            // there instead.
            EXPECT_EQ(xy.errors, "mojixy: no text given, so the usage follows (no configuration file " +
                                     In(kBin, "mojixy.cfg") + ", " + In(kHome, "mojixy.cfg") + " or " +
                                     In(kEtc, "mojixy.cfg") + ")\n");
            EXPECT_EQ(cad.errors, "mojicad: no font list " + In(kBin, "mojicad.cfg") + ", " +
                                      In(kHome, "mojicad.cfg") + " or " + In(kEtc, "mojicad.cfg") + "\n");
            EXPECT_EQ(ReadFile(Work("jwc_temp.txt")), kNoFontList + "\r\n");
        }
    }
}

TEST_F(InstalledLayout, AnEqualsNameIsLookedUpThroughThePlacesUnlessItHasADirectory) {
    // This file is there to be passed over: the name after = takes the place of mojixy.cfg, so the
    // next place is searched for my.cfg although the default file lies beside the program.
    WriteFile(In(kBin, "mojixy.cfg"), "SIZE=5\r\n");
    WriteFile(In(kEtc, "my.cfg"), "SIZE=5\r\n");
    MakeDirs(dir_ / "prefix/etc/moji/sub");
    // A decoy: it would be found if a name with a directory were also tried below etc/moji/.
    WriteFile(In(kEtc, "sub/my.cfg"), "SIZE=5\r\n");
    RunResult r = Run("mojixy", {"=my.cfg", "-SIZE=5"});
    EXPECT_EQ(r.errors, "mojixy: no text given, so the usage follows (configuration read from " +
                            In(kEtc, "my.cfg") + ")\n");
    // A name with a directory lies below the program's directory alone.
    r = Run("mojixy", {"=sub/my.cfg", "-SIZE=5"});
    EXPECT_EQ(r.errors, "mojixy: no text given, so the usage follows (no configuration file " +
                            In(kBin, "sub/my.cfg") + ")\n");
}

TEST_F(InstalledLayout, AConfigurationThatCannotBeReadIsARunTimeError) {
    // The user's file is there (a link that loops), the system's would do:
    // the run stops as it does for such a file beside the program.
    WriteFile(In(kEtc, "mojixy.cfg"), "FONT=fix\r\n");
    WriteFile(In(kEtc, "mojicad.cfg"), "fix\r\n");
    // With this font and the two lists in etc/moji/ a run that fell through to the system's files
    // would have all it needs, so status 3 can only come from the user's file.
    ASSERT_TRUE(ConverterFont().Write(Work("fix")));
    const std::string error = util::RuntimeErrorLine(3, util::PlaceOf(platform::IoOp::Open)) + "\r\n";
    for (const char* name : {"mojixy.cfg", "mojicad.cfg"}) {
        // The target is the link's own name, relative to its folder, so the link points at itself.
        // Opening it fails with a loop error and not with "no such file", and does so even for
        // root, whom permission bits would not stop.
        ASSERT_EQ(::symlink(name, In(kHome, name).c_str()), 0);
    }
    const RunResult xy = Run("mojixy", {"A"});
    EXPECT_EQ(xy.status, 3);
    EXPECT_EQ(xy.output, error);
    WriteFile(Work("jwc_temp.txt"), CrLf({"hp 1 100 200"}));
    const RunResult cad = Run("mojicad", {"A"});
    EXPECT_EQ(cad.status, 3);
    // mojicad has already printed its banner when it reads the list, so the error line follows it.
    EXPECT_EQ(cad.output, kBanner + error);
}

TEST_F(InstalledLayout, ConfigurationLinesEndAtLfCrLfOrCr) {
    ASSERT_TRUE(DumperFont().Write(Work("fix")));
    ASSERT_TRUE(ConverterFont().Write(Work("cfix")));
    const std::string host = CrLf({"hp 1 100 200"});
    // What the lines must give: the options on the command line, and the
    // font list's usable line 1.
    const RunResult points = Run("mojixy", {"-FONT=fix", "-SIZE=5", "-PITCH=10", "A" + kSecondFile}, {"HOME="});
    ASSERT_EQ(points.status, 0);
    // The reference must differ from a run without SIZE and PITCH; otherwise the comparisons below
    // would pass even if those configuration lines were lost.
    ASSERT_NE(points.output, Run("mojixy", {"-FONT=fix", "A" + kSecondFile}, {"HOME="}).output);
    WriteFile(In(kBin, "mojicad.cfg"), "cfix\r\n");
    WriteFile(Work("jwc_temp.txt"), host);
    ASSERT_EQ(Run("mojicad", {"-W5", kA}).status, 0);
    const std::string drawn = ReadFile(Work("jwc_temp.txt"));
    ASSERT_EQ(drawn.substr(0, 1), " ");

    struct Case {
        const char* name;
        // One entry for each of the four lines: the loop below indexes both line lists by the size
        // of this vector.
        std::vector<std::string> ends;  // after each of the lines, in turn
    };
    const Case cases[] = {
        {"LF", {"\n", "\n", "\n", "\n"}},
        {"CR LF", {"\r\n", "\r\n", "\r\n", "\r\n"}},
        {"mixed", {"\n", "\r\n", "\r", "\n"}},
        {"the last line without an end", {"\n", "\n", "\n", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The reference run sets no WIDTH, so the comparison relies on WIDTH=1 leaving these
        // points as they are.
        const std::vector<std::string> dumper = {"WIDTH=1", "FONT=fix", "SIZE=5", "PITCH=10"};
        const std::vector<std::string> list = {"", " a comment", "other", "cfix the converter's font"};
        std::string config;
        std::string fonts;
        for (std::size_t i = 0; i < c.ends.size(); ++i) {
            config += dumper[i] + c.ends[i];
            fonts += list[i] + c.ends[i];
        }
        // Beside the program, and as the installed system's files.
        for (Place place : {kBin, kEtc}) {
            // Both places are cleared because a file left beside the program would hide the one in
            // etc/moji/.
            for (Place p : {kBin, kEtc}) {
                ::unlink(In(p, "mojixy.cfg").c_str());
                ::unlink(In(p, "mojicad.cfg").c_str());
            }
            WriteFile(In(place, "mojixy.cfg"), config);
            WriteFile(In(place, "mojicad.cfg"), fonts);
            const RunResult r = Run("mojixy", {"A" + kSecondFile}, {"HOME="});
            EXPECT_EQ(r.status, 0);
            EXPECT_EQ(r.output, points.output);
            EXPECT_EQ(r.errors, "");
            WriteFile(Work("jwc_temp.txt"), host);
            const RunResult cad = Run("mojicad", {"-F1", "-W5", kA}, {"HOME="});
            EXPECT_EQ(cad.status, 0);
            EXPECT_EQ(cad.errors, "");
            EXPECT_EQ(ReadFile(Work("jwc_temp.txt")), drawn);
        }
    }
}

}  // namespace
