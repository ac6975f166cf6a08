// Text files: the line conventions of reading, CR LF writing, checked output.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "tests/test_support.h"
#include "util/run_stop.h"
#include "util/text_file.h"

using testing_support::TempDir;
using testing_support::WriteFile;

namespace {

std::vector<std::string> ReadAllLines(const std::string& bytes) {
    TempDir dir;
    WriteFile(dir / "f.txt", bytes);
    util::TextFileReader reader;
    reader.Open(dir / "f.txt");
    std::vector<std::string> lines;
    while (!reader.AtEnd()) lines.push_back(reader.ReadLine());
    reader.Close();
    return lines;
}

struct LineCase {
    const char* name;
    std::string bytes;
    std::vector<std::string> lines;
};

TEST(TextFileReader, LineConventions) {
    const std::string longLine(300, 'x');
    const LineCase cases[] = {
        {"empty file", "", {}},
        {"CR LF", "ab\r\ncd\r\n", {"ab", "cd"}},
        {"CR alone", "ab\rcd\r", {"ab", "cd"}},
        {"lone LF is a byte", "ab\ncd\r\n", {"ab\ncd"}},
        {"LF after CR only once", "ab\r\n\ncd\r\n", {"ab", "\ncd"}},
        {"empty lines", "\r\n\r\nx\r\n", {"", "", "x"}},
        {"last line without end", "ab\r\ncd", {"ab", "cd"}},
        {"Ctrl-Z ends the file", "ab\r\ncd\x1a" "ef\r\n", {"ab", "cd"}},
        {"Ctrl-Z at a line start", "ab\r\n\x1a" "cd\r\n", {"ab"}},
        {"Ctrl-Z alone", "\x1a", {}},
        {"long line cut, rest skipped", longLine + "\r\nnext\r\n", {std::string(255, 'x'), "next"}},
        {"long line at file end", longLine, {std::string(255, 'x')}},
        {"NUL and high bytes kept", std::string("a\0\x82\xa0", 4) + "\r\n", {std::string("a\0\x82\xa0", 4)}},
    };
    for (const LineCase& c : cases) {
        EXPECT_EQ(ReadAllLines(c.bytes), c.lines) << c.name;
    }
}

TEST(TextFileReader, LinesAcrossBufferRefills) {
    std::string bytes;
    std::vector<std::string> expected;
    for (int i = 0; i < 20000; ++i) {
        std::string line = "line " + std::to_string(i) + std::string(i % 7, 'z');
        expected.push_back(line);
        bytes += line + "\r\n";
    }
    EXPECT_EQ(ReadAllLines(bytes), expected);
}

TEST(TextFileReader, MissingFileIsRuntimeError2) {
    TempDir dir;
    util::TextFileReader reader;
    try {
        reader.Open(dir / "none.txt");
        FAIL() << "no error";
    } catch (const util::RunStop& stop) {
        EXPECT_EQ(stop.status(), 2);
        EXPECT_EQ(stop.line().substr(0, 21), "Runtime error 002 at ");
        EXPECT_EQ(stop.line().size(), 31u);
    }
}

TEST(OutputBuffer, WritesCrLfLinesAndRealsInBlocks) {
    TempDir dir;
    util::OutputBuffer out(64);  // small, so that lines cross block boundaries
    platform::File f;
    ASSERT_TRUE(f.Create(dir / "o.txt"));
    out.Attach(std::move(f));
    std::string expected;
    for (int i = 0; i < 50; ++i) {
        out.AppendReal(12.5);
        out.AppendByte(' ');
        out.AppendReal(-0.001);
        out.AppendLineEnd();
        expected += " 1.2500000000E+01 -1.0000000000E-03\r\n";
    }
    out.AppendLine(std::string(200, 'q'));
    expected += std::string(200, 'q') + "\r\n";
    out.Close();
    EXPECT_EQ(testing_support::ReadFile(dir / "o.txt"), expected);
}

TEST(OutputBuffer, FullDiskIsRuntimeError101) {
    util::OutputBuffer out;
    platform::File f;
    ASSERT_TRUE(f.Create("/dev/full"));
    out.Attach(std::move(f));
    out.AppendLine("abc");
    try {
        out.Flush();
        FAIL() << "no error";
    } catch (const util::RunStop& stop) {
        EXPECT_EQ(stop.status(), 101);
        EXPECT_EQ(stop.line().substr(0, 18), "Runtime error 101 ");
    }
}

}  // namespace
