// Text files: the line conventions of reading, CR LF writing, checked output.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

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

TEST(TextFileReader, ConfigurationFilesReadWholeWithoutByteOrderMark) {
    // Read as configuration, a file keeps the line conventions (and an LF
    // alone ends a line too); a UTF-8 byte-order mark at its start is no
    // part of the first line, elsewhere it is text. On POSIX the bytes are
    // not converted.
    const std::string bom = "\xEF\xBB\xBF";
    const std::string longLine(300, 'x');
    const LineCase cases[] = {
        {"a mark before the first line", bom + "GOTHIC\r\nMINCHO\r\n", {"GOTHIC", "MINCHO"}},
        {"a mark alone", bom, {}},
        {"a mark before an empty line", bom + "\r\nx\r\n", {"", "x"}},
        {"a mark not at the start", "a\r\n" + bom + "b\r\n", {"a", bom + "b"}},
        {"two marks: the second is text", bom + bom + "x", {bom + "x"}},
        {"a part of a mark is text", "\xEF\xBB" "x\r\n", {"\xEF\xBB" "x"}},
        {"UTF-8 bytes unchanged", "FONT=\xe3\x83\x87\r\n", {"FONT=\xe3\x83\x87"}},
        {"Ctrl-Z ends it", bom + "ab\r\ncd\x1a" "ef", {"ab", "cd"}},
        {"long line cut", bom + longLine + "\r\nnext", {std::string(255, 'x'), "next"}},
    };
    TempDir dir;
    util::TextFileReader reader;
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(dir / "f.cfg", c.bytes);
        reader.OpenConfiguration(dir / "f.cfg");
        std::vector<std::string> lines;
        while (!reader.AtEnd()) lines.push_back(reader.ReadLine());
        reader.Close();
        EXPECT_EQ(lines, c.lines);
    }
    // The same reader then reads a large file as usual, in full-size blocks
    // (a configuration file's small buffer must not stay behind).
    std::string big;
    for (int i = 0; i < 5000; ++i) big += "line " + std::to_string(i) + "\r\n";
    WriteFile(dir / "big.txt", big);
    reader.Open(dir / "big.txt");
    int count = 0;
    std::string last;
    while (!reader.AtEnd()) {
        last = reader.ReadLine();
        ++count;
    }
    reader.Close();
    EXPECT_EQ(count, 5000);
    EXPECT_EQ(last, "line 4999");
}

TEST(TextFileReader, ConfigurationLinesEndAtLineFeedsAlone) {
    // As the editors of POSIX systems write them: LF alone, CR LF, CR alone,
    // or a mixture, read the same lines. The exchange file read afterwards
    // by the same reader keeps its rule: an LF alone is a byte of the line.
    const std::string longLine(300, 'x');
    const LineCase cases[] = {
        {"LF", "GOTHIC\nSIZE=5\n", {"GOTHIC", "SIZE=5"}},
        {"CR LF", "GOTHIC\r\nSIZE=5\r\n", {"GOTHIC", "SIZE=5"}},
        {"CR alone, as before", "GOTHIC\rSIZE=5\r", {"GOTHIC", "SIZE=5"}},
        {"mixed", "a\nb\r\nc\rd\n", {"a", "b", "c", "d"}},
        {"the last line without an end", "a\nb", {"a", "b"}},
        {"empty lines kept", "\n\na\n\r\n", {"", "", "a", ""}},
        {"LF CR is two line ends", "a\n\rb", {"a", "", "b"}},
        {"a byte-order mark, then LF", "\xEF\xBB\xBF" "a\nb\n", {"a", "b"}},
        {"a long line cut at its LF", longLine + "\nnext\n", {std::string(255, 'x'), "next"}},
        {"Ctrl-Z ends it", "a\nb\x1a" "c\n", {"a", "b"}},
    };
    TempDir dir;
    util::TextFileReader reader;
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(dir / "f.cfg", c.bytes);
        ASSERT_EQ(reader.OpenFirstConfiguration({dir / "none.cfg", dir / "f.cfg"}), dir / "f.cfg");
        std::vector<std::string> lines;
        while (!reader.AtEnd()) lines.push_back(reader.ReadLine());
        reader.Close();
        EXPECT_EQ(lines, c.lines);
        EXPECT_FALSE(reader.SawLineFeedInLine());
    }
    WriteFile(dir / "jwc_temp.txt", "a\nb\r\nc");
    reader.Open(dir / "jwc_temp.txt");
    std::vector<std::string> lines;
    while (!reader.AtEnd()) lines.push_back(reader.ReadLine());
    reader.Close();
    EXPECT_EQ(lines, (std::vector<std::string>{"a\nb", "c"}));
    EXPECT_TRUE(reader.SawLineFeedInLine());
}

