// Bad and large input for the built programs: huge and malformed exchange
// files, texts of lead bytes only, fonts whose index or data are damaged.
// Every run must end in bounded time with the documented result, and the
// programs' memory must not grow with the input.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "font/font_writer.h"
#include "tests/fixtures.h"
#include "tests/test_support.h"

using namespace fixtures;

namespace {

constexpr std::uint16_t kLeadPair = 0x0141;  // the code of the pair 0x81 0x81

// Ａ: a square; Ｂ: one point; the pair 0x81 0x81: one point at the bottom
// left, where the pen is; 弌: a triangle.
font::StrokeFontWriter FixtureFont() {
    font::StrokeFontWriter w;
    w.SetGlyph(0x0321, {{{0, 0}, {682, 0}, {682, 1023}, {0, 1023}}});
    w.SetGlyph(0x0322, {{{341, 0}}});
    w.SetGlyph(kLeadPair, {{{0, 1023}}});
    w.SetGlyph(0x3001, {{{0, 1023}, {1022, 1023}, {511, 0}}});
    return w;
}

// A number in the 17-character form; only for values that "% .10E" writes
// exactly (a few significant digits).
std::string Real(double x) {
    char text[32];
    std::snprintf(text, sizeof text, "% .10E", x);
    return text;
}

// Each line cut to its first 255 bytes, as the programs read it.
std::string CutLines(const std::string& crlfText) {
    std::string out;
    std::size_t pos = 0;
    while (pos < crlfText.size()) {
        std::size_t end = crlfText.find("\r\n", pos);
        if (end == std::string::npos) end = crlfText.size();
        out += crlfText.substr(pos, std::min<std::size_t>(end - pos, 255)) + "\r\n";
        pos = end + 2;
    }
    return out;
}

// The lines of a CR LF text; false where a line end is missing or a lone CR,
// which would end a line for the reader, stands inside a line.
bool SplitLines(const std::string& text, std::vector<std::string_view>& lines) {
    std::string_view rest = text;
    while (!rest.empty()) {
        std::size_t end = rest.find("\r\n");
        if (end == std::string_view::npos) return false;
        std::string_view line = rest.substr(0, end);
        if (line.find('\r') != std::string_view::npos) return false;
        lines.push_back(line);
        rest.remove_prefix(end + 2);
    }
    return true;
}

// -d.ddddddddddE+dd without the sign blank of a positive number.
bool IsRealToken(std::string_view t) {
    if (!t.empty() && t[0] == '-') t.remove_prefix(1);
    if (t.size() != 16 || t[1] != '.' || t[12] != 'E' || (t[13] != '+' && t[13] != '-')) return false;
    for (std::size_t i : {0, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 14, 15}) {
        if (t[i] < '0' || t[i] > '9') return false;
    }
    return true;
}

bool IsIntegerToken(std::string_view t) {
    if (!t.empty() && t[0] == '-') t.remove_prefix(1);
    return !t.empty() && t.size() <= 5 && t.find_first_not_of("0123456789") == std::string_view::npos;
}

std::vector<std::string_view> Tokens(std::string_view s) {
    std::vector<std::string_view> tokens;
    while (!s.empty()) {
        std::size_t start = s.find_first_not_of(' ');
        if (start == std::string_view::npos) break;
        s.remove_prefix(start);
        std::size_t end = s.find(' ');
        tokens.push_back(s.substr(0, end));
        s.remove_prefix(end == std::string_view::npos ? s.size() : end);
    }
    return tokens;
}

// A line record: four numbers in the 17-character form, one blank between.
bool IsLineRecord(std::string_view line) {
    if (line.size() != 4 * 17 + 3) return false;
    for (int i = 0; i < 4; ++i) {
        std::string_view field = line.substr(i * 18, 17);
        if (i > 0 && line[i * 18 - 1] != ' ') return false;
        if (field[0] == ' ' ? !IsRealToken(field.substr(1)) : field[0] != '-' || !IsRealToken(field)) return false;
    }
    return true;
}

// A line of mojixy's: two numbers in the 17-character form, one blank between.
bool IsPointLine(std::string_view line) {
    if (line.size() != 2 * 17 + 1 || line[17] != ' ') return false;
    for (std::string_view field : {line.substr(0, 17), line.substr(18)}) {
        if (field[0] == ' ' ? !IsRealToken(field.substr(1)) : field[0] != '-' || !IsRealToken(field)) return false;
    }
    return true;
}

// A line that the converter may write in copy mode with echo: "hd", a line
// record, or a keyword followed by an integer and numbers in the 17-character
// form, and a text after a double quote.
bool IsWrittenRecord(std::string_view line) {
    if (line == "hd" || IsLineRecord(line)) return true;
    std::string_view head = line.substr(0, line.find('"'));
    std::size_t k = 0;
    while (k < head.size() && ((head[k] >= 'a' && head[k] <= 'z') || head[k] == '#')) ++k;
    if (head.substr(0, k) == "c" && k < head.size() && head[k] == '2') ++k;
    if (k == 0 || k > 3) return false;
    bool first = true;
    for (std::string_view t : Tokens(head.substr(k))) {
        if (!IsRealToken(t) && !(first && IsIntegerToken(t))) return false;
        first = false;
    }
    return true;
}

long Milliseconds(std::chrono::steady_clock::duration d) {
    return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(d).count());
}

