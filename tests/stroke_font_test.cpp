#include "font/binary_reader.h"
#include "font/font_writer.h"
#include "font/glyph_source.h"
#include "font/stroke_font.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "tests/outline_recorder.h"
#include "util/run_stop.h"

namespace font {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<unsigned char>;

// A fresh directory, removed with everything in it at the end.
class TempDir {
public:
    TempDir() {
        std::string pattern = (fs::temp_directory_path() / "stroke_font_test.XXXXXX").string();
        if (::mkdtemp(&pattern[0]) == nullptr) throw std::runtime_error("mkdtemp failed");
        path_ = fs::canonical(pattern).string();
    }
    ~TempDir() {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

void WriteBytes(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(out.good()) << path;
}

Bytes ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::uint32_t EntryAt(const Bytes& file, std::size_t offset) {
    return static_cast<std::uint32_t>(file[offset]) | static_cast<std::uint32_t>(file[offset + 1]) << 8 |
           static_cast<std::uint32_t>(file[offset + 2]) << 16 | static_cast<std::uint32_t>(file[offset + 3]) << 24;
}

// One font file built byte by byte: header word, an index of absent entries,
// then whatever data is appended.
class RawFontFile {
public:
    RawFontFile() : bytes_(kGlyphDataStart, 0xFF) { bytes_[0] = bytes_[1] = 0; }
    void SetEntry(std::size_t offset, std::uint32_t entry) {
        for (int i = 0; i < 4; ++i) bytes_[offset + i] = static_cast<unsigned char>(entry >> (8 * i));
    }
    // Appends data and points the entry at offset to it.
    void AddGlyph(std::size_t offset, const Bytes& data) {
        SetEntry(offset, static_cast<std::uint32_t>(bytes_.size() - kGlyphDataStart));
        bytes_.insert(bytes_.end(), data.begin(), data.end());
    }
    const Bytes& bytes() const { return bytes_; }

private:
    Bytes bytes_;
};

// Records what a glyph walk hands out, as a log and as contours.
using RecordingSink = testing_support::OutlineRecorder;

std::string Walk(StrokeFont& font, GlyphCode code) {
    RecordingSink sink;
    if (!font.WalkGlyph(code, sink)) return sink.log.empty() ? "absent" : "absent but " + sink.log;
    return sink.log;
}

std::vector<GridPoint> ReadPoints(StrokeFont& font, int count) {
    std::vector<GridPoint> points;
    for (int i = 0; i < count; ++i) {
        std::int16_t x;
        std::int16_t y;
        font.ReadPoint(x, y);
        points.push_back({x, y});
    }
    return points;
}

std::optional<util::RunStop> StopOfSelect(StrokeFont& font, GlyphCode code) {
    try {
        font.SelectGlyph(code);
    } catch (const util::RunStop& stop) {
        return stop;
    }
    return std::nullopt;
}

// Open descriptors of this process on files under dir (Linux only; -1 where
// the system does not show them).
int OpenFilesUnder(const std::string& dir) {
    std::error_code ec;
    fs::directory_iterator it("/proc/self/fd", ec);
    if (ec) return -1;
    int count = 0;
    for (const fs::directory_entry& entry : it) {
        const fs::path target = fs::read_symlink(entry.path(), ec);
        if (!ec && target.string().rfind(dir + "/", 0) == 0) ++count;
    }
    return count;
}

// A file of n bytes with a pattern that differs from word to word.
Bytes PatternBytes(std::size_t n) {
    Bytes bytes(n);
    for (std::size_t i = 0; i < n; ++i) bytes[i] = static_cast<unsigned char>(i * 7 + i / 256 + 3);
    return bytes;
}

std::uint16_t WordAt(const Bytes& bytes, std::size_t pos) {
    const unsigned low = pos < bytes.size() ? bytes[pos] : 0xFF;
    const unsigned high = pos + 1 < bytes.size() ? bytes[pos + 1] : 0xFF;
    return static_cast<std::uint16_t>(high << 8 | low);
}

// ---------------------------------------------------------------------------
// The buffered binary reader.

class BinaryReaderTest : public ::testing::Test {
protected:
    TempDir dir;
    std::string path = dir.path() + "/data.bin";
    Bytes content = PatternBytes(3001);
    void SetUp() override { WriteBytes(path, content); }
};

TEST_F(BinaryReaderTest, ReadsWordsLowByteFirstAcrossRefills) {
    // Small and odd buffer sizes make words straddle refills; the odd start
    // makes the word at 1023/1024 straddle the 1024-byte buffer's end.
    for (std::uint16_t size : {1024, 7, 2, 1}) {
        for (std::uint32_t start : {0u, 1u}) {
            std::vector<unsigned char> buffer(size);
            BinaryReader reader;
            reader.SetBuffer(buffer.data(), size);
            ASSERT_TRUE(reader.Open(path));
            reader.Seek(start);
            for (std::size_t pos = start; pos < content.size() + 4; pos += 2) {
                ASSERT_EQ(reader.ReadWord(), WordAt(content, pos)) << "buffer " << size << " at " << pos;
            }
            reader.Close();
        }
    }
}

TEST_F(BinaryReaderTest, FillsTheCallersBufferWithWholeReads) {
    std::vector<unsigned char> buffer(1024 + 16, 0xAA);
    BinaryReader reader;
    reader.SetBuffer(buffer.data(), 1024);
    ASSERT_TRUE(reader.Open(path));
    EXPECT_EQ(reader.ReadWord(), WordAt(content, 0));
    EXPECT_TRUE(std::equal(content.begin(), content.begin() + 1024, buffer.begin()));

    reader.Seek(2500);  // the rest of the file is 501 bytes
    EXPECT_EQ(reader.ReadWord(), WordAt(content, 2500));
    EXPECT_TRUE(std::equal(content.begin() + 2500, content.end(), buffer.begin()));
    for (std::size_t i = 1024; i < buffer.size(); ++i) ASSERT_EQ(buffer[i], 0xAA) << "written past the buffer";
}

TEST_F(BinaryReaderTest, SeekDiscardsWhatWasBuffered) {
    unsigned char buffer[1024];
    BinaryReader reader;
    reader.SetBuffer(buffer, sizeof buffer);
    ASSERT_TRUE(reader.Open(path));
    EXPECT_EQ(reader.ReadWord(), WordAt(content, 0));

    // Change the file's first bytes in place behind the reader's back.
    {
        std::fstream change(path, std::ios::binary | std::ios::in | std::ios::out);
        change.write("\x11\x22\x33\x44", 4);
    }
    EXPECT_EQ(reader.ReadWord(), WordAt(content, 2));  // still from the buffer
    reader.Seek(0);
    EXPECT_EQ(reader.ReadWord(), 0x2211);
    EXPECT_EQ(reader.ReadWord(), 0x4433);
}

TEST_F(BinaryReaderTest, BytesThatCannotBeHadReadAsFF) {
    unsigned char buffer[1024];
    BinaryReader reader;
    reader.SetBuffer(buffer, sizeof buffer);
    EXPECT_EQ(reader.ReadWord(), 0xFFFF);  // nothing open
    reader.Close();                        // no effect when nothing is open
    reader.Seek(10);

    ASSERT_TRUE(reader.Open(path));
    reader.Seek(3000);  // the last byte
    EXPECT_EQ(reader.ReadWord(), 0xFF00 | content[3000]);
    EXPECT_EQ(reader.ReadWord(), 0xFFFF);
    reader.Seek(0x80000000u);
    EXPECT_EQ(reader.ReadWord(), 0xFFFF);
    reader.Seek(4);  // back inside after a seek past the end
    EXPECT_EQ(reader.ReadWord(), WordAt(content, 4));
    reader.Close();
    reader.Close();
    EXPECT_EQ(reader.ReadWord(), 0xFFFF);
}

TEST_F(BinaryReaderTest, ReadsBytesStraightIntoTheCallersMemory) {
    // Beside the buffer: what it holds is handed out on as before. Bytes
    // past the end, or with no file, are 0xFF.
    std::vector<unsigned char> buffer(16, 0xAA);
    BinaryReader reader;
    reader.SetBuffer(buffer.data(), 16);
    unsigned char into[8];
    reader.ReadBytes(0, into, sizeof into);
    EXPECT_EQ(Bytes(into, into + 8), Bytes(8, 0xFF));  // nothing open
    platform::File file;
    ASSERT_TRUE(file.OpenRead(path));
    reader.Attach(std::move(file));
    EXPECT_EQ(reader.ReadWord(), WordAt(content, 0));
    struct Case {
        std::uint64_t position;
        std::size_t size;
    };
    for (const Case& c : {Case{100, 8}, Case{2997, 8}, Case{3001, 4}, Case{std::uint64_t{1} << 33, 4}, Case{0, 0}}) {
        std::vector<unsigned char> got(c.size + 1, 0x55);
        reader.ReadBytes(c.position, got.data(), c.size);
        for (std::size_t i = 0; i < c.size; ++i) {
            const std::uint64_t at = c.position + i;
            ASSERT_EQ(got[i], at < content.size() ? content[at] : 0xFF) << c.position << "+" << i;
        }
        EXPECT_EQ(got[c.size], 0x55) << "written past the size";
    }
    EXPECT_TRUE(std::equal(content.begin(), content.begin() + 16, buffer.begin()));
    for (std::size_t pos = 2; pos < 40; pos += 2) ASSERT_EQ(reader.ReadWord(), WordAt(content, pos)) << pos;
}

TEST_F(BinaryReaderTest, FileWithoutPositionsReadsAsFF) {
    // A pipe cannot be read at a position: from a Seek on, its bytes cannot
    // be had, though it holds some.
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    ASSERT_EQ(::write(ends[1], "\x11\x22\x33\x44", 4), 4);
    unsigned char buffer[16];
    BinaryReader reader;
    reader.SetBuffer(buffer, sizeof buffer);
    const bool opened = reader.Open("/dev/fd/" + std::to_string(ends[0]));
    ::close(ends[0]);
    ::close(ends[1]);
    ASSERT_TRUE(opened);
    for (std::uint32_t position : {0u, 2u}) {
        reader.Seek(position);
        EXPECT_EQ(reader.ReadWord(), 0xFFFF) << position;
        EXPECT_EQ(reader.ReadWord(), 0xFFFF) << position;
    }
}

TEST_F(BinaryReaderTest, OpensOnlyExistingFiles) {
    unsigned char buffer[16];
    BinaryReader reader;
    reader.SetBuffer(buffer, sizeof buffer);
    EXPECT_FALSE(reader.Open(dir.path() + "/missing.bin"));
    EXPECT_FALSE(reader.Open(dir.path()));
    EXPECT_EQ(reader.ReadWord(), 0xFFFF);
    EXPECT_TRUE(reader.Open(path));
    EXPECT_EQ(reader.ReadWord(), WordAt(content, 0));
}

// ---------------------------------------------------------------------------
// The stroke font reader.

class StrokeFontTest : public ::testing::Test {
protected:
    void SetUp() override { font.SetFont(base, buffer, sizeof buffer); }
    void TearDown() override { font.CloseFont(); }

    void WriteRaw(const RawFontFile& first, const RawFontFile& second) {
        WriteBytes(base + ".qs1", first.bytes());
        WriteBytes(base + ".qs2", second.bytes());
    }

    TempDir dir;
    std::string base = dir.path() + "/FONT";
    unsigned char buffer[1024];
    StrokeFont font;
};

TEST_F(StrokeFontTest, LooksUpEachCodeAtItsIndexOffset) {
    struct Case {
        GlyphCode code;
        bool secondFile;
        std::uint16_t offset;
    };
    const Case cases[] = {
        {0x0101, false, 2},     {0x0102, false, 6},     {0x015E, false, 374},
        {0x0201, false, 378},   {0x2F33, false, 17498}, {0x3001, true, 2},
        {0x3101, true, 378},    {0x5E5E, true, 17670},
    };
    std::uint32_t entry = 0x00012340;
    for (const Case& c : cases) {
        const std::optional<GlyphPlace> place = PlaceOfGlyph(c.code);
        ASSERT_TRUE(place.has_value()) << std::hex << c.code;
        EXPECT_EQ(place->secondFile, c.secondFile) << std::hex << c.code;
        EXPECT_EQ(place->entryOffset, c.offset) << std::hex << c.code;

        // Only that one entry of that one file is present.
        RawFontFile files[2];
        files[c.secondFile ? 1 : 0].SetEntry(c.offset, ++entry);
        font.CloseFont();
        WriteRaw(files[0], files[1]);
        EXPECT_EQ(font.SelectGlyph(c.code), entry) << std::hex << c.code;
    }
}

TEST_F(StrokeFontTest, ByteExampleGivesOneContourOfOnePoint) {
    RawFontFile first;
    first.SetEntry(2, 0);  // 0x0101: data right at the start of the data area
    first.AddGlyph(6, {0x40, 0x00, 0xFC, 0x2F, 0xFF, 0x00, 0x00, 0xC0});  // 0x0102, the same bytes
    WriteRaw(first, RawFontFile());

    ASSERT_EQ(font.SelectGlyph(0x0101), 0u);
    const std::vector<GridPoint> expected = {{1, 2}, {1023, 0}, {1023, 0}};
    EXPECT_EQ(ReadPoints(font, 3), expected);
    EXPECT_EQ(Walk(font, 0x0102), "S(1,2) E G");
}

TEST_F(StrokeFontTest, ReadPointSkipsOnlyRepeatsInARow) {
    struct Case {
        std::vector<std::uint16_t> stored;
        std::vector<GridPoint> handedOut;
    };
    const Case cases[] = {
        {{5, 7, 5, 7, 9, 7, 1023, 0}, {{5, 7}, {9, 7}, {1023, 0}}},
        {{5, 7, 9, 7, 5, 7, 1023, 0}, {{5, 7}, {9, 7}, {5, 7}, {1023, 0}}},
        {{1023, 4, 1023, 4}, {{1023, 4}, {1023, 4}}},
        {{5, 7, 5, 7, 5, 7, 1023, 0, 5, 7, 1023, 0}, {{5, 7}, {1023, 0}, {5, 7}, {1023, 0}}},
        {{0, 0, 0, 0, 0, 1, 1023, 9, 1023, 9}, {{0, 0}, {0, 1}, {1023, 9}, {1023, 9}}},
    };
    for (const Case& c : cases) {
        RawFontFile first;
        first.AddGlyph(2, PackTenBitValues(c.stored));
        font.CloseFont();
        WriteRaw(first, RawFontFile());
        ASSERT_EQ(font.SelectGlyph(0x0101), 0u);
        EXPECT_EQ(ReadPoints(font, static_cast<int>(c.handedOut.size())), c.handedOut)
            << "case starting " << c.stored[0] << "," << c.stored[1] << " of " << c.stored.size();
    }
}

TEST_F(StrokeFontTest, FirstPointOfAGlyphIsNeverSkipped) {
    RawFontFile first;
    first.AddGlyph(2, PackTenBitValues({5, 7, 9, 9, 1023, 0, 1023, 0}));  // 0x0101
    first.AddGlyph(6, PackTenBitValues({5, 7, 8, 8, 1023, 0, 1023, 0}));  // 0x0102
    WriteRaw(first, RawFontFile());

    ASSERT_NE(font.SelectGlyph(0x0101), StrokeFont::kAbsentGlyph);
    EXPECT_EQ(ReadPoints(font, 1), std::vector<GridPoint>({{5, 7}}));
    ASSERT_NE(font.SelectGlyph(0x0102), StrokeFont::kAbsentGlyph);
    EXPECT_EQ(ReadPoints(font, 2), std::vector<GridPoint>({{5, 7}, {8, 8}}));
}

TEST_F(StrokeFontTest, AbsentGlyphLeavesTheBitWindowAsItWas) {
    // After the first point of 0x0101, twelve bits of its second word wait
    // in the window. Selecting the absent 0x0102 reads its index entry but
    // keeps the window, so the next point takes x from those bits and the
    // rest of y from the words after that entry (0x0103's absent entry, all
    // ones): y = 00 followed by eight one bits.
    RawFontFile first;
    first.AddGlyph(2, PackTenBitValues({5, 7, 9, 100, 1023, 0, 1023, 0}));
    WriteRaw(first, RawFontFile());

    ASSERT_EQ(font.SelectGlyph(0x0101), 0u);
    EXPECT_EQ(ReadPoints(font, 1), std::vector<GridPoint>({{5, 7}}));
    ASSERT_EQ(font.SelectGlyph(0x0102), StrokeFont::kAbsentGlyph);
    EXPECT_EQ(ReadPoints(font, 1), std::vector<GridPoint>({{9, 255}}));
}

TEST_F(StrokeFontTest, AbsentGlyphGoesOnFromTheBytesAfterItsEntry) {
    // As above, the window kept; the rest of y comes from the word after
    // the absent entry in the file that holds it, whichever file was read
    // before and whether that file was open already. Its high byte is y's
    // last eight bits.
    struct Case {
        const char* what;
        GlyphCode absent;
        bool secondOpenBefore;
        std::int16_t y;
    };
    const Case cases[] = {
        {"same file", 0x0102, false, 0xA5},  // 0x0103's entry, 0x0000A5C3
        {"the second file, opened by it", 0x3001, false, 0x3C},  // 0x3002's entry, 0x00003C00
        {"the second file, open before", 0x3001, true, 0x3C},
        // After the last entry: the data area, there 0x3101's first word.
        {"the second file, the last entry", 0x5E5E, true, 0xAF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RawFontFile files[2];
        files[0].AddGlyph(2, PackTenBitValues({5, 7, 9, 100, 1023, 0, 1023, 0}));
        files[1].AddGlyph(2 + 4 * 94, PackTenBitValues({700, 1, 1023, 0, 1023, 0}));  // 0x3101: 0xAF00 first
        files[0].SetEntry(10, 0x0000A5C3);
        files[1].SetEntry(6, 0x00003C00);
        font.CloseFont();
        WriteRaw(files[0], files[1]);
        if (c.secondOpenBefore) {
            ASSERT_EQ(font.SelectGlyph(0x3101), 0u);
        }
        ASSERT_EQ(font.SelectGlyph(0x0101), 0u);
        EXPECT_EQ(ReadPoints(font, 1), std::vector<GridPoint>({{5, 7}}));
        ASSERT_EQ(font.SelectGlyph(c.absent), StrokeFont::kAbsentGlyph);
        EXPECT_EQ(ReadPoints(font, 1), std::vector<GridPoint>({{9, c.y}}));
    }
}

TEST_F(StrokeFontTest, ReadsEachIndexOnceAtItsFilesOpening) {
    // The index bytes changed in place after the opening do not count until
    // the file is opened again; the glyph data are read at each glyph.
    RawFontFile first;
    first.AddGlyph(2, PackTenBitValues({5, 7, 1023, 0, 1023, 0}));  // 0x0101
    first.AddGlyph(6, PackTenBitValues({8, 8, 1023, 0, 1023, 0}));  // 0x0102
    WriteRaw(first, RawFontFile());
    EXPECT_EQ(Walk(font, 0x0101), "S(5,7) E G");
    {
        std::fstream change(base + ".qs1", std::ios::binary | std::ios::in | std::ios::out);
        change.seekp(6);
        change.write("\xFF\xFF\xFF\xFF", 4);  // 0x0102 absent
        change.seekp(kGlyphDataStart);
        const Bytes six = PackTenBitValues({6, 6, 1023, 0, 1023, 0});
        change.write(reinterpret_cast<const char*>(six.data()), static_cast<std::streamsize>(six.size()));
    }
    EXPECT_EQ(Walk(font, 0x0102), "S(8,8) E G");  // the index as read at the opening
    EXPECT_EQ(Walk(font, 0x0101), "S(6,6) E G");  // the data as they are now
    font.CloseFont();
    EXPECT_EQ(Walk(font, 0x0102), "absent");
}

TEST_F(StrokeFontTest, GlyphWalkHandsOutContoursWithoutEndMarkers) {
    RawFontFile first;
    first.AddGlyph(2, PackTenBitValues({1023, 5}));  // 0x0101: a single end marker
    first.AddGlyph(6, PackTenBitValues({10, 20, 30, 20, 30, 40, 1023, 0, 50, 60, 1023, 7, 1023, 0}));
    first.SetEntry(10, 0xFFFFFFFF);
    WriteRaw(first, RawFontFile());

    EXPECT_EQ(Walk(font, 0x0101), "G");
    EXPECT_EQ(Walk(font, 0x0102), "S(10,20) P(30,20) P(30,40) E S(50,60) E G");
    EXPECT_EQ(Walk(font, 0x0103), "absent");
    EXPECT_EQ(Walk(font, 0x0104), "absent");
}

TEST_F(StrokeFontTest, ShortAndDamagedFonts) {
    const Bytes fourPoints = PackTenBitValues({5, 7, 9, 7, 9, 9, 5, 9});  // 80 bits: whole words
    struct Case {
        const char* what;
        Bytes file;
        GlyphCode code;
        std::uint32_t entry;
        std::string walk;
    };
    RawFontFile halfWords;
    halfWords.SetEntry(2, 0xFFFF0000);
    halfWords.SetEntry(6, 0x0000FFFF);
    RawFontFile runsPastEnd;
    runsPastEnd.AddGlyph(2, fourPoints);
    Bytes shortIndex(1000, 0x00);

    const Case cases[] = {
        {"empty file", {}, 0x0101, StrokeFont::kAbsentGlyph, "absent"},
        {"index entry past the end", shortIndex, 0x2F33, StrokeFont::kAbsentGlyph, "absent"},
        {"entry inside a short file", shortIndex, 0x0101, 0, "G"},
        {"entry's high word past the end", {0x00, 0x00, 0x00, 0x00}, 0x0101, 0xFFFF0000, "G"},
        {"entry 0xFFFF0000 is present", halfWords.bytes(), 0x0101, 0xFFFF0000, "G"},
        {"entry 0x0000FFFF is present", halfWords.bytes(), 0x0102, 0x0000FFFF, "G"},
        {"data running past the end", runsPastEnd.bytes(), 0x0101, 0, "S(5,7) P(9,7) P(9,9) P(5,9) E G"},
    };
    for (const Case& c : cases) {
        font.CloseFont();
        WriteBytes(base + ".qs1", c.file);
        EXPECT_EQ(font.SelectGlyph(c.code), c.entry) << c.what;
        EXPECT_EQ(Walk(font, c.code), c.walk) << c.what;
    }

    // Past the end every value is 1023: end markers with y = 1023.
    ASSERT_EQ(font.SelectGlyph(0x0101), 0u);
    const std::vector<GridPoint> expected = {{5, 7}, {9, 7}, {9, 9}, {5, 9}, {1023, 1023}, {1023, 1023}};
    EXPECT_EQ(ReadPoints(font, 6), expected);
}

TEST_F(StrokeFontTest, FontFileWithoutPositionsHoldsNoGlyph) {
    // A FIFO in place of the first file opens (without a writer it does
    // not wait), but nothing in it can be read at a position: every entry
    // reads as absent.
    ASSERT_EQ(::mkfifo((base + ".qs1").c_str(), 0600), 0);
    for (GlyphCode code : {0x0101, 0x2F33}) {
        EXPECT_EQ(font.SelectGlyph(code), StrokeFont::kAbsentGlyph) << std::hex << code;
        EXPECT_EQ(Walk(font, code), "absent") << std::hex << code;
    }
}

TEST_F(StrokeFontTest, FileThatFailsToReadStopsTheRun) {
    // A link to the reading process's own memory, whose first page is never
    // mapped: it opens, but reading the index fails (EIO). No glyph drawn
    // from bytes never read may pass for the font's: run-time error 161,
    // device read fault.
    if (::access("/proc/self/mem", R_OK) != 0) GTEST_SKIP() << "no /proc/self/mem to make reads fail";
    std::filesystem::create_symlink("/proc/self/mem", base + ".qs1");
    try {
        font.SelectGlyph(0x0101);
        FAIL() << "the failed read went unnoticed";
    } catch (const util::RunStop& stop) {
        EXPECT_EQ(stop.kind(), util::RunStop::Kind::RuntimeError);
        EXPECT_EQ(stop.status(), 161);
        EXPECT_EQ(stop.line(), "Runtime error 161 at 0001:0030.");
    }
}

TEST_F(StrokeFontTest, FileThatNeverEndsEndsEachGlyph) {
    // A link to /dev/zero: every index entry reads 0, and every glyph's bit
    // stream is zeros, the point (0, 0) again and again, which ReadPoint
    // skips as repeats. After kMaxGlyphWords words the stream reads on as
    // 0xFFFF words, end markers: the glyph ends. The 2^28 bits of zeros end
    // inside value 26843545 (a y, the values counted from 0 as x, y, ...):
    // six zero bits and four one bits make it 15, so the point (0, 15)
    // comes before the end.
    if (!std::filesystem::exists("/dev/zero")) GTEST_SKIP() << "no /dev/zero here";
    std::filesystem::create_symlink("/dev/zero", base + ".qs1");
    static_assert(font::kMaxGlyphWords == 1u << 24, "the point below is worked out for 2^24 words");
    for (GlyphCode code : {0x0101, 0x2F33}) {
        ASSERT_EQ(font.SelectGlyph(code), 0u);
        EXPECT_EQ(Walk(font, code), "S(0,0) P(0,15) E G");
    }
}

TEST_F(StrokeFontTest, FontFileThatCannotBeOpenedStopsTheRun) {
    struct Case {
        GlyphCode code;
        const char* extension;
        const char* hex;
    };
    const Case cases[] = {
        {0x0101, ".qs1", "0101"}, {0x2F33, ".qs1", "2F33"},
        {0x3001, ".qs2", "3001"}, {0x4A2B, ".qs2", "4A2B"},
    };
    for (const Case& c : cases) {
        font.CloseFont();
        const std::optional<util::RunStop> stop = StopOfSelect(font, c.code);
        ASSERT_TRUE(stop.has_value()) << c.hex;
        EXPECT_EQ(stop->kind(), util::RunStop::Kind::FontNotFound);
        EXPECT_EQ(stop->status(), 0);
        EXPECT_EQ(stop->line(), base + c.extension + " not found at " + c.hex);
        EXPECT_EQ(stop->fileName(), base + c.extension);
    }
}

TEST_F(StrokeFontTest, DirectoryInPlaceOfAFontFileIsNotFound) {
    fs::create_directory(base + ".qs1");
    const std::optional<util::RunStop> stop = StopOfSelect(font, 0x0101);
    ASSERT_TRUE(stop.has_value());
    EXPECT_EQ(stop->kind(), util::RunStop::Kind::FontNotFound);
    EXPECT_EQ(stop->line(), base + ".qs1 not found at 0101");
}

TEST_F(StrokeFontTest, MissingSecondFileGoesUnnoticedUntilItsFirstCode) {
    StrokeFontWriter writer;
    writer.SetGlyph(0x0101, {});
    writer.SetGlyph(0x2F33, {{{1, 1}, {2, 2}}});
    ASSERT_TRUE(writer.Write(base));
    ASSERT_TRUE(platform::RemoveFile(base + ".qs2"));

    EXPECT_EQ(Walk(font, 0x0101), "G");
    EXPECT_EQ(Walk(font, 0x2F33), "S(1,1) P(2,2) E G");
    EXPECT_EQ(Walk(font, 0x0321), "absent");
    const std::optional<util::RunStop> stop = StopOfSelect(font, 0x3001);
    ASSERT_TRUE(stop.has_value());
    EXPECT_EQ(stop->line(), base + ".qs2 not found at 3001");
}

TEST_F(StrokeFontTest, KeepsEachFileOpenFromItsFirstCodeUntilClosed) {
    // Version A of the pair, then a version B of each file put in place
    // under the same name: what the reader gives shows which file it holds.
    StrokeFontWriter a;
    a.SetGlyph(0x0101, {{{1, 1}}});
    a.SetGlyph(0x0102, {{{2, 2}}});
    a.SetGlyph(0x3001, {{{3, 3}}});
    a.SetGlyph(0x3002, {{{4, 4}}});
    ASSERT_TRUE(a.Write(base));
    StrokeFontWriter b;
    b.SetGlyph(0x0102, {{{9, 9}}});
    b.SetGlyph(0x3002, {{{8, 8}}});
    ASSERT_TRUE(b.Write(dir.path() + "/B"));
    const bool canCount = OpenFilesUnder(dir.path()) >= 0;

    EXPECT_EQ(Walk(font, 0x0101), "S(1,1) E G");
    if (canCount) {
        EXPECT_EQ(OpenFilesUnder(dir.path()), 1);  // the second file waits for its first code
    }
    ASSERT_TRUE(platform::ReplaceFile(dir.path() + "/B.qs1", base + ".qs1"));
    EXPECT_EQ(Walk(font, 0x0102), "S(2,2) E G");  // the first file stayed open

    EXPECT_EQ(Walk(font, 0x3001), "S(3,3) E G");  // opens the second file beside the first
    if (canCount) {
        EXPECT_EQ(OpenFilesUnder(dir.path()), 2);
    }
    ASSERT_TRUE(platform::ReplaceFile(dir.path() + "/B.qs2", base + ".qs2"));
    // Back and forth between the files: both are held, neither opened anew.
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(Walk(font, 0x3002), "S(4,4) E G");
        EXPECT_EQ(Walk(font, 0x0102), "S(2,2) E G");
        EXPECT_EQ(Walk(font, 0x0103), "absent");
    }
    if (canCount) {
        EXPECT_EQ(OpenFilesUnder(dir.path()), 2);
    }

    font.CloseFont();
    if (canCount) {
        EXPECT_EQ(OpenFilesUnder(dir.path()), 0);
    }
    font.CloseFont();  // a second close does nothing
    // Nothing is selected after closing: each file opens again at its next
    // code, and it is version B now.
    EXPECT_EQ(Walk(font, 0x3002), "S(8,8) E G");
    EXPECT_EQ(Walk(font, 0x0102), "S(9,9) E G");
    font.CloseFont();
    ASSERT_TRUE(platform::RemoveFile(base + ".qs1"));
    const std::optional<util::RunStop> stop = StopOfSelect(font, 0x0102);
    ASSERT_TRUE(stop.has_value());
    EXPECT_EQ(stop->line(), base + ".qs1 not found at 0102");
}

TEST_F(StrokeFontTest, CodesOutsideTheIndexesTouchNeitherFileNorSelection) {
    const GlyphCode outside[] = {0x0000, 0x0001, 0x00AB, 0x0100, 0x015F, 0x01FF, 0x2F34,
                                 0x2F5E, 0x2F5F, 0x3000, 0x5E5F, 0x5F01, 0xDFE0, 0xFFFF};
    // No font files exist, so touching one would stop the run.
    for (GlyphCode code : outside) {
        EXPECT_FALSE(PlaceOfGlyph(code).has_value()) << std::hex << code;
        EXPECT_EQ(font.SelectGlyph(code), StrokeFont::kAbsentGlyph) << std::hex << code;
    }

    StrokeFontWriter writer;
    writer.SetGlyph(0x3001, {{{3, 3}}});
    writer.SetGlyph(0x3002, {{{4, 4}}});
    ASSERT_TRUE(writer.Write(base));
    EXPECT_EQ(Walk(font, 0x3001), "S(3,3) E G");
    ASSERT_TRUE(platform::RemoveFile(base + ".qs1"));
    ASSERT_TRUE(platform::RemoveFile(base + ".qs2"));
    for (GlyphCode code : outside) EXPECT_EQ(font.SelectGlyph(code), StrokeFont::kAbsentGlyph);
    EXPECT_EQ(Walk(font, 0x3002), "S(4,4) E G");  // still the second file, held open
}

TEST_F(StrokeFontTest, FindsFilesWhoseNamesDifferInCase) {
    StrokeFontWriter writer;
    writer.SetGlyph(0x0321, {{{7, 8}, {9, 10}}});
    ASSERT_TRUE(writer.Write(dir.path() + "/demo"));
    ASSERT_TRUE(platform::RemoveFile(dir.path() + "/demo.qs2"));

    const std::string upper = dir.path() + "/DEMO";
    font.SetFont(upper, buffer, sizeof buffer);
    EXPECT_EQ(Walk(font, 0x0321), "S(7,8) P(9,10) E G");
    const std::optional<util::RunStop> stop = StopOfSelect(font, 0x3001);
    ASSERT_TRUE(stop.has_value());
    EXPECT_EQ(stop->line(), upper + ".qs2 not found at 3001");  // the name as formed
    EXPECT_EQ(stop->fileName(), upper + ".qs2");
}

TEST_F(StrokeFontTest, FileNameKeepsItsFirst255Bytes) {
    // A base name of 255 bytes leaves no room for the extension.
    const std::string name = dir.path() + "/" + std::string(254 - dir.path().size(), 'n');
    ASSERT_EQ(name.size(), 255u);
    RawFontFile first;
    first.AddGlyph(2, PackTenBitValues({6, 6, 1023, 0, 1023, 0}));
    WriteBytes(name, first.bytes());

    font.SetFont(name + "IGNORED", buffer, sizeof buffer);
    EXPECT_EQ(Walk(font, 0x0101), "S(6,6) E G");
}

// ---------------------------------------------------------------------------
// The font writer.

TEST(FontWriter, EncodesGlyphsAsTenBitStreams) {
    struct Case {
        GlyphOutline glyph;
        Bytes bytes;
    };
    const Case cases[] = {
        {{{{1, 2}}}, {0x40, 0x00, 0xFC, 0x2F, 0xFF, 0x00, 0x00, 0xC0}},
        {{}, {0xC0, 0xFF, 0x00, 0x00}},
        {{{{1022, 1023}}}, {0xBF, 0xFF, 0xFC, 0xFF, 0xFF, 0x00, 0x00, 0xC0}},
    };
    for (const Case& c : cases) EXPECT_EQ(EncodeGlyph(c.glyph), c.bytes);
    EXPECT_EQ(PackTenBitValues({1, 2, 3, 4, 5, 6, 7, 8}),
              Bytes({0x40, 0x00, 0x0C, 0x20, 0x01, 0x04, 0x60, 0x40, 0x08, 0x1C}));
    EXPECT_EQ(PackTenBitValues({}), Bytes());
}

TEST(FontWriter, RefusesWhatTheFilesCannotHold) {
    const GlyphOutline bad[] = {
        {{{-1, 0}}}, {{{1023, 0}}}, {{{0, 1024}}}, {{{0, -1}}}, {{{1, 1}}, {}},
    };
    for (const GlyphOutline& glyph : bad) EXPECT_THROW(EncodeGlyph(glyph), std::invalid_argument);
    EXPECT_THROW(PackTenBitValues({1024}), std::invalid_argument);

    StrokeFontWriter writer;
    for (GlyphCode code : {0x0000, 0x015F, 0x2F34, 0x5F01}) {
        EXPECT_THROW(writer.SetGlyph(code, {}), std::invalid_argument) << std::hex << code;
        EXPECT_THROW(writer.SetGlyphData(code, {}), std::invalid_argument) << std::hex << code;
    }
}

TEST(FontWriter, WritesHeaderIndexAndDataArea) {
    TempDir dir;
    StrokeFontWriter writer;
    writer.SetGlyph(0x0101, {{{1, 2}}});
    writer.SetGlyphData(0x0103, {0xAB});
    writer.SetIndexEntry(0x0104, 0x12345678);
    writer.SetGlyph(0x3001, {});
    ASSERT_TRUE(writer.Write(dir.path() + "/F"));

    const Bytes first = ReadBytes(dir.path() + "/F.qs1");
    ASSERT_EQ(first.size(), kGlyphDataStart + 9u);
    EXPECT_EQ(first[0], 0);
    EXPECT_EQ(first[1], 0);
    EXPECT_EQ(EntryAt(first, 2), 0u);
    EXPECT_EQ(EntryAt(first, 6), 0xFFFFFFFFu);
    EXPECT_EQ(EntryAt(first, 10), 8u);
    EXPECT_EQ(EntryAt(first, 14), 0x12345678u);
    int absent = 0;
    for (std::size_t offset = 2; offset < kGlyphDataStart; offset += 4) absent += EntryAt(first, offset) == 0xFFFFFFFF;
    EXPECT_EQ(absent, kIndexEntries - 3);
    EXPECT_EQ(Bytes(first.begin() + kGlyphDataStart, first.end()),
              Bytes({0x40, 0x00, 0xFC, 0x2F, 0xFF, 0x00, 0x00, 0xC0, 0xAB}));

    const Bytes second = ReadBytes(dir.path() + "/F.qs2");
    ASSERT_EQ(second.size(), kGlyphDataStart + 4u);
    EXPECT_EQ(EntryAt(second, 2), 0u);
    EXPECT_EQ(EntryAt(second, 6), 0xFFFFFFFFu);
}

TEST(FontWriter, ReportsAFileThatCannotBeWritten) {
    TempDir dir;
    StrokeFontWriter writer;
    writer.SetGlyph(0x0101, {});
    EXPECT_FALSE(writer.Write(dir.path() + "/no such directory/F"));
    fs::create_directory(dir.path() + "/G.qs2");
    EXPECT_FALSE(writer.Write(dir.path() + "/G"));
}

// A deterministic mix of glyphs: empty ones, extremes of the grid, one of
// several kilobytes, and ordinary ones across both files.
std::map<GlyphCode, GlyphOutline> SampleGlyphs() {
    std::uint32_t seed = 12345;
    auto next = [&seed](std::uint32_t range) {
        seed = seed * 1103515245u + 12345u;
        return static_cast<int>((seed >> 8) % range);
    };
    auto contour = [&next](int points) {
        Contour c;
        while (static_cast<int>(c.size()) < points) {
            const GridPoint p{next(1023), next(1024)};
            if (c.empty() || p != c.back()) c.push_back(p);  // repeats in a row are not handed out
        }
        return c;
    };
    std::map<GlyphCode, GlyphOutline> glyphs;
    glyphs[0x0101] = {};
    glyphs[0x0102] = {{{0, 0}, {1022, 0}, {1022, 1023}, {0, 1023}}, {{0, 0}}};
    glyphs[0x0103] = {contour(1200)};  // 6 kB: spans several buffer fills
    glyphs[0x2F33] = {contour(3), contour(1), contour(5)};
    glyphs[0x3001] = {contour(4)};
    glyphs[0x5E5E] = {contour(2), contour(2)};
    while (glyphs.size() < 80) {
        GlyphCode code = static_cast<GlyphCode>((next(94) + 1) << 8 | (next(94) + 1));
        if (!PlaceOfGlyph(code) || glyphs.count(code)) continue;
        GlyphOutline outline;
        for (int n = next(5); n > 0; --n) outline.push_back(contour(1 + next(40)));
        glyphs[code] = outline;
    }
    return glyphs;
}

TEST(FontWriter, EveryGlyphReadsBackPointForPoint) {
    TempDir dir;
    const std::string base = dir.path() + "/ROUND";
    const std::map<GlyphCode, GlyphOutline> glyphs = SampleGlyphs();
    StrokeFontWriter writer;
    for (const auto& [code, outline] : glyphs) writer.SetGlyph(code, outline);
    ASSERT_TRUE(writer.Write(base));

    for (std::uint16_t size : {1024, 65535, 7, 1}) {
        std::vector<unsigned char> buffer(size);
        StrokeFont font;
        font.SetFont(base, buffer.data(), size);
        // Forward, then backward: both cross between the two files.
        std::vector<GlyphCode> order;
        for (const auto& entry : glyphs) order.push_back(entry.first);
        const std::vector<GlyphCode> forward = order;
        order.insert(order.end(), forward.rbegin(), forward.rend());
        for (GlyphCode code : order) {
            RecordingSink sink;
            ASSERT_TRUE(font.WalkGlyph(code, sink)) << std::hex << code;
            EXPECT_EQ(sink.outline, glyphs.at(code)) << "buffer " << size << " code " << std::hex << code;
            EXPECT_EQ(sink.log.back(), 'G');
        }
        font.CloseFont();
    }

    // Every other code of the two indexes is absent.
    unsigned char buffer[1024];
    StrokeFont font;
    font.SetFont(base, buffer, sizeof buffer);
    int present = 0;
    for (unsigned code = 0; code <= 0xFFFF; ++code) {
        if (!PlaceOfGlyph(static_cast<GlyphCode>(code))) continue;
        RecordingSink sink;
        const bool walked = font.WalkGlyph(static_cast<GlyphCode>(code), sink);
        ASSERT_EQ(walked, glyphs.count(static_cast<GlyphCode>(code)) == 1) << std::hex << code;
        present += walked;
    }
    EXPECT_EQ(present, static_cast<int>(glyphs.size()));
    font.CloseFont();
}

}  // namespace
}  // namespace font