TEST(TextFileReader, FirstConfigurationThatExists) {
    // The first that exists is read, whatever follows it; none: nothing.
    TempDir dir;
    WriteFile(dir / "b.cfg", "B\n");
    WriteFile(dir / "c.cfg", "C\n");
    ASSERT_EQ(::mkdir((dir / "d.cfg").c_str(), 0755), 0);
    util::TextFileReader reader;
    EXPECT_EQ(reader.OpenFirstConfiguration({dir / "a.cfg", dir / "d.cfg", dir / "b.cfg", dir / "c.cfg"}),
              dir / "b.cfg");
    EXPECT_EQ(reader.ReadLine(), "B");
    reader.Close();
    EXPECT_EQ(reader.OpenFirstConfiguration({dir / "a.cfg", dir / "d.cfg"}), "");
    EXPECT_EQ(reader.OpenFirstConfiguration({}), "");
}

TEST(TextFileReader, ConfigurationThatMayBeMissing) {
    // What does not open is no error, just no file; what opens reads as
    // OpenConfiguration reads it.
    TempDir dir;
    WriteFile(dir / "f.cfg", "\xEF\xBB\xBFGOTHIC\r\nMINCHO");
    ASSERT_EQ(::mkdir((dir / "d.cfg").c_str(), 0755), 0);
    util::TextFileReader reader;
    for (const std::string& missing : {dir / "none.cfg", dir / "d.cfg", dir / "f.cfg/x", std::string()}) {
        EXPECT_FALSE(reader.OpenConfigurationIfAny(missing)) << missing;
    }
    ASSERT_TRUE(reader.OpenConfigurationIfAny(dir / "f.cfg"));
    std::vector<std::string> lines;
    while (!reader.AtEnd()) lines.push_back(reader.ReadLine());
    reader.Close();
    EXPECT_EQ(lines, (std::vector<std::string>{"GOTHIC", "MINCHO"}));
}