// How far a run's peak resident size may exceed that of a run on a tiny
// input: far less than any of the large inputs. Under the sanitizers, which
// keep freed memory in quarantine (the test process's too, which the
// programs start from), the sizes are only reported.
constexpr long kFlatMemoryKb = 8 * 1024;

class BadInputRun : public InstalledPrograms {
protected:
    void SetUp() override { Install(FixtureFont()); }

    struct Timed {
        RunResult run;
        long ms = 0;
    };

    // stdoutPath: where standard output goes; empty: into the result.
    Timed RunTimed(const std::string& program, const std::vector<std::string>& args,
                   const std::string& stdoutPath = std::string()) {
        RunOptions options;
        options.cwd = Work("");
        options.env = {"LC_ALL=C"};
        options.stdoutPath = stdoutPath;
        options.timeoutMs = 60000;
        const auto start = std::chrono::steady_clock::now();
        Timed t{testing_support::Run(program, args, options), 0};
        t.ms = Milliseconds(std::chrono::steady_clock::now() - start);
        EXPECT_FALSE(t.run.timedOut) << "still running after a minute";
        return t;
    }

    // mojicad on the host's file; the new "jwc_temp.txt" in result.
    Timed Cad(const std::string& host, const std::vector<std::string>& args, std::string& result) {
        Host(host);
        Timed t = RunTimed(mojicad_, args);
        result = Result();
        return t;
    }

    Timed Xy(const std::vector<std::string>& args) { return RunTimed(mojixy_, args); }

    // The host's file for the next run, replacing what an earlier run left.
    void Host(const std::string& bytes) {
        for (const char* name : {"jwc_temp.txt", "jwc_temp.$$$", "jwc_temp.new"}) ::unlink(Work(name).c_str());
        WriteFile(Work("jwc_temp.txt"), bytes);
    }
    std::string Result() const {
        return PathExists(Work("jwc_temp.txt")) ? ReadFile(Work("jwc_temp.txt")) : std::string();
    }

    static void ExpectFlat(const Timed& t, long baselineKb) {
        if (testing_support::kSanitized) return;
        EXPECT_LT(t.run.peakRssKb, baselineKb + kFlatMemoryKb) << "a tiny input's run: " << baselineKb << " KiB";
    }

    // The peak resident size of a run on a tiny input, for comparison.
    long BaselineKb(bool cad) {
        if (cad) {
            std::string result;
            return Cad(CrLf({"ch 0 0 1 0 \"" + kA}), {"-C1"}, result).run.peakRssKb;
        }
        return Xy({"-FONT=fix", kA}).run.peakRssKb;
    }

