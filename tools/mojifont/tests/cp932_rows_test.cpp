// Code page 932's rows 13 and 89 to 92 end to end: a font made from IPA
// Gothic by the built mojifont holds them, the built mojicad draws them from
// Shift-JIS bytes in the exchange file (the IBM extensions past row 94 as
// their twins), the built mojixy from UTF-8 words; a font without those rows
// draws those characters as nothing, as it always did.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "font/font_writer.h"
#include "font/glyph_source.h"
#include "font/stroke_font.h"
#include "tests/outline_recorder.h"
#include "tests/test_support.h"
#include "tools/mojifont/tests/source_fonts.h"

namespace {

using testing_support::ReadFile;
using testing_support::RunOptions;
using testing_support::RunResult;
using testing_support::TempDir;
using testing_support::WriteFile;

// The converter lies beside the dumper in the build's bin/ directory.
std::string MojicadPath() {
#ifdef MOJICAD_PATH
    return MOJICAD_PATH;
#else
    const std::string dumper = MOJIXY_PATH;
    return dumper.substr(0, dumper.rfind('/') + 1) + "mojicad";
#endif
}

// Rows 2 and 3 for the JIS X 0208 characters around the ones under test.
const char* const kRowsWith = "2,3,13,89-92";
const char* const kRowsWithout = "2,3";

// Ａ, and a JIS X 0208 cell no character occupies (row 2 cell 15): what
// every font draws as nothing.
const std::string kA = "\x82\x60";
const std::string kEmptyCell = "\x81\xAD";

struct Character {
    const char* name;
    std::string sjis;  // its code in row 13 or rows 89 to 92
    std::string ibm;   // its IBM extension past row 94; empty: none
    std::string utf8;
    font::GlyphCode code;
    char32_t codePoint;
};

const Character kCharacters[] = {
    {"circled_one", "\x87\x40", "", "①", 0x0D01, 0x2460},
    {"roman_three", "\x87\x56", "\xFA\x4C", "Ⅲ", 0x0D17, 0x2162},
    {"stock", "\x87\x8A", "\xFA\x58", "㈱", 0x0D4A, 0x3231},
    {"millimetre", "\x87\x6F", "", "㎜", 0x0D30, 0x339C},
    {"taka", "\xEE\xE0", "\xFB\xFC", "髙", 0x5C42, 0x9AD9},
    {"saki", "\xED\x95", "\xFA\xB1", "﨑", 0x5955, 0xFA11},
};

void PrintTo(const Character& c, std::ostream* os) { *os << c.name; }

font::GlyphOutline ReadGlyph(const std::string& base, font::GlyphCode code, bool& present) {
    unsigned char buffer[1024];
    font::StrokeFont reader;
    reader.SetFont(base, buffer, sizeof buffer);
    testing_support::OutlineRecorder recorder;
    present = reader.WalkGlyph(code, recorder);
    reader.CloseFont();
    return recorder.outline;
}

// The programs in prog/ (mojicad's font list naming G), and one directory
// per font, each holding it as G: "with" and "without" built by mojifont.
class Setting {
public:
    static Setting& Get() {
        static Setting setting;
        return setting;
    }
    bool Built() const { return built_; }
    const std::string& BuildErrors() const { return errors_; }
    std::string Dir(const std::string& font) const { return dir_ / font; }
    std::string Base(const std::string& font) const { return Dir(font) + "/G"; }

    // mojicad -C on one "ch" record of text, in the directory of font: the
    // line records it hands back.
    std::string Mojicad(const std::string& font, const std::string& text) const {
        WriteFile(Dir(font) + "/jwc_temp.txt",
                  testing_support::CrLf({"hk 1", "hs 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1", "lg0",
                                         "hcw 2 3 4 5 6 7 8 9 10 12", "hch 2 3 4 5 6 7 8 9 10 12",
                                         "hcd 0 0 0.5 0.5 0.5 0.5 1 1 1 1", "cn2",
                                         "ch 0 0 1 0 \"" + text}));
        RunOptions options;
        options.cwd = Dir(font);
        options.env = {"LC_ALL=C"};
        const RunResult r = testing_support::Run(dir_ / "prog/mojicad", {"-C"}, options);
        EXPECT_EQ(r.status, 0) << r.output;
        return ReadFile(Dir(font) + "/jwc_temp.txt");
    }

