// The picture written to a file by the built program (-o): wherever the name
// leads, whole or not at all, and never over its own input.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/output_targets.h"
#include "tests/test_support.h"
#include "tools/mojisvg/tests/fixtures.h"

namespace {

using testing_support::ListDir;
using testing_support::ReadFile;
using testing_support::RunResult;
using testing_support::TempDir;
using testing_support::WriteFile;

class MojisvgOutput : public ::testing::Test {
protected:
    void SetUp() override { WriteFile(dir_ / "in.txt", mojisvg_test::DumperOutput()); }

    output_targets::Program ToFile() const { return {MOJISVG_PATH, {"--fill", "in.txt"}, dir_.path(), "out.svg", 1}; }

    TempDir dir_;
};

TEST_F(MojisvgOutput, GoesWhereItsNameLeads) { output_targets::ExpectEachTargetWrittenInPlace(ToFile()); }

TEST_F(MojisvgOutput, BeyondTheSizeLimitKeepsTheOldPicture) {
    output_targets::ExpectSizeLimitKeepsTheOldFile(ToFile());
}

TEST_F(MojisvgOutput, NamingTheInputIsRefused) {
    // The input as the output, by its own name, through a symbolic link or a
    // second hard link: refused before anything is written.
    ASSERT_EQ(::symlink("in.txt", (dir_ / "link.txt").c_str()), 0);
    ASSERT_EQ(::link((dir_ / "in.txt").c_str(), (dir_ / "second.txt").c_str()), 0);
    struct Case {
        std::vector<std::string> args;
        const char* message;  // the first line on standard error
    };
    const Case cases[] = {
        {{"in.txt", "-o", "in.txt"},
         "mojisvg: the output in.txt is the input file in.txt: choose another output file\n"},
        {{"--output=link.txt", "in.txt"},
         "mojisvg: the output link.txt is the input file in.txt: choose another output file\n"},
        {{"link.txt", "-o", "in.txt"},
         "mojisvg: the output in.txt is the input file link.txt: choose another output file\n"},
        {{"--points", "second.txt", "-o", "in.txt"},
         "mojisvg: the output in.txt is the input file second.txt: choose another output file\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        const RunResult r = output_targets::RunWith({MOJISVG_PATH, {}, dir_.path(), "", 1}, c.args);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.output, "");
        EXPECT_EQ(r.errors.substr(0, r.errors.find('\n') + 1), c.message);
        EXPECT_EQ(ReadFile(dir_ / "in.txt"), mojisvg_test::DumperOutput());
        EXPECT_EQ(ListDir(dir_.path()), (std::vector<std::string>{"in.txt", "link.txt", "second.txt"}));
    }
    // Read through the link and written elsewhere, the same input draws.
    const RunResult r = output_targets::RunWith({MOJISVG_PATH, {}, dir_.path(), "", 1}, {"link.txt", "-o", "out.svg"});
    EXPECT_EQ(r.status, 0) << r.errors;
    EXPECT_NE(ReadFile(dir_ / "out.svg").find("</svg>"), std::string::npos);
}

}  // namespace