    static void Report(const std::string& what, const Timed& t, std::size_t inputBytes) {
        std::printf("[ bad input ] %s: %zu bytes in, status %d, %ld ms, peak %ld KiB\n", what.c_str(), inputBytes,
                    t.run.status, t.ms, t.run.peakRssKb);
    }

};

TEST_F(BadInputRun, LargeExchangeFilesReadAsTheirShortForm) {
    // Each large file must give the result of a small one that the reading
    // rules make it equal to.
    const std::string sizes = CrLf({"hs" + Repeat(" 1", 16), "lg0", "hcw 1 2 1 1 1 1 1 1 1 1",
                                    "hch 1 2 1 1 1 1 1 1 1 1", "hcd 1 1 1 1 1 1 1 1 1 1", "cn2"});
    // Ten short lines, one text among them: every repetition of them gives
    // the same lines.
    const std::string cycle = CrLf({"lg1", "# a comment", "hq", "ly2", "ch 100 200 1 0 \"B", "pn3", "#", "lt4",
                                    "hq 1", "lc5"});
    auto longLines = [] {
        std::string s;
        for (int i = 0; i < 50; ++i) {
            s += "ch 100 " + std::to_string(i) + " 1 0 \"" + Repeat(kA + kB + "C", 20000) + "\r\n";
            s += "hs" + Repeat(" 1" + std::string(i % 7, '0'), 25000) + "\r\n";
            s += Repeat("1 ", 50000) + "\r\n";
            s += "cs 1 2 3 4 \"" + std::string(100000, 'x') + "\r\n";
            s += "cn2\r\n";
        }
        return s;
    };
    auto junk = [] {
        std::mt19937 random(7);
        std::string s;
        for (int i = 0; i < (1 << 23); ++i) s += static_cast<char>(random() & 0xFF);
        return s;
    };
    auto lfLines = [] { return Repeat("ch 0 0 1 0 \"" + kA + "\n", 300000); };
    struct Case {
        const char* name;
        std::function<std::string()> large;
        std::function<std::string()> expected;  // the short form; empty: the cycle's lines a 100000 times
    };
    const Case cases[] = {
        {"a million lines", [&] { return sizes + Repeat(cycle, 100000); }, nullptr},
        {"250 lines of 100 KB", [&] { return sizes + longLines(); }, [&] { return sizes + CutLines(longLines()); }},
        {"no line end in 24 MB", [] { return "ch 0 0 1 0 \"" + Repeat(kA + kB, 6000000); },
         [] { return ("ch 0 0 1 0 \"" + Repeat(kA + kB, 100)).substr(0, 255); }},
        // A lone LF is an ordinary byte: all is one line.
        {"LF line ends", lfLines, [&] { return lfLines().substr(0, 255); }},
        // Nothing after the first Ctrl-Z is read.
        {"Ctrl-Z after the first lines", [&] { return sizes + cycle + "\x1a" + junk(); },
         [&] { return sizes + cycle; }},
        {"Ctrl-Z inside a line of 12 MB",
         [&] { return sizes + "ch 1 1 1 0 \"" + Repeat(kA, 3000000) + "\x1a" + Repeat(kA, 3000000) + "\r\n" + cycle; },
         [&] { return sizes + ("ch 1 1 1 0 \"" + Repeat(kA, 200)).substr(0, 255); }},
    };
    const long baseline = BaselineKb(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Nothing large held while the program runs.
        std::size_t size;
        {
            const std::string large = c.large();
            size = large.size();
            Host(large);
        }
        Timed t = RunTimed(mojicad_, {"-C1"});
        Report(c.name, t, size);
        EXPECT_EQ(t.run.status, 0);
        EXPECT_EQ(t.run.output, kBanner);
        EXPECT_FALSE(PathExists(Work("jwc_temp.$$$")));
        ExpectFlat(t, baseline);
        const std::string result = Result();
        std::string expected;
        if (!c.expected) {
            // A million lines: the cycle's lines, 100000 times, after the sizes'.
            std::string once;
            ASSERT_EQ(Cad(sizes + cycle, {"-C1"}, once).run.status, 0);
            std::string sizesOnly;
            ASSERT_EQ(Cad(sizes, {"-C1"}, sizesOnly).run.status, 0);
            ASSERT_EQ(once.compare(0, sizesOnly.size(), sizesOnly), 0);
            expected = sizesOnly + Repeat(once.substr(sizesOnly.size()), 100000);
        } else {
            ASSERT_EQ(Cad(c.expected(), {"-C1"}, expected).run.status, 0);
        }
        EXPECT_TRUE(result == expected) << result.size() << " bytes, expected " << expected.size();
    }
}