    // mojixy on one text word in the given locale.
    std::string Mojixy(const std::string& font, const std::string& word, const std::string& locale) const {
        RunOptions options;
        options.cwd = Dir(font);
        options.env = {"LC_ALL=" + locale};
        const RunResult r = testing_support::Run(dir_ / "prog/mojixy", {"-FONT=G", word}, options);
        EXPECT_EQ(r.status, 0) << r.output;
        return r.output;
    }

    // A font of one glyph at Ｂ's code, in a directory of its own.
    void WriteFontWithB(const std::string& font, const font::GlyphOutline& glyph) const {
        ::mkdir(Dir(font).c_str(), 0755);
        font::StrokeFontWriter writer;
        writer.SetGlyph(0x0322, glyph);
        ASSERT_TRUE(writer.Write(Base(font)));
    }

private:
    Setting() {
        ::mkdir((dir_ / "prog").c_str(), 0755);
        testing_support::CopyFile(MojicadPath(), dir_ / "prog/mojicad");
        testing_support::CopyFile(MOJIXY_PATH, dir_ / "prog/mojixy");
        WriteFile(dir_ / "prog/mojicad.cfg", "G\r\n");
        if (!testing_support::PathExists(GOTHIC_FONT_PATH)) return;
        built_ = true;
        for (const auto& [font, rows] : {std::pair<std::string, const char*>{"with", kRowsWith},
                                         std::pair<std::string, const char*>{"without", kRowsWithout}}) {
            ::mkdir(Dir(font).c_str(), 0755);
            RunOptions options;
            options.captureStderr = true;
            const RunResult r = testing_support::Run(MOJIFONT_PATH, {"--rows", rows, GOTHIC_FONT_PATH, Base(font)},
                                                     options);
            if (r.status != 0) {
                built_ = false;
                errors_ += r.errors;
            }
        }
    }

