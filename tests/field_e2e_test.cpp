// The built programs as users install, start and feed them: fonts in folders
// with blanks or Japanese names, fonts beside the program, configuration
// files with a byte-order mark, a closed standard output, and the hints on
// standard error where the fixed output cannot say what went wrong.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/fixtures.h"
#include "tests/test_support.h"

using namespace fixtures;

namespace {

// The three bytes of the UTF-8 mark stand in a string of their own, joined to the text with +. In
// one literal, "\xBFfix" would let the hex escape take in the f as a further digit.
const std::string kBom = "\xEF\xBB\xBF";
// データ, in Shift-JIS: the second bytes 66 and 5E; upper-casing the 66 would
// make it ェ (83 46).
const std::string kJapaneseFolder = "\x83\x66\x81\x5b\x83\x5e";

// Fails when the path already exists, so a caller that may meet an existing folder asks PathExists
// first. A failed ASSERT here leaves only this helper: the failure is recorded, but the calling
// test runs on.
void MakeDir(const std::string& path) { ASSERT_EQ(::mkdir(path.c_str(), 0755), 0) << path; }

bool Contains(const std::string& text, const std::string& piece) { return text.find(piece) != std::string::npos; }

// prog/ holds both programs and their configuration files, work/ is the
// current directory.
class FieldRun : public ::testing::Test {
protected:
    // Works on copies, so that each test can put configuration files and fonts beside the programs
    // without touching the built ones. The folders come first, as the copies go into prog/.
    void SetUp() override {
        MakeDir(dir_ / "prog");
        MakeDir(dir_ / "work");
        testing_support::CopyFile(MOJICAD_PATH, dir_ / "prog/mojicad");
        testing_support::CopyFile(MOJIXY_PATH, dir_ / "prog/mojixy");
    }

    // The options come by value, so a test can pass one RunOptions to several runs. The directory
    // and the capture of standard error are set here whatever the caller chose; other settings,
    // such as closeStdout, pass through, and the locale is added to the caller's environment.
    RunResult Run(const std::string& program, const std::vector<std::string>& args,
                  RunOptions options = RunOptions()) {
        options.cwd = dir_ / "work";
        options.env.push_back("LC_ALL=C");
        options.captureStderr = true;
        // The qualified name is needed: a plain Run would find this member, which hides the
        // function of the same name.
        return testing_support::Run(dir_ / ("prog/" + program), args, options);
    }

    std::string Prog(const std::string& name) const { return dir_ / ("prog/" + name); }
    std::string Work(const std::string& name) const { return dir_ / ("work/" + name); }