TEST_F(BadInputRun, GarbageExchangeFiles) {
    // Random bytes (without Ctrl-Z, which would end the file at once), and
    // lines of random records with random numbers, texts and bytes. The run
    // ends in order, or by the range check of the arithmetic (205) with the
    // host's file kept aside; whatever is written is well formed.
    std::mt19937 random(11);
    {
        std::string bytes;
        while (bytes.size() < (8u << 20)) {
            char c = static_cast<char>(random() & 0xFF);
            if (c != 0x1A) bytes += c;
        }
        WriteFile(dir_ / "random-bytes", bytes);
    }
    const char* const keywords[] = {"#",  "hq", "hk", "hs", "lg", "ly", "hcw", "hch", "hcd", "hn", "hp",
                                    "lt", "lc", "pn", "cn", "ci", "ch", "cv",  "cs",  "cr",  "co", "cp",
                                    "ct", "ck", "cz", "c2", "pt", "he", "hd",  "",    "-",   "."};
    auto token = [&]() -> std::string {
        switch (random() % 8) {
            case 0: return std::to_string(static_cast<int>(random() % 80001) - 40000);
            case 1: return std::to_string(random() % 1000) + "." + std::to_string(random() % 1000);
            case 2: return std::to_string(random() % 10) + "E" + std::to_string(static_cast<int>(random() % 21) - 10);
            case 3: return "\"" + kA + kB + "C" + kSecondFile;
            case 4: return std::string(1, static_cast<char>(0x81 + random() % 0x1F));
            case 5: return std::string(random() % 300, static_cast<char>('0' + random() % 10));
            case 6: return std::string(1, "+-.eE$"[random() % 6]);
            default: return std::string(1 + random() % 4, static_cast<char>(random() % 0x100));
        }
    };
    {
        std::string records;
        while (records.size() < (8u << 20)) {
            std::string line = keywords[random() % (sizeof keywords / sizeof keywords[0])];
            for (int n = random() % 20; n > 0; --n) line += (random() % 5 ? " " : "") + token();
            for (char& c : line) {
                if (c == '\r' || c == 0x1A) c = 'x';
            }
            records += line + "\r\n";
        }
        WriteFile(dir_ / "random-records", records);
    }
    const long baseline = BaselineKb(true);
    struct Input {
        const char* name;
        bool drawsText;  // holds "ch" or "cv" records
    };
    for (const Input& input : {Input{"random-bytes", false}, Input{"random-records", true}}) {
        for (const char* option : {"-C", "-C1"}) {
            SCOPED_TRACE(std::string(input.name) + " " + option);
            for (const char* name : {"jwc_temp.txt", "jwc_temp.$$$", "jwc_temp.new"}) ::unlink(Work(name).c_str());
            testing_support::CopyFile(dir_ / input.name, Work("jwc_temp.txt"));
            Timed t = RunTimed(mojicad_, {option});
            const std::size_t size = ReadFile(dir_ / input.name).size();
            Report(std::string(input.name) + " " + option, t, size);
            ExpectFlat(t, baseline);
            const std::string result = Result();
            if (t.run.status == 205) {
                EXPECT_EQ(result, "");
                EXPECT_TRUE(ReadFile(Work("jwc_temp.$$$")) == ReadFile(dir_ / input.name));
                continue;
            }
            EXPECT_EQ(t.run.status, 0);
            EXPECT_EQ(t.run.output, kBanner);
            std::vector<std::string_view> lines;
            ASSERT_TRUE(SplitLines(result, lines));
            if (input.drawsText) {
                EXPECT_FALSE(lines.empty());
            }
            const bool echo = std::string(option) == "-C1";
            std::size_t bad = 0;
            for (std::string_view line : lines) {
                if (!(echo ? IsWrittenRecord(line) : IsLineRecord(line))) {
                    if (bad++ < 3) ADD_FAILURE() << "malformed line: " << line;
                }
            }
            EXPECT_EQ(bad, 0u) << "of " << lines.size() << " lines";
        }
    }
}

