// The POSIX side of the platform layer.
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include <gtest/gtest.h>

#include "platform/platform.h"
#include "tests/test_support.h"
#include "util/files.h"

using testing_support::TempDir;
using testing_support::WriteFile;

namespace {

TEST(CommandWords, BytesUpToBlankSeparateWordsInsideArguments) {
    std::string a1 = "ab  cd";
    std::string a2 = "\t-W5\x01x";
    std::string a3 = "";
    std::string a4 = "\"q\"";
    std::string a5 = std::string("\x82\xa0") + "\x1f" + "\x7f";
    char prog[] = "prog";
    char* argv[] = {prog, &a1[0], &a2[0], &a3[0], &a4[0], &a5[0]};
    std::vector<std::string> expected = {"ab", "cd", "-W5", "x", "\"q\"", "\x82\xa0", "\x7f"};
    EXPECT_EQ(platform::CommandWords(6, argv), expected);
    EXPECT_TRUE(platform::CommandWords(1, argv).empty());
}

TEST(LocaleIsUtf8, ReadsTheFirstSetVariable) {
    struct Case {
        const char* all;
        const char* ctype;
        const char* lang;
        bool utf8;
    };
    const Case cases[] = {
        {"C.UTF-8", "", "", true},      {"ja_JP.utf8", "", "", true},
        {"C", "C.UTF-8", "C.UTF-8", false}, {"", "ja_JP.UTF-8", "C", true},
        {"", "", "ja_JP.SJIS", false},  {"", "", "", false},
        {"POSIX", "", "", false},       {"", "", "en_US.UTF-8@euro", true},
    };
    for (const Case& c : cases) {
        ::setenv("LC_ALL", c.all, 1);
        ::setenv("LC_CTYPE", c.ctype, 1);
        ::setenv("LANG", c.lang, 1);
        EXPECT_EQ(platform::LocaleIsUtf8(), c.utf8) << c.all << "|" << c.ctype << "|" << c.lang;
    }
    ::unsetenv("LC_ALL");
    ::unsetenv("LC_CTYPE");
    ::unsetenv("LANG");
}

TEST(ErrorNumbers, MapErrnoToTheOldCodes) {
    using platform::IoOp;
    struct Case {
        IoOp op;
        int native;
        int number;
    };
    const Case cases[] = {
        {IoOp::Open, ENOENT, 2},   {IoOp::Open, ENOTDIR, 3},  {IoOp::Open, EMFILE, 4},
        {IoOp::Open, EACCES, 5},   {IoOp::Delete, EPERM, 5},  {IoOp::Create, EROFS, 150},
        {IoOp::Read, EIO, 161},    {IoOp::Write, EIO, 160},   {IoOp::Write, ENOSPC, 101},
        {IoOp::Write, EFBIG, 101}, {IoOp::Rename, EXDEV, 17},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::ErrorNumberOf(c.op, c.native), c.number) << c.native;
    }
}

TEST(FileExists, OnlyFilesThatOpenForReading) {
    TempDir dir;
    WriteFile(dir / "a.txt", "x");
    EXPECT_TRUE(util::FileExists(dir / "a.txt"));
    EXPECT_FALSE(util::FileExists(""));
    EXPECT_FALSE(util::FileExists(dir / "b.txt"));
    EXPECT_FALSE(util::FileExists(dir.path()));
    EXPECT_FALSE(util::FileExists(dir / "a.txt/x"));
}

TEST(ProgramDirectory, UpToTheLastSlash) {
    EXPECT_EQ(util::ProgramDirectory("/usr/local/bin/mojixy"), "/usr/local/bin/");
    EXPECT_EQ(util::ProgramDirectory("mojixy"), "");
    EXPECT_EQ(util::ProgramDirectory(""), "");
    // A UTF-8 path never loses a separator to a Shift-JIS lead byte.
    EXPECT_EQ(util::ProgramDirectory("/home/\xe3\x81\x82/\x81/prog"), "/home/\xe3\x81\x82/\x81/");
    std::string self = platform::ProgramPath(nullptr);
    ASSERT_FALSE(self.empty());
    EXPECT_EQ(self[0], '/');
    EXPECT_TRUE(util::FileExists(self));
}