    // GoogleTest builds a new fixture object for each test, so no test sees the files of another.
    TempDir dir_;
};

// ---------------------------------------------------------------- font names

TEST_F(FieldRun, ConverterFindsFontsByQuotedNamesAndBesideTheProgram) {
    // One record is enough for every run here: it places point 1, where the text from the command
    // line is drawn.
    const std::string host = CrLf({"hp 1 100 200"});
    // The result with the font in the current directory, named plainly.
    ASSERT_TRUE(ConverterFont().Write(Work("fix")));
    WriteFile(Prog("mojicad.cfg"), "fix a fixture\r\n");
    WriteFile(Work("jwc_temp.txt"), host);
    ASSERT_EQ(Run("mojicad", {"-W30", kA}).status, 0);
    const std::string drawn = ReadFile(Work("jwc_temp.txt"));
    // The reference must be a drawing, not a message: messages in the exchange file begin with
    // "he", line records with a blank. Without this check a failed first run could become the
    // result that the cases are compared with.
    ASSERT_EQ(drawn.substr(0, 1), " ");
    // The current directory is searched too, so a font left in work/ would let the cases below
    // succeed without their own folder being looked at.
    ASSERT_EQ(::unlink(Work("fix.qs1").c_str()), 0);
    ASSERT_EQ(::unlink(Work("fix.qs2").c_str()), 0);

    // Only the start of the message, so it is compared as a prefix below.
    const std::string notFound = "he" + kFontFile;
    struct Case {
        const char* name;
        std::string fontDir;  // under the test's directory
        std::string list;     // mojicad.cfg; @ stands for the test's directory
        bool found;
    };
    const Case cases[] = {
        {"a quoted name with blanks", "my fonts", "\"@/my fonts/fix\" a fixture\r\n", true},
        {"a quoted name, the description after it", "my fonts", "\"@/my fonts/fix\"\r\n", true},
        {"a quoted name without its closing quote", "my fonts", "\"@/my fonts/fix\r\n", true},
        {"the same name unquoted ends at its blank", "my fonts", "@/my fonts/fix\r\n", false},
        {"a name without directory, beside the program", "prog", "fix a fixture\r\n", true},
        {"a quoted name without directory, beside the program", "prog", "\"fix\" a fixture\r\n", true},
        {"a name with a directory is not looked up beside the program", "prog/sub", "sub/fix\r\n", false},
        {"a byte-order mark before the first name", "prog", kBom + "fix a fixture\r\n", true},
        {"a byte-order mark before a comment", "prog", kBom + " comment\r\nfix\r\n", true},
        {"a Japanese folder", kJapaneseFolder, "@/" + kJapaneseFolder + "/fix\r\n", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string fontDir = dir_ / c.fontDir;
        // Several cases share "my fonts", and prog/ is there from SetUp; MakeDir would fail on
        // either the second time.
        if (!PathExists(fontDir)) MakeDir(fontDir);
        ASSERT_TRUE(ConverterFont().Write(fontDir + "/fix"));
        std::string list = c.list;
        // Each search starts again at the front, so this ends only because the test directory's
        // path holds no @. The search goes by bytes, and @ (40) can be a second byte in Shift-JIS;
        // the second bytes of the Japanese folder are 66, 5B and 5E, so its name stays whole.
        for (std::size_t at; (at = list.find('@')) != std::string::npos;) list.replace(at, 1, dir_.path());
        WriteFile(Prog("mojicad.cfg"), list);
        // Put back for each case, because a run replaces the host's records with its result under
        // the same name.
        WriteFile(Work("jwc_temp.txt"), host);
        const RunResult r = Run("mojicad", {"-W30", kA});
        // The status is 0 for a missing font as well; only the exchange file and standard error
        // tell the two outcomes apart.
        EXPECT_EQ(r.status, 0);
        const std::string result = ReadFile(Work("jwc_temp.txt"));
        if (c.found) {
            EXPECT_EQ(result, drawn);
            EXPECT_EQ(r.errors, "");
        } else {
            EXPECT_EQ(result.substr(0, notFound.size()), notFound) << result;
            EXPECT_TRUE(Contains(r.errors, "not found")) << r.errors;
        }
        // Each case must find its own font or none, so nothing may stay behind for the next one,
        // least of all in prog/, which is searched for any plain name.
        ASSERT_EQ(::unlink((fontDir + "/fix.qs1").c_str()), 0);
        ASSERT_EQ(::unlink((fontDir + "/fix.qs2").c_str()), 0);
    }
}

TEST_F(FieldRun, DumperFindsFontsByQuotedNamesJapaneseFoldersAndBesideTheProgram) {
    ASSERT_TRUE(DumperFont().Write(Work("fix")));
    // The text needs both font files: A is looked up as 0321 in fix.qs1, the second character as
    // 3001 in fix.qs2. A lookup that found only one of them would change the output.
    const RunResult plain = Run("mojixy", {"-FONT=fix", "A" + kSecondFile});
    ASSERT_EQ(plain.status, 0);
    // Status 0 proves little, since the usage text and a missing font end with it too. The
    // exponent shows that coordinates were printed.
    ASSERT_TRUE(Contains(plain.output, "E+00")) << plain.output;
    ASSERT_EQ(::unlink(Work("fix.qs1").c_str()), 0);
    ASSERT_EQ(::unlink(Work("fix.qs2").c_str()), 0);

    struct Case {
        const char* name;
        std::string fontDir;  // under the test's directory; "" for none
        std::string config;   // mojixy.cfg, or none when empty; @ stands for the test's directory
        std::vector<std::string> args;
    };
    const std::string text = "A" + kSecondFile;
    const Case cases[] = {
        {"a quoted name with blanks in the configuration", "my fonts", "FONT=\"@/my fonts/fix\"\r\n", {text}},
        {"a quoted name on the command line", "fonts", "", {"-FONT=\"@/fonts/fix\"", text}},
        {"a name beside the program", "prog", "", {"-FONT=fix", text}},
        {"a configuration with a byte-order mark", "prog", kBom + "FONT=fix\r\n", {text}},
        {"a Japanese folder: its second bytes are not upper-cased", kJapaneseFolder, "",
         {"-FONT=@/" + kJapaneseFolder + "/fix", text}},
        // Upper-cased, FONTS matches both folders; the first in byte order,
        // Fonts, has no font: the lookup goes on to fonts.
        {"the second of two folders that differ in case", "fonts", "", {"-FONT=@/fonts/fix", text}},
    };
    // Made once and left empty. In byte order F (46) comes before f (66), so this folder is the
    // one tried first.
    MakeDir(dir_ / "Fonts");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string fontDir = dir_ / c.fontDir;
        if (!PathExists(fontDir)) MakeDir(fontDir);
        ASSERT_TRUE(DumperFont().Write(fontDir + "/fix"));
        // Takes its string by value, so the table's entry keeps its @ and only the copy is filled
        // in.
        const auto place = [&](std::string s) {
            for (std::size_t at; (at = s.find('@')) != std::string::npos;) s.replace(at, 1, dir_.path());
            return s;
        };
        // A configuration left by the case before would supply a font of its own. The result of
        // unlink is not checked, as there may be no such file.
        if (c.config.empty()) {
            ::unlink(Prog("mojixy.cfg").c_str());
        } else {
            WriteFile(Prog("mojixy.cfg"), place(c.config));
        }
        std::vector<std::string> args;
        for (const std::string& a : c.args) args.push_back(place(a));
        const RunResult r = Run("mojixy", args);
        EXPECT_EQ(r.status, 0);
        // The way the font was found must leave no trace: same text, same font, same bytes.
        EXPECT_EQ(r.output, plain.output);
        EXPECT_EQ(r.errors, "");
        ASSERT_EQ(::unlink((fontDir + "/fix.qs1").c_str()), 0);
        ASSERT_EQ(::unlink((fontDir + "/fix.qs2").c_str()), 0);
    }
}

// ---------------------------------------------------------------- standard output

TEST_F(FieldRun, ClosedStandardOutputDiscardsAndTheRunGoesOn) {
    // A host may start the converter without a standard output. The files
    // the run opens must not take its place: the banner would land in them.
    ASSERT_TRUE(ConverterFont().Write(Work("fix")));
    ASSERT_TRUE(DumperFont().Write(Work("fix")));
    WriteFile(Prog("mojicad.cfg"), "fix\r\n");
    WriteFile(Work("jwc_temp.txt"), CrLf(kSelection));
    // A run with its standard output open gives the result to compare with; the host's file is
    // then written again, as this run has replaced it.
    ASSERT_EQ(Run("mojicad", {"-C1"}).status, 0);
    const std::string converted = ReadFile(Work("jwc_temp.txt"));

    // POSIX gives a newly opened file the lowest free descriptor. With 1 closed, that would be the
    // first file the program opens, and whatever it prints would go there.
    RunOptions closed;
    closed.closeStdout = true;
    WriteFile(Work("jwc_temp.txt"), CrLf(kSelection));
    RunResult r = Run("mojicad", {"-C1"}, closed);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(ReadFile(Work("jwc_temp.txt")), converted);
    // The moved-aside copy of the host's file must be gone after a run that finished.
    EXPECT_FALSE(PathExists(Work("jwc_temp.$$$")));
    EXPECT_EQ(r.errors, "");

    r = Run("mojixy", {"-FONT=fix", "A" + kSecondFile}, closed);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.errors, "");
    // The usage text, too, and a font that is not there.
    EXPECT_EQ(Run("mojixy", {}, closed).status, 0);
    // Standard error is not compared here, since a font that cannot be found puts its hint there.
    EXPECT_EQ(Run("mojixy", {"-FONT=none", "A"}, closed).status, 0);
}