TEST_F(BadInputRun, TextsOfLeadBytesOnly) {
    // Every lead byte takes the next one as its trail byte: 255 bytes are 127
    // characters 0x81 0x81 and one lead byte without a trail byte, which
    // draws nothing. Longer texts keep their first 255 bytes. The glyph is a
    // point at the pen, two units on from character to character.
    const std::string leads255(255, '\x81');
    const std::string leads300(300, '\x81');
    std::string points;  // mojixy
    std::string segments;  // mojicad text mode at host point 1 (100, 200)
    // mojicad copy mode at (1000, 2000): the record's first 18 bytes leave
    // 237 bytes of text, 118 characters.
    std::string copySegments;
    for (int k = 0; k < 127; ++k) {
        points += CrLf({Real(2 * k) + " " + Real(0), Real(2 * k) + " " + Real(0), "", ""});
        segments += CrLf({Real(100 + 2 * k) + " " + Real(200) + " " + Real(100 + 2 * k) + " " + Real(200)});
        if (k < 118) {
            copySegments += CrLf({Real(1000 + 2 * k) + " " + Real(2000) + " " + Real(1000 + 2 * k) + " " + Real(2000)});
        }
    }
    for (const std::string* text : {&leads255, &leads300}) {
        SCOPED_TRACE(text->size());
        Timed xy = Xy({"-FONT=fix", "-SIZE=2", "-STEP=2", *text});
        EXPECT_EQ(xy.run.status, 0);
        EXPECT_EQ(xy.run.output, points);
        std::string result;
        Timed cad = Cad(CrLf({"hp 1 100 200"}), {"-W2", "-S2", *text}, result);
        EXPECT_EQ(cad.run.status, 0);
        EXPECT_EQ(result, segments);
        cad = Cad(CrLf({"hs" + Repeat(" 1", 16), "lg0", "hcw 2", "hch 2", "hcd 0", "cn1",
                        "ch 1000 2000 1 0 \"" + *text}),
                  {"-C"}, result);
        EXPECT_EQ(cad.run.status, 0);
        EXPECT_EQ(result, copySegments);
    }
    // Lead bytes of both ranges at random: pairs that are no character draw
    // nothing, and every character takes its place.
    std::mt19937 random(3);
    std::string mixed;
    for (int i = 0; i < 255; ++i) {
        const unsigned r = random() % 60;
        mixed += static_cast<char>(r < 31 ? 0x81 + r : 0xE0 + (r - 31));
    }
    Timed xy = Xy({"-FONT=fix", mixed});
    EXPECT_EQ(xy.run.status, 0);
    std::vector<std::string_view> lines;
    ASSERT_TRUE(SplitLines(xy.run.output, lines));
    for (std::string_view line : lines) {
        EXPECT_TRUE(line.empty() || IsPointLine(line)) << line;
    }
    std::string result;
    Timed cad = Cad(CrLf({"hp 1 100 200"}), {mixed}, result);
    EXPECT_EQ(cad.run.status, 0);
    lines.clear();
    ASSERT_TRUE(SplitLines(result, lines));
    for (std::string_view line : lines) EXPECT_TRUE(IsLineRecord(line)) << line;
}