    TempDir dir_;
    bool built_ = false;
    std::string errors_;
};

#define REQUIRE_FONTS()                                                                              \
    do {                                                                                             \
        if (!testing_support::PathExists(GOTHIC_FONT_PATH)) {                                        \
            if (mojifont_tests::InCi()) FAIL() << "IPA Gothic is not installed at " << GOTHIC_FONT_PATH;             \
            GTEST_SKIP() << "IPA Gothic is not installed at " << GOTHIC_FONT_PATH;                   \
        }                                                                                            \
        ASSERT_TRUE(Setting::Get().Built()) << Setting::Get().BuildErrors();                         \
    } while (0)

class Cp932Character : public ::testing::TestWithParam<Character> {};

// The cell holds the source font's glyph of the character: as many
// contours as FreeType's outline of it has; a font without the row holds none.
TEST_P(Cp932Character, FontHoldsItInItsCell) {
    REQUIRE_FONTS();
    const Character& c = GetParam();
    const Setting& s = Setting::Get();
    bool present = false;
    const font::GlyphOutline glyph = ReadGlyph(s.Base("with"), c.code, present);
    ASSERT_TRUE(present);
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    ASSERT_EQ(FT_Init_FreeType(&library), 0);
    ASSERT_EQ(FT_New_Face(library, GOTHIC_FONT_PATH, 0, &face), 0);
    ASSERT_EQ(FT_Load_Char(face, c.codePoint, FT_LOAD_NO_SCALE), 0);
    EXPECT_GT(face->glyph->outline.n_contours, 0);
    EXPECT_EQ(static_cast<int>(glyph.size()), face->glyph->outline.n_contours);
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    ReadGlyph(s.Base("without"), c.code, present);
    EXPECT_FALSE(present);
}

// mojicad draws the glyph of the cell, from the pair of the row and from the
// IBM extension alike: the same lines as a font holding that glyph at Ｂ.
TEST_P(Cp932Character, MojicadDrawsItFromShiftJis) {
    REQUIRE_FONTS();
    const Character& c = GetParam();
    const Setting& s = Setting::Get();
    bool present = false;
    s.WriteFontWithB("reference_" + std::string(c.name), ReadGlyph(s.Base("with"), c.code, present));
    const std::string expected = s.Mojicad("reference_" + std::string(c.name), "\x82\x61");
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(s.Mojicad("with", c.sjis), expected);
    if (!c.ibm.empty()) {
        EXPECT_EQ(s.Mojicad("with", c.ibm), expected);
    }
}

// mojixy takes the character as a UTF-8 word and draws what the pair draws.
TEST_P(Cp932Character, MojixyDrawsItFromUtf8) {
    REQUIRE_FONTS();
    const Character& c = GetParam();
    const Setting& s = Setting::Get();
    const std::string fromPair = s.Mojixy("with", c.sjis, "C");
    EXPECT_FALSE(fromPair.empty());
    EXPECT_EQ(s.Mojixy("with", c.utf8, "C.UTF-8"), fromPair);
    if (!c.ibm.empty()) {
        EXPECT_EQ(s.Mojixy("with", c.ibm, "C"), fromPair);
    }
}

// A font without the rows: between two Ａ the character draws nothing, like
// an empty cell of JIS X 0208, in every spelling and in both programs.
TEST_P(Cp932Character, FontWithoutTheRowsDrawsNothingForIt) {
    REQUIRE_FONTS();
    const Character& c = GetParam();
    const Setting& s = Setting::Get();
    const std::string lines = s.Mojicad("without", kA + kEmptyCell + kA);
    const std::string points = s.Mojixy("without", kA + kEmptyCell + kA, "C");
    ASSERT_FALSE(lines.empty());
    ASSERT_FALSE(points.empty());
    for (const std::string& spelling : {c.sjis, c.ibm}) {
        if (spelling.empty()) continue;
        EXPECT_EQ(s.Mojicad("without", kA + spelling + kA), lines);
        EXPECT_EQ(s.Mojixy("without", kA + spelling + kA, "C"), points);
    }
    EXPECT_EQ(s.Mojixy("without", "Ａ" + c.utf8 + "Ａ", "C.UTF-8"), points);
}

INSTANTIATE_TEST_SUITE_P(Rows, Cp932Character, ::testing::ValuesIn(kCharacters),
                         [](const ::testing::TestParamInfo<Character>& info) { return std::string(info.param.name); });

// The two IBM extensions whose characters JIS X 0208 holds draw its glyphs,
// with or without the rows 13 and 89 to 92; the gap 0xFA7F has no twin.
TEST(Cp932IbmExtensions, NotSignAndBecauseDrawTheirJisX0208Glyphs) {
    REQUIRE_FONTS();
    const Setting& s = Setting::Get();
    for (const std::string font : {"with", "without"}) {
        SCOPED_TRACE(font);
        const std::string notSign = s.Mojicad(font, "\x81\xCA");
        const std::string because = s.Mojicad(font, "\x81\xE6");
        ASSERT_FALSE(notSign.empty());
        ASSERT_FALSE(because.empty());
        EXPECT_NE(notSign, because);
        EXPECT_EQ(s.Mojicad(font, "\xFA\x54"), notSign);
        EXPECT_EQ(s.Mojicad(font, "\xFA\x5B"), because);
        EXPECT_EQ(s.Mojixy(font, "\xFA\x54", "C"), s.Mojixy(font, "\x81\xCA", "C"));
        EXPECT_EQ(s.Mojicad(font, kA + "\xFA\x7F" + kA), s.Mojicad(font, kA + kEmptyCell + kA));
    }
}

}  // namespace
