// The program as a user runs it: inputs, outputs, messages and exit status.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "tools/mojisvg/tests/fixtures.h"
#include "tools/mojisvg/tests/svg_reading.h"

namespace {

// A file that cannot be opened reads as an empty string, so an empty result does not prove that
// the file exists.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool Exists(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

// The search resumes behind the inserted text, so a replacement that contains the searched text is
// not expanded again. The searched text must not be empty, or the loop would not end.
void Replace(std::string& text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
}

struct CliCase {
    const char* name;
    std::string input;    // written to {in}
    std::string args;     // {in}, {out} and {dir} stand for paths in the test's directory
    bool feedStdin;       // {in} on standard input, else nothing there
    int status;
    const char* stderrHas;  // "" when standard error must stay empty
    const char* pictureIn;  // "stdout", "{out}", or "" for none written anywhere
    // Shapes expected in the picture. DumperOutput has two glyphs made of three contours and gives
    // 2 paths, so a hole shares the path of its glyph; ExchangeFile has three line records and
    // gives 3 lines.
    std::size_t paths;
    std::size_t lines;
};

TEST(MojisvgProgram, InputsOutputsAndFailures) {
    const std::string dir = ::testing::TempDir() + "mojisvg_cli";
    // Starts from an empty directory, so that files left by an earlier run cannot satisfy a check.
    // The subdirectory adir serves the case that names a directory as its input.
    std::system(("rm -rf '" + dir + "' && mkdir -p '" + dir + "/adir'").c_str());
    const std::string dumper = mojisvg_test::DumperOutput();
    const std::string exchangeFile = mojisvg_test::ExchangeFile();

    const CliCase cases[] = {
        {"file to file", dumper, "{in} -o {out}", false, 0, "", "{out}", 2, 0},
        {"file to file, options after", dumper, "--fill --stroke 0.1 {in} --output={out}", false, 0, "", "{out}",
         2, 0},
        {"standard input to standard output", exchangeFile, "", true, 0, "", "stdout", 0, 3},
        {"dash for standard input", exchangeFile, "--lines -", true, 0, "", "stdout", 0, 3},
        {"empty input", "", "{in}", false, 0, "nothing to draw", "stdout", 0, 0},
        {"malformed lines are noted", "hd\r\n1 2\r\n1 2 3 4\r\n7\r\n", "{in}", false, 0,
         "skipped 2 malformed lines in {in} (the first is line 2)", "stdout", 0, 1},
        {"told the wrong kind", dumper, "--lines {in}", false, 0, "nothing to draw", "stdout", 0, 0},
        {"missing input", "", "{dir}/none.txt -o {out}", false, 1, "mojisvg: cannot open {dir}/none.txt", "", 0,
         0},
        {"directory as input", "", "{dir}/adir -o {out}", false, 1, "mojisvg: cannot read {dir}/adir", "", 0, 0},
        {"output in a missing directory", dumper, "{in} -o {dir}/no/such.svg", false, 1,
         "mojisvg: cannot create {dir}/no/such.svg: no such file or directory\n", "", 0, 0},
        // Sizes whose picture would not be numbers (inf), and the largest.
        {"size beyond the pixels", dumper, "--size 1e308 {in} -o {out}", false, 2,
         "mojisvg: --size 1e308 lies outside 1 to 1000000 pixels\n", "", 0, 0},
        {"size below a pixel", dumper, "--size=0.5 {in}", false, 2, "mojisvg: --size 0.5 lies outside 1 to 1000000",
         "", 0, 0},
        {"stroke beyond the numbers", dumper, "--stroke 1e308 {in}", false, 2,
         "mojisvg: the picture's frame lies beyond the range of numbers", "", 0, 0},
        {"the largest size", dumper, "--size 1000000 {in}", false, 0, "", "stdout", 2, 0},
        {"unknown option", dumper, "--bogus {in}", false, 2, "unknown option: --bogus", "", 0, 0},
        {"stroke not a number", dumper, "--stroke abc {in}", false, 2, "stroke width", "", 0, 0},
        {"two inputs", dumper, "{in} {in}", false, 2, "more than one input", "", 0, 0},
    };
    for (const CliCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string in = dir + "/in.txt";
        const std::string out = dir + "/out.svg";
        // Removes the previous case's picture, so that the check for the file's absence speaks for
        // this run alone.
        std::remove(out.c_str());
        {
            // The enclosing block closes the file, and so flushes it, before the program reads it.
            std::ofstream file(in, std::ios::binary);
            file << c.input;
        }
        // Works on its own copy, so the table keeps its placeholders. Expected messages pass
        // through it too, because they name the same paths.
        auto expand = [&](std::string text) {
            Replace(text, "{in}", in);
            Replace(text, "{out}", out);
            Replace(text, "{dir}", dir);
            return text;
        };
        // Standard input is redirected in either case, so a run that reads it by mistake meets an
        // end of file instead of waiting for a terminal.
        const std::string command = std::string(MOJISVG_PATH) + " " + expand(c.args) + " <" +
                                    (c.feedStdin ? in : std::string("/dev/null")) + " >" + dir + "/stdout 2>" +
                                    dir + "/stderr";
        const int raw = std::system(command.c_str());
        // std::system returns a wait status; the exit status can be taken from it only when the
        // process ended normally.
        ASSERT_TRUE(WIFEXITED(raw)) << command;
        EXPECT_EQ(WEXITSTATUS(raw), c.status) << command;

        const std::string errors = ReadFile(dir + "/stderr");
        if (*c.stderrHas == '\0') {
            EXPECT_EQ(errors, "");
        } else {
            // A part of the message is enough here, whereas the empty expectation above demands
            // complete silence.
            EXPECT_NE(errors.find(expand(c.stderrHas)), std::string::npos) << errors;
        }
        const std::string where = c.pictureIn;
        // A failed run must leave neither an output file nor a partial picture on standard output.
        if (where.empty()) {
            EXPECT_FALSE(Exists(out));
            EXPECT_EQ(ReadFile(dir + "/stdout"), "");
            continue;
        }
        const mojisvg_test::Picture p =
            mojisvg_test::ReadPicture(ReadFile(where == "stdout" ? dir + "/stdout" : expand(where)));
        EXPECT_TRUE(p.closesSvg);
        EXPECT_EQ(p.paths.size(), c.paths);
        EXPECT_EQ(p.lines.size(), c.lines);
    }
}

TEST(MojisvgProgram, FullDeviceIsAnError) {
    // On Linux this device can be opened but fails writes for lack of space, so the error arises
    // while the picture is written and not when the output is opened.
    if (!Exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    const std::string dir = ::testing::TempDir();
    const std::string in = dir + "mojisvg_full_in.txt";
    {
        std::ofstream file(in, std::ios::binary);
        file << mojisvg_test::DumperOutput();
    }
    // The same failure is reached once through a named output file and once through standard
    // output redirected by the shell.
    for (const std::string target : {"-o /dev/full", ">/dev/full"}) {
        SCOPED_TRACE(target);
        const std::string command = std::string(MOJISVG_PATH) + " " + in + " " + target + " 2>" + dir +
                                    "mojisvg_full_err";
        const int raw = std::system(command.c_str());
        ASSERT_TRUE(WIFEXITED(raw));
        EXPECT_EQ(WEXITSTATUS(raw), 1);
        EXPECT_NE(ReadFile(dir + "mojisvg_full_err").find("mojisvg: cannot write"), std::string::npos);
    }
}

}  // namespace