// The glyph index entry that puts a glyph's data at a file offset, added in
// 32 bits (below the data area the sum wraps around).
std::uint32_t EntryAt(std::uint32_t fileOffset) { return fileOffset - 17674u; }

TEST_F(BadInputRun, DamagedFonts) {
    // Ａ's index entry damaged; Ｂ, a single point, follows it intact. Each
    // damaged font is written as "fix", the font of both programs.
    const std::string text = kA + kB;
    auto write = [&](const font::StrokeFontWriter& w) {
        for (const char* name : {"fix.qs1", "fix.qs2"}) ::unlink(Work(name).c_str());
        ASSERT_TRUE(w.Write(Work("fix")));
    };
    auto runBoth = [&](const std::string& runText, std::string& cadResult) {
        Timed xy = Xy({"-FONT=fix", runText});
        EXPECT_EQ(xy.run.status, 0);
        Timed cad = Cad(CrLf({"hp 1 100 200"}), {runText}, cadResult);
        EXPECT_EQ(cad.run.status, 0);
        EXPECT_EQ(cad.run.output, kBanner);
        return xy.run.output;
    };
    const std::uint32_t fileSize = static_cast<std::uint32_t>(ReadFile(Work("fix.qs1")).size());

    // An entry past the end of the file gives a glyph without contours, like
    // a glyph stored as a single end marker.
    font::StrokeFontWriter blank = FixtureFont();
    blank.SetGlyph(0x0321, {});
    write(blank);
    std::string blankCad;
    const std::string blankXy = runBoth(text, blankCad);
    struct PastTheEnd {
        const char* name;
        std::uint32_t entry;
    };
    for (const PastTheEnd& c : {PastTheEnd{"just past the end", EntryAt(fileSize)},
                                PastTheEnd{"2 GB on", 0x7FFFFFFFu},
                                PastTheEnd{"at the last byte of 4 GB", EntryAt(0xFFFFFFFFu)}}) {
        SCOPED_TRACE(c.name);
        font::StrokeFontWriter w = FixtureFont();
        w.SetIndexEntry(0x0321, c.entry);
        write(w);
        std::string cad;
        EXPECT_EQ(runBoth(text, cad), blankXy);
        EXPECT_EQ(cad, blankCad);
    }

    // Entries that wrap around to the file's head: the header, the entry of
    // the pair 0x81 0x81, Ａ's own entry. The glyph's data are then whatever
    // bytes follow, to the end of the file: the same as those bytes stored as
    // the glyph's data.
    const std::uint32_t entryOfLeadPair = 2 + 4 * (1 - 1) * 94 + 4 * (0x41 - 1);
    const std::uint32_t entryOfA = 2 + 4 * ((3 - 1) * 94 + (0x21 - 1));
    for (std::uint32_t offset : {0u, entryOfLeadPair, entryOfA}) {
        SCOPED_TRACE("data at offset " + std::to_string(offset));
        font::StrokeFontWriter w = FixtureFont();
        w.SetIndexEntry(0x0321, EntryAt(offset));
        write(w);
        const std::string tail = ReadFile(Work("fix.qs1")).substr(offset);
        std::string wrappedCad;
        const std::string wrapped = runBoth(kA, wrappedCad);
        font::StrokeFontWriter same;
        same.SetGlyphData(0x0321, std::vector<unsigned char>(tail.begin(), tail.end()));
        write(same);
        std::string storedCad;
        EXPECT_EQ(runBoth(kA, storedCad), wrapped);
        EXPECT_EQ(storedCad, wrappedCad);
        // Not read as past the end.
        EXPECT_NE(wrapped, "\r\n");
        EXPECT_NE(wrappedCad, "");
    }
}