// ---------------------------------------------------------------- hints

TEST_F(FieldRun, HintsOnStandardErrorWhereTheOutputCannotSay) {
    ASSERT_TRUE(ConverterFont().Write(Work("fix")));
    // One path without a closing slash and one with it, as the hints spell them.
    const std::string work = dir_ / "work";
    const std::string prog = dir_ / "prog/";
    // The installed layout's system folder of a program in prog/ (the runs
    // have no HOME, so no user's folder).
    const std::string etc = dir_ / "etc/moji/";
    // Given twice, it passes the limit of 255 bytes. The case at the limit itself uses two
    // arguments of 127, which make 255 with one byte between them.
    const std::string longText(200, 'A');
    struct Case {
        const char* name;
        std::function<void()> setup;
        std::string program;
        std::vector<std::string> args;
        std::vector<std::string> hints;  // pieces of the one hint line; none: no hint
        std::string output;              // standard output, unchanged by the hint; "*": not looked at
    };
    const std::string someHost = CrLf({"hp 1 100 200"});
    // Returns the setup instead of running it, because the loop first clears the folders. The
    // inner lambda copies both strings: the arguments are often temporaries that are gone when the
    // setup is called.
    const auto converter = [&](const std::string& list, const std::string& host) {
        return [=] {
            WriteFile(Prog("mojicad.cfg"), list);
            WriteFile(Work("jwc_temp.txt"), host);
        };
    };
    const auto dumper = [&](const std::string& config) {
        return [=] {
            // An empty string means no configuration file at all, not an empty one.
            if (config.empty()) {
                ::unlink(Prog("mojixy.cfg").c_str());
            } else {
                WriteFile(Prog("mojixy.cfg"), config);
            }
        };
    };
    const Case cases[] = {
        {"a run in order says nothing", converter("fix\r\n", someHost), "mojicad", {"A"}, {}, kBanner},
        {"no exchange file", [] {}, "mojicad", {"-C1"}, {"mojicad: no jwc_temp.txt in " + work + "\n"}, kBanner},
        {"an exchange file in upper case",
         [&] { WriteFile(Work("JWC_TEMP.TXT"), someHost); }, "mojicad", {"-C1"},
         {"mojicad: no jwc_temp.txt in " + work, "JWC_TEMP.TXT"}, kBanner},
        {"no font list", [&] { WriteFile(Work("jwc_temp.txt"), someHost); }, "mojicad", {"A"},
         {"mojicad: no font list " + prog + "mojicad.cfg or " + etc + "mojicad.cfg\n"}, kBanner},
        {"a font that is nowhere", converter("nofont\r\n", someHost), "mojicad", {"A"},
         {"mojicad: font file nofont.qs1 not found in the current directory (" + work + ")",
          "program's directory (" + prog + ")"},
         kBanner},
        {"a font list without the wanted line", converter("fix\r\n", someHost), "mojicad", {"-F3", "A"},
         {"mojicad: no font named by usable line 3 of " + prog + "mojicad.cfg"}, kBanner},
        {"the second font file missing in the middle of a run",
         [&] {
             // Builds the ordinary setup and calls it at once, then takes away the second font
             // file. The first character is still drawn from fix.qs1, so the run fails only at
             // code 3001, with its result already begun.
             converter("fix\r\n", CrLf({"ch 0 0 1 0 \"" + kA + kSecondFile}))();
             ::unlink(Work("fix.qs2").c_str());
         },
         "mojicad", {"-C"}, {"mojicad: font file fix.qs2 not found in the current directory", "jwc_temp.$$$"},
         kBanner + "fix.qs2 not found at 3001\r\n"},
        {"a text cut to 255 bytes", converter("fix\r\n", someHost), "mojicad", {longText, longText},
         {"mojicad: the text was cut to its first 255 bytes\n"}, kBanner},
        {"a text of 255 bytes is whole", converter("fix\r\n", someHost), "mojicad",
         {std::string(127, 'A'), std::string(127, 'A')}, {}, kBanner},
        {"an exchange file with LF line ends", converter("fix\r\n", "hp 1 100 200\nch 0 0 1 0 \"A\n"), "mojicad",
         {"-C1"}, {"mojicad: jwc_temp.txt has lines that end in LF alone", "unix2dos"}, kBanner},
        {"usage: no text, the configuration read", dumper("FONT=fix\r\n"), "mojixy", {"-SIZE=5"},
         {"mojixy: no text given, so the usage follows (configuration read from " + prog + "mojixy.cfg)\n"}, ""},
        {"usage: no font, no configuration file", dumper(""), "mojixy", {"A"},
         {"mojixy: no font given, so the usage follows (no configuration file " + prog + "mojixy.cfg or " + etc +
          "mojixy.cfg)\n"},
         ""},
        {"usage: no font, another configuration file named", dumper(""), "mojixy", {"A", "=my.cfg"},
         {"(no configuration file " + prog + "my.cfg or " + etc + "my.cfg)"}, ""},
        {"usage without arguments says nothing", dumper(""), "mojixy", {}, {}, ""},
        {"the dumper's font nowhere", dumper(""), "mojixy", {"-FONT=nofont", "A"},
         {"mojixy: font file NOFONT.qs1 not found in the current directory (" + work + ")",
          "program's directory (" + prog + ")"},
         "NOFONT.qs1 not found at 0321\r\n"},
        {"the dumper's text cut", dumper(""), "mojixy", {"-FONT=fix", longText, longText},
         {"mojixy: the text was cut to its first 255 bytes\n"}, "*"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears both spellings and the moved-aside copy, so the cases about a missing or
        // upper-case file see just what their setup makes. mojixy.cfg is left to the dumper's
        // setups.
        for (const char* name : {"jwc_temp.txt", "JWC_TEMP.TXT", "jwc_temp.$$$"}) ::unlink(Work(name).c_str());
        ::unlink(Prog("mojicad.cfg").c_str());
        // Before the setup, not after: this restores the fix.qs2 that one case deletes, and that
        // case must be able to delete it again.
        ASSERT_TRUE(ConverterFont().Write(Work("fix")));
        c.setup();
        const RunResult r = Run(c.program, c.args);
        EXPECT_EQ(r.status, 0);
        if (c.output == "*") {
            EXPECT_TRUE(Contains(r.output, "E+00")) << r.output;
        } else if (c.program == "mojixy" && c.output.empty()) {
            // For the dumper an empty expected output stands for the usage text, of which the
            // first 18 characters are compared.
            EXPECT_EQ(r.output.substr(0, 18), "QS to coordinates ");
        } else {
            EXPECT_EQ(r.output, c.output);
        }
        if (c.hints.empty()) {
            EXPECT_EQ(r.errors, "");
        } else {
            // One line.
            EXPECT_EQ(r.errors.find('\n'), r.errors.size() - 1) << r.errors;
            // The pieces also prove that there is a hint at all: on empty text the check above
            // holds, as find gives npos and size() - 1 wraps round to the same value.
            for (const std::string& piece : c.hints) EXPECT_TRUE(Contains(r.errors, piece)) << r.errors;
        }
    }
}

}  // namespace