TEST(FindFileIgnoringCase, ExactNameFirstThenEachComponentIgnoringCase) {
    TempDir dir;
    ASSERT_EQ(std::system(("mkdir -p '" + dir.path() + "/Fonts/sub'").c_str()), 0);
    WriteFile(dir / "Fonts/gothic.qs1", "g");
    WriteFile(dir / "Fonts/Gothic.qs1", "G");
    WriteFile(dir / "Fonts/MINCHO.qs1", "M");
    WriteFile(dir / "Fonts/mincho.qs1", "m");
    // Exact name first.
    EXPECT_EQ(platform::FindFileIgnoringCase(dir / "Fonts/mincho.qs1"), dir / "Fonts/mincho.qs1");
    // Otherwise the first match in byte order, component by component.
    EXPECT_EQ(platform::FindFileIgnoringCase(dir / "FONTS/GOTHIC.qs1"), dir / "Fonts/Gothic.qs1");
    EXPECT_EQ(platform::FindFileIgnoringCase(dir / "fonts/./MINCHO.QS1"), dir / "Fonts/./MINCHO.qs1");
    // Nothing matches: the name as given.
    EXPECT_EQ(platform::FindFileIgnoringCase(dir / "FONTS/NONE.qs1"), dir / "FONTS/NONE.qs1");
}

TEST(FindFileIgnoringCase, GoesOnWhereAMatchLeadsNowhere) {
    // FONTS matches Fonts and fonts; only the second holds the file, and in
    // it a directory GOTHIC.qs1 comes before the file gothic.qs1.
    TempDir dir;
    ASSERT_EQ(std::system(("mkdir -p '" + dir.path() + "/Fonts' '" + dir.path() + "/fonts/GOTHIC.qs1'").c_str()), 0);
    WriteFile(dir / "Fonts/mincho.qs1", "m");
    WriteFile(dir / "fonts/gothic.qs1", "g");
    EXPECT_EQ(platform::FindFileIgnoringCase(dir / "FONTS/GOTHIC.qs1"), dir / "fonts/gothic.qs1");
    EXPECT_EQ(platform::FindFileIgnoringCase(dir / "FONTS/MINCHO.QS1"), dir / "Fonts/mincho.qs1");
    // A name relative to the current directory.
    const std::string before = platform::CurrentDirectory();
    ASSERT_EQ(::chdir(dir.path().c_str()), 0);
    EXPECT_EQ(platform::FindFileIgnoringCase("FONTS/GOTHIC.qs1"), "fonts/gothic.qs1");
    EXPECT_EQ(platform::FindFileIgnoringCase("FONTS/NONE.qs1"), "FONTS/NONE.qs1");
    ASSERT_EQ(::chdir(before.c_str()), 0);
}

TEST(LocateFontBase, BesideTheProgramOnlyForNamesWithoutDirectory) {
    TempDir dir;
    ASSERT_EQ(std::system(("mkdir -p '" + dir.path() + "/work' '" + dir.path() + "/prog/sub'").c_str()), 0);
    WriteFile(dir / "prog/gothic.qs1", "g");
    WriteFile(dir / "prog/sub/mincho.qs1", "m");
    WriteFile(dir / "work/mincho.qs1", "m");
    const std::string prog = dir / "prog/";
    const std::string before = platform::CurrentDirectory();
    ASSERT_EQ(::chdir((dir / "work").c_str()), 0);
    struct Case {
        std::string name;
        std::string located;
    };
    const Case cases[] = {
        {"GOTHIC", prog + "GOTHIC"},    // beside the program, found ignoring case
        {"MINCHO", "MINCHO"},           // the current directory first
        {"NONE", "NONE"},               // nowhere: as given
        {"sub/MINCHO", "sub/MINCHO"},   // a directory: never beside the program
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(util::LocateFontBase(c.name, prog), c.located) << c.name;
    // Without a program directory, nothing beside it.
    EXPECT_EQ(util::LocateFontBase("GOTHIC", ""), "GOTHIC");
    ASSERT_EQ(::chdir(before.c_str()), 0);
}

TEST(Files, RenameReplaceRemove) {
    TempDir dir;
    WriteFile(dir / "a", "1");
    WriteFile(dir / "b", "2");
    EXPECT_TRUE(platform::ReplaceFile(dir / "a", dir / "b"));
    EXPECT_EQ(testing_support::ReadFile(dir / "b"), "1");
    EXPECT_FALSE(platform::RenameFile(dir / "a", dir / "c"));
    EXPECT_EQ(platform::LastErrorNumber(platform::IoOp::Rename), 2);
    EXPECT_TRUE(platform::RemoveFile(dir / "b"));
    EXPECT_FALSE(platform::RemoveFile(dir / "b"));
}

}  // namespace