TEST(TextFileReader, TellsOfLineFeedsInsideLines) {
    struct Case {
        const char* name;
        std::string bytes;
        bool seen;
    };
    const Case cases[] = {
        {"CR LF", "ab\r\ncd\r\n", false},
        {"CR alone", "ab\rcd", false},
        {"LF alone", "ab\ncd\n", true},
        {"an LF in the part of a long line that is skipped", std::string(300, 'x') + "\nx\r\n", true},
        {"an LF after the Ctrl-Z is never read", "ab\r\n\x1a\n", false},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(dir / "f.txt", c.bytes);
        util::TextFileReader reader;
        reader.Open(dir / "f.txt");
        while (!reader.AtEnd()) reader.ReadLine();
        EXPECT_EQ(reader.SawLineFeedInLine(), c.seen);
        reader.Close();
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

TEST(OutputBuffer, WritesNothingBeforeAWholeBlock) {
    // The default buffer goes out in blocks of kOutputBlock bytes, less the
    // part of a line that does not fit.
    TempDir dir;
    util::OutputBuffer out;
    platform::File f;
    ASSERT_TRUE(f.Create(dir / "o.txt"));
    out.Attach(std::move(f));
    const std::string line(70, 'b');  // 72 bytes with the line end
    std::size_t appended = 0;
    auto size = [&] { return testing_support::ReadFile(dir / "o.txt").size(); };
    while (appended + 72 <= util::kOutputBlock) {
        out.AppendLine(line);
        appended += 72;
    }
    EXPECT_EQ(size(), 0u);
    out.AppendLine(line);
    EXPECT_EQ(size(), appended);
    EXPECT_GT(appended, util::kOutputBlock - 72);
    EXPECT_GE(util::kOutputBlock, std::size_t{256} << 10);
    out.Close();
    EXPECT_EQ(size(), appended + 72);
}

TEST(OutputBuffer, SharedBytesGoOutWhereAppendedOnesWould) {
    // The same appends, once copied (Append) and once shared (AppendShared,
    // the buffer's own bytes between them): after every append the file
    // holds as much as the copying buffer's, and in the end the same bytes.
    // Then the shared source is overwritten after CopyShared: the buffer must
    // hold its own copy by then.
    struct Step {
        bool shared;
        std::string bytes;
    };
    std::vector<Step> steps;
    for (int i = 0; i < 60; ++i) {
        // Sizes around the buffer's 16 bytes: below, at, above, several times over.
        const std::size_t size = static_cast<std::size_t>((i * 7) % 41);
        steps.push_back({i % 3 != 0, std::string(size, static_cast<char>('a' + i % 26))});
    }
    TempDir dir;
    for (bool copyAtTheEnd : {false, true}) {
        SCOPED_TRACE(copyAtTheEnd ? "CopyShared before the end" : "shared to the end");
        std::vector<std::string> sources;
        for (const Step& step : steps) sources.push_back(step.bytes);
        util::OutputBuffer copying(16), sharing(16);
        platform::File a, b;
        ASSERT_TRUE(a.Create(dir / "copying.txt"));
        ASSERT_TRUE(b.Create(dir / "sharing.txt"));
        copying.Attach(std::move(a));
        sharing.Attach(std::move(b));
        std::string expected;
        for (std::size_t i = 0; i < steps.size(); ++i) {
            copying.Append(steps[i].bytes);
            if (steps[i].shared) {
                sharing.AppendShared(sources[i]);
            } else {
                sharing.Append(sources[i]);
            }
            expected += steps[i].bytes;
            ASSERT_EQ(testing_support::ReadFile(dir / "sharing.txt").size(),
                      testing_support::ReadFile(dir / "copying.txt").size())
                << "after append " << i;
        }
        if (copyAtTheEnd) {
            const std::uint64_t writeOuts = sharing.WriteOuts();
            sharing.CopyShared();
            EXPECT_EQ(sharing.WriteOuts(), writeOuts);
            for (std::string& source : sources) source.assign(source.size(), '#');
        }
        copying.Close();
        sharing.Close();
        EXPECT_EQ(testing_support::ReadFile(dir / "sharing.txt"), expected);
        EXPECT_EQ(testing_support::ReadFile(dir / "copying.txt"), expected);
    }
}

TEST(PlatformFile, GatheredWriteOfManyPieces) {
    // More pieces than one call takes, empty ones among them, and a large
    // one: written whole and in order.
    TempDir dir;
    std::vector<std::string> texts;
    for (int i = 0; i < 300; ++i) texts.push_back(std::string(static_cast<std::size_t>(i % 5), static_cast<char>('A' + i % 26)));
    texts.push_back(std::string(3 << 20, 'z'));
    std::vector<platform::File::Bytes> pieces;
    std::string expected;
    for (const std::string& t : texts) {
        pieces.push_back({t.data(), t.size()});
        expected += t;
    }
    platform::File f;
    ASSERT_TRUE(f.Create(dir / "g.txt"));
    ASSERT_TRUE(f.WriteAllGathered(pieces.data(), pieces.size()));
    ASSERT_TRUE(f.Close());
    EXPECT_EQ(testing_support::ReadFile(dir / "g.txt"), expected);
}

TEST(OutputBuffer, WriteBackOnTheWayKeepsTheContent) {
    // Write-back started every few bytes, whatever the file: a file on a
    // disk, a pipe, standard output's stand-in that discards; and once more
    // after Attach, which starts counting anew.
    TempDir dir;
    std::string expected;
    for (int i = 0; i < 3000; ++i) expected += "line " + std::to_string(i) + "\r\n";
    for (std::uint64_t every : {1, 100, 4096, 1 << 20}) {
        SCOPED_TRACE(every);
        util::OutputBuffer out(64);
        for (int round = 0; round < 2; ++round) {
            platform::File f;
            ASSERT_TRUE(f.Create(dir / "o.txt"));
            out.Attach(std::move(f), every);
            for (int i = 0; i < 3000; ++i) out.AppendLine("line " + std::to_string(i));
            out.FlushToDisk();
            out.Close();
            EXPECT_EQ(testing_support::ReadFile(dir / "o.txt"), expected);
        }
        int ends[2];
        ASSERT_EQ(::pipe(ends), 0);
        platform::File pipe;
        ASSERT_TRUE(pipe.Create("/dev/fd/" + std::to_string(ends[1])));
        ::close(ends[1]);
        out.Attach(std::move(pipe), every);
        for (int i = 0; i < 100; ++i) out.AppendLine("p");
        out.Close();
        char got[400];
        std::size_t total = 0;
        for (long n; (n = ::read(ends[0], got + total, sizeof got - total)) > 0;) total += static_cast<std::size_t>(n);
        ::close(ends[0]);
        EXPECT_EQ(total, 300u);
        out.Attach(platform::File::Discarding(), every);
        for (int i = 0; i < 100; ++i) out.AppendLine("d");
        out.Close();
    }
}

TEST(OutputBuffer, FullDiskIsRuntimeError101) {
    // With write-back started on the way or not.
    for (std::uint64_t every : {0, 1}) {
        util::OutputBuffer out;
        platform::File f;
        ASSERT_TRUE(f.Create("/dev/full"));
        out.Attach(std::move(f), every);
        out.AppendLine("abc");
        try {
            out.Flush();
            FAIL() << "no error";
        } catch (const util::RunStop& stop) {
            EXPECT_EQ(stop.status(), 101);
            EXPECT_EQ(stop.line().substr(0, 18), "Runtime error 101 ");
        }
    }
}

}  // namespace