TEST_F(BadInputRun, GlyphDataWithoutEnd) {
    // Glyph data that never end the glyph, up to the end of the file:
    // megabytes of one point stored over and over (the reader hands it out
    // once and skips its repeats), and of two points by turns (each handed
    // out). The end of the file reads as end markers, which end the contour
    // and the glyph: both programs write what they write for the same points
    // stored with their end markers.
    const long baseline = BaselineKb(false);
    struct Case {
        const char* name;
        bool twoPoints;
        std::size_t megabytes;
    };
    const Case cases[] = {{"one point", false, 32}, {"two points by turns", true, 1}};
    const font::GridPoint p{100, 200};
    const font::GridPoint q{300, 400};
    for (const Case& c : cases) {
        const std::string name = std::string(c.name) + ", " + std::to_string(c.megabytes) + " MB";
        SCOPED_TRACE(name);
        // Four points are 80 bits, five whole words: the units line up.
        const font::GridPoint second = c.twoPoints ? q : p;
        const std::vector<unsigned char> unit = font::PackTenBitValues(
            {std::uint16_t(p.x), std::uint16_t(p.y), std::uint16_t(second.x), std::uint16_t(second.y),
             std::uint16_t(p.x), std::uint16_t(p.y), std::uint16_t(second.x), std::uint16_t(second.y)});
        ASSERT_EQ(unit.size(), 10u);
        const std::size_t repeats = (c.megabytes << 20) / unit.size();
        {
            std::vector<unsigned char> data;
            data.reserve(unit.size() * repeats);
            for (std::size_t i = 0; i < repeats; ++i) data.insert(data.end(), unit.begin(), unit.end());
            // The only glyph of its file, so that nothing follows its data.
            font::StrokeFontWriter w;
            w.SetGlyphData(0x0321, std::move(data));
            for (const char* file : {"fix.qs1", "fix.qs2"}) ::unlink(Work(file).c_str());
            ASSERT_TRUE(w.Write(Work("fix")));
        }
        // The outputs go to files: the test holds nothing large while the
        // programs run.
        Timed xy = RunTimed(mojixy_, {"-FONT=fix", kA}, dir_ / "endless.xy");
        Report("mojixy, " + name, xy, unit.size() * repeats);
        EXPECT_EQ(xy.run.status, 0);
        ExpectFlat(xy, baseline);
        Host(CrLf({"hp 1 0 0"}));
        Timed cad = RunTimed(mojicad_, {kA});
        Report("mojicad, " + name, cad, unit.size() * repeats);
        EXPECT_EQ(cad.run.status, 0);
        ExpectFlat(cad, baseline);
        ASSERT_EQ(::rename(Work("jwc_temp.txt").c_str(), (dir_ / "endless.cad").c_str()), 0);

        font::Contour contour = {p};
        if (c.twoPoints) {
            for (std::size_t i = 0; i < 4 * repeats - 1; ++i) contour.push_back(i % 2 ? p : q);
        }
        font::StrokeFontWriter ended;
        ended.SetGlyph(0x0321, {contour});
        for (const char* file : {"fix.qs1", "fix.qs2"}) ::unlink(Work(file).c_str());
        ASSERT_TRUE(ended.Write(Work("fix")));
        Timed xyEnded = Xy({"-FONT=fix", kA});
        const std::string xyOutput = ReadFile(dir_ / "endless.xy");
        EXPECT_TRUE(xyOutput == xyEnded.run.output)
            << xyOutput.size() << " bytes, " << xyEnded.run.output.size() << " with end markers";
        std::string resultEnded;
        Cad(CrLf({"hp 1 0 0"}), {kA}, resultEnded);
        EXPECT_FALSE(resultEnded.empty());
        const std::string result = ReadFile(dir_ / "endless.cad");
        EXPECT_TRUE(result == resultEnded) << result.size() << " bytes, " << resultEnded.size() << " with end markers";
    }
}

}  // namespace
