// The built mojifont, run as a user runs it on installed fonts: where each
// glyph of a table of characters lands, that mojixy reads them back, and that
// the outlines are faithful to FreeType's own rendering of the same glyphs.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "font/codes.h"
#include "font/font_writer.h"
#include "font/glyph_source.h"
#include "font/jis_unicode.h"
#include "font/stroke_font.h"
#include "tests/outline_recorder.h"
#include "tests/test_support.h"
#include "tools/mojifont/tests/rendering.h"
#include "tools/mojifont/tests/source_fonts.h"
#include "tools/mojifont/tests/sfnt_edit.h"

namespace {

using mojifont_tests::FillNonzero;
using mojifont_tests::FreeTypeFace;
using mojifont_tests::Picture;
using mojifont_tests::ReadBack;
using mojifont_tests::ReadGlyph;

using testing_support::ListDir;
using testing_support::ReadFile;
using testing_support::RunOptions;
using testing_support::RunResult;
using testing_support::TempDir;
using testing_support::WriteFile;

bool Exists(const std::string& path) { return testing_support::PathExists(path); }

// BuiltFonts::Result tells the fonts apart by address, so tests must pass kGothic or kLatin
// themselves and not a copy.
struct SourceFont {
    const char* label;
    const char* path;
    const char* base;  // base name of the stroke font built from it
    const char* rows;  // the rows built, few to keep the tests quick
};

// Rows 47 and 48 lie on either side of the split between the two files of a stroke font: row 47 is
// the last of ".qs1" and row 48 the first of ".qs2".
const SourceFont kGothic{"IPA Gothic", GOTHIC_FONT_PATH, "gothic", "1,3,4,20,47-48"};
// A font without kanji, and with typographic metrics unlike a CJK font's.
const SourceFont kLatin{"DejaVu Sans", LATIN_FONT_PATH, "latin", "1-6,20"};

// Works out the chosen rows from the same text that mojifont gets, with a small parser of its own,
// so that the expectation does not depend on the code under test. It trusts the form of the list:
// for "47-48" it reads 47 and 48 and accepts a row between them, both included.
bool RowChosen(const SourceFont& font, int row) {
    std::stringstream list(font.rows);
    std::string item;
    while (std::getline(list, item, ',')) {
        const std::size_t dash = item.find('-');
        const int first = std::stoi(item.substr(0, dash));
        const int last = dash == std::string::npos ? first : std::stoi(item.substr(dash + 1));
        if (row >= first && row <= last) return true;
    }
    return false;
}

// Standard error is captured because the report, the warnings and the error lines are all checked
// through the result's errors.
RunResult RunMojifont(const std::vector<std::string>& args, const std::string& cwd = "") {
    RunOptions options;
    options.cwd = cwd;
    options.captureStderr = true;
    return testing_support::Run(MOJIFONT_PATH, args, options);
}

// The stroke fonts built once for all tests here.
class BuiltFonts {
public:
    // The fonts are built on the first call, by whichever test comes first, and kept until the
    // program ends. Later tests share them, so they must not write into the work directory.
    static BuiltFonts& Get() {
        static BuiltFonts fonts;
        return fonts;
    }
    std::string Base(const SourceFont& font) const { return dir_ / "work/" + font.base; }
    std::string WorkDir() const { return dir_ / "work"; }
    std::string ProgramDir() const { return dir_ / "prog"; }
    // The run that built the font; null when the source font is not installed.
    const RunResult* Result(const SourceFont& font) const {
        // Compares addresses: whatever is not kGothic itself gets the result for DejaVu Sans.
        return &font == &kGothic ? gothic_.get() : latin_.get();
    }

private:
    // The program has a directory apart from the fonts, because HoldsWhatTheFontHasInTheChosenRows
    // compares the listing of the work directory with the exact set of font files.
    BuiltFonts() {
        ::mkdir((dir_ / "work").c_str(), 0755);
        ::mkdir((dir_ / "prog").c_str(), 0755);
        // mojixy away from any configuration file beside the built one.
        WriteFile(dir_ / "prog/mojixy", ReadFile(MOJIXY_PATH));
        ::chmod((dir_ / "prog/mojixy").c_str(), 0755);
        gothic_ = Build(kGothic);
        latin_ = Build(kLatin);
    }
    // A run that fails is kept as the result and not reported here, so each test asserts the
    // status before it uses the font. The full list of missing characters is asked for because one
    // test compares it line by line.
    std::unique_ptr<RunResult> Build(const SourceFont& font) {
        if (!Exists(font.path)) return nullptr;
        return std::make_unique<RunResult>(RunMojifont({"--list-missing", "--rows", font.rows, font.path, Base(font)}));
    }

    TempDir dir_;
    std::unique_ptr<RunResult> gothic_;
    std::unique_ptr<RunResult> latin_;
};



// Reads four bytes as a little-endian number, starting from the highest: 01 02 00 00 gives 0x0201.
// An offset past the end of the file makes at() throw, which fails the test.
std::uint32_t EntryAt(const std::string& file, std::size_t offset) {
    std::uint32_t entry = 0;
    for (int i = 3; i >= 0; --i) entry = entry << 8 | static_cast<unsigned char>(file.at(offset + i));
    return entry;
}

// What a cell may hold. Glyph and NoContours both have an entry in the index, but the latter draws
// nothing, as a space does; Absent has the entry 0xFFFFFFFF.
enum class Expect { Glyph, NoContours, Absent };

struct Character {
    const char* name;
    const SourceFont* source;
    // Row and cell, each plus 0x20, in the high and the low byte: 0x3441 is row 0x14 = 20, cell
    // 0x21 = 33.
    std::uint16_t jis;
    char32_t codePoint;    // as the source font has it
    const char* shiftJis;  // the character as mojixy takes it
    bool secondFile;       // lands in the ".qs2" file
    // Equal to the row in the first file and to the row minus 47 in the second, so row 48 is index
    // row 1 there.
    int indexRow;          // the row of that file's glyph index (from 1)
    int cell;
    Expect expect;
};

// The index row and the cell are written out by hand rather than computed from the code, so that
// an error in the arithmetic cannot hide in both. For 0x4F53 they are 0x4F - 0x20 = 47 and 0x53 -
// 0x20 = 51, for 0x5021 row 48 and so index row 1 of the second file.
const Character kCharacters[] = {
    {"kanji", &kGothic, 0x3441, 0x6F22, "\x8A\xBF", false, 20, 33, Expect::Glyph},        // 漢
    {"hiragana", &kGothic, 0x2422, 0x3042, "\x82\xA0", false, 4, 2, Expect::Glyph},       // あ
    {"fullwidth_letter", &kGothic, 0x2341, 0xFF21, "\x82\x60", false, 3, 33, Expect::Glyph},  // Ａ
    {"wave_dash", &kGothic, 0x2141, 0x301C, "\x81\x60", false, 1, 33, Expect::Glyph},     // 〜
    {"ideographic_space", &kGothic, 0x2121, 0x3000, "\x81\x40", false, 1, 1, Expect::NoContours},
    {"row_48_kanji", &kGothic, 0x5021, 0x5F0C, "\x98\x9F", true, 1, 1, Expect::Glyph},    // 弌
    {"last_of_first_file", &kGothic, 0x4F53, 0x8155, "\x98\x72", false, 47, 51, Expect::Glyph},  // 腕
    {"kanji_lacking", &kLatin, 0x3441, 0x6F22, "\x8A\xBF", false, 20, 33, Expect::Absent},
    {"greek_capital", &kLatin, 0x2621, 0x0391, "\x83\x9F", false, 6, 1, Expect::Glyph},  // Α
};

// GoogleTest finds this overload by the argument's type and shows its text for the parameter
// instead of the raw bytes of the struct.
void PrintTo(const Character& c, std::ostream* os) { *os << c.name << " from " << c.source->label; }

// The suffix of each test's name. It has to be unique within the suite and made of letters, digits
// and underscores, which is why it joins name and base and leaves out the label with its space.
std::string NameOf(const ::testing::TestParamInfo<Character>& info) {
    return std::string(info.param.name) + "_" + info.param.source->base;
}

// Characters without ink are left out of the comparison of renderings, since two empty pictures
// have an overlap of 0 by the definition used there and would fail.
std::vector<Character> WithOutlines() {
    std::vector<Character> some;
    for (const Character& c : kCharacters) {
        if (c.expect == Expect::Glyph) some.push_back(c);
    }
    return some;
}

// Takes 0x20 off both bytes at once: 0x3441 becomes 0x1421. Each byte of a JIS code is at least
// 0x21, so the low byte does not borrow from the high one.
font::GlyphCode CodeOf(const Character& c) { return static_cast<font::GlyphCode>(c.jis - 0x2020); }

class EachCharacter : public ::testing::TestWithParam<Character> {};
class EachOutline : public ::testing::TestWithParam<Character> {};

// Looks at each cell twice, in the raw bytes of the index and through the reader, so that an error
// made alike by writer and reader still shows. REQUIRE_FONT has to come before Result is
// dereferenced, as that is null for a font that is not installed.
TEST_P(EachCharacter, LandsInItsFileAndCell) {
    const Character& c = GetParam();
    REQUIRE_FONT(*c.source);
    const BuiltFonts& fonts = BuiltFonts::Get();
    ASSERT_EQ(fonts.Result(*c.source)->status, 0) << fonts.Result(*c.source)->errors;
    const std::string base = fonts.Base(*c.source);
    const std::string file = ReadFile(base + (c.secondFile ? ".qs2" : ".qs1"));
    // The index starts after two bytes and has four bytes for each cell, 94 cells to a row. For
    // index row 20, cell 33 the offset is 2 + 4 * (19 * 94 + 32) = 7274.
    const std::uint32_t entry = EntryAt(file, 2 + 4 * ((c.indexRow - 1) * 94 + (c.cell - 1)));
    const ReadBack glyph = ReadGlyph(base, CodeOf(c));
    switch (c.expect) {
    case Expect::Absent:
        EXPECT_EQ(entry, 0xFFFFFFFFu);
        EXPECT_FALSE(glyph.present);
        break;
    case Expect::NoContours:
        EXPECT_NE(entry, 0xFFFFFFFFu);
        EXPECT_TRUE(glyph.present);
        EXPECT_TRUE(glyph.contours.empty());
        break;
    case Expect::Glyph:
        ASSERT_NE(entry, 0xFFFFFFFFu);
        // An index of 47 rows of 94 cells ends at 2 + 4 * 47 * 94 = 17674, and entries count from
        // there, so the glyph's data must begin inside the file.
        EXPECT_LT(17674u + entry, file.size());
        ASSERT_TRUE(glyph.present);
        EXPECT_FALSE(glyph.contours.empty());
        for (const font::Contour& contour : glyph.contours) {
            // The form that GridContour gives a contour: two points or more, no point repeated in
            // a row and no closing point. The size is asserted first because front and back are
            // read next.
            ASSERT_GE(contour.size(), 2u);
            EXPECT_NE(contour.back(), contour.front()) << "the closing point is stored";
            for (std::size_t i = 1; i < contour.size(); ++i) EXPECT_NE(contour[i], contour[i - 1]);
        }
        break;
    }
}

// mojixy's point lines of a glyph, back on the grid (width and height 10 mm).
std::vector<std::vector<font::GridPoint>> ParseDump(const std::string& out, bool& wellFormed) {
    // An empty line ends a contour, and a second one in a row adds nothing. Points at the end that
    // no empty line follows are not returned, which the caller notices by the number of contours.
    std::vector<std::vector<font::GridPoint>> contours;
    std::vector<font::GridPoint> current;
    wellFormed = true;
    std::size_t pos = 0;
    int emptyInRow = 0;
    while (pos < out.size()) {
        const std::size_t end = out.find("\r\n", pos);
        // Text after the last line end is not parsed; it just marks the dump as malformed.
        if (end == std::string::npos) {
            wellFormed = false;
            break;
        }
        const std::string line = out.substr(pos, end - pos);
        pos = end + 2;
        if (line.empty()) {
            if (++emptyInRow == 1 && !current.empty()) contours.push_back(current);
            current.clear();
            continue;
        }
        emptyInRow = 0;
        double x = 0;
        double y = 0;
        if (std::sscanf(line.c_str(), "%lf %lf", &x, &y) != 2) wellFormed = false;
        // Ten millimetres span 1023 grid steps, so one millimetre is 102.3 of them, and y is
        // turned over because the grid counts downward: 10 mm high is grid y 0, and 0 mm is 1023.
        const double gx = x * 102.3;
        const double gy = 1023 - y * 102.3;
        // A printed coordinate must fall on a grid point, which also checks that enough digits are
        // printed. For instance x = 5 would give 511.5 and be refused.
        if (std::fabs(gx - std::round(gx)) > 1e-6 || std::fabs(gy - std::round(gy)) > 1e-6) wellFormed = false;
        current.push_back({static_cast<int>(std::lround(gx)), static_cast<int>(std::lround(gy))});
    }
    return contours;
}

// Sends the character through the separate program and compares its printed points with the
// contours that the reader library finds in the same files.
TEST_P(EachCharacter, MojixyReadsItBack) {
    const Character& c = GetParam();
    REQUIRE_FONT(*c.source);
    const BuiltFonts& fonts = BuiltFonts::Get();
    ASSERT_EQ(fonts.Result(*c.source)->status, 0) << fonts.Result(*c.source)->errors;
    // The name is upper-cased by mojixy; the files have lower-case names.
    RunOptions options;
    // The font is named without a directory, so the program has to run where the files are.
    options.cwd = fonts.WorkDir();
    // The argument is Shift-JIS bytes, so the locale must not be one that takes words as UTF-8.
    options.env = {"LC_ALL=C"};
    options.captureStderr = true;
    const RunResult r = testing_support::Run(fonts.ProgramDir() + "/mojixy",
                                             {std::string("-FONT=") + c.source->base, c.shiftJis},
                                             options);
    ASSERT_EQ(r.status, 0) << r.errors;
    EXPECT_EQ(r.output.find("not found"), std::string::npos) << r.output;
    switch (c.expect) {
    case Expect::Absent:
        // A cell without a glyph prints nothing at all, while a glyph without contours still
        // prints one empty line; this difference is what separates the two cases.
        EXPECT_EQ(r.output, "");
        return;
    case Expect::NoContours:
        EXPECT_EQ(r.output, "\r\n");
        return;
    case Expect::Glyph:
        break;
    }
    bool wellFormed = false;
    const auto dumped = ParseDump(r.output, wellFormed);
    EXPECT_TRUE(wellFormed) << r.output.substr(0, 400);
    // Keeps the subtraction below from wrapping round on a shorter output.
    ASSERT_GE(r.output.size(), 4u);
    EXPECT_EQ(r.output.substr(r.output.size() - 4), "\r\n\r\n");
    const ReadBack glyph = ReadGlyph(fonts.Base(*c.source), CodeOf(c));
    // Asserted, not just expected, because the loop uses one index for both lists.
    ASSERT_EQ(dumped.size(), glyph.contours.size());
    for (std::size_t i = 0; i < dumped.size(); ++i) {
        // mojixy closes each contour by repeating its first point.
        font::Contour expected = glyph.contours[i];
        expected.push_back(expected.front());
        ASSERT_EQ(dumped[i].size(), expected.size()) << "contour " << i;
        for (std::size_t k = 0; k < expected.size(); ++k) {
            EXPECT_EQ(dumped[i][k], expected[k]) << "contour " << i << " point " << k;
        }
    }
}

// A monochrome picture in FreeType's pixel frame: pixel (col, row) covers x
// from col to col + 1 and y (upward, from the baseline) from row to row + 1.
struct Overlap {
    // Pixels set in both pictures divided by pixels set in either: 1 for equal pictures, 0 when
    // they share nothing or are both empty.
    double iou = 0;
    long ours = 0;
    long theirs = 0;
};

// The read-back glyph filled by the nonzero rule against FreeType's own
// monochrome rendering of the code point, unhinted, at ppem pixels per em,
// both on the same em box: the em box spans the em upward from the
// typographic descender, the cell's bottom edge. The read-back glyph is
// first moved left by shift font units (where it was placed that far right).
Overlap CompareWithFreeType(const SourceFont& source, char32_t codePoint, const font::GlyphOutline& glyph,
                            int ppem, double shift = 0) {
    // Draws both shapes into one picture with a bit for each and counts the bits. Any obstacle is
    // reported with ADD_FAILURE and an Overlap of zeros, since the fatal assertions of GoogleTest
    // cannot be used in a function that returns a value.
    FreeTypeFace ft(source.path);
    FT_Face face = ft.face();
    const auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    // The comparison holds only if the em box starts at the typographic descender. EmBoxBottom
    // chooses that when the typographic values span exactly the em, so other fonts are refused
    // here instead of being compared at a wrong height.
    if (os2 == nullptr || os2->sTypoAscender - os2->sTypoDescender != face->units_per_EM) {
        ADD_FAILURE() << source.label << ": typographic metrics do not span the em";
        return {};
    }
    // The top of the em box in pixels above the baseline: an ascender of 880 in an em of 1000 lies
    // at 450.56 for 512 pixels per em.
    const double emTop = static_cast<double>(os2->sTypoAscender) * ppem / face->units_per_EM;
    const double perGrid = ppem / 1023.0;
    const double shiftPixels = shift * ppem / face->units_per_EM;
    std::vector<std::vector<std::pair<double, double>>> polygons;
    for (const font::Contour& contour : glyph) {
        polygons.emplace_back();
        for (const font::GridPoint& p : contour) {
            // Grid y 0 is the top of the em box and grid y 1023 lies ppem pixels lower, so y is
            // subtracted from the top.
            polygons.back().push_back({p.x * perGrid - shiftPixels, emTop - p.y * perGrid});
        }
    }

    // Hinting would move the outline towards the pixel grid and away from the stored shape, so it
    // is switched off.
    if (FT_Set_Pixel_Sizes(face, static_cast<FT_UInt>(ppem), static_cast<FT_UInt>(ppem)) != 0 ||
        FT_Load_Char(face, codePoint, FT_LOAD_NO_HINTING | FT_LOAD_TARGET_MONO) != 0 ||
        FT_Render_Glyph(face->glyph, FT_RENDER_MODE_MONO) != 0) {
        ADD_FAILURE() << "FreeType cannot render U+" << std::hex << static_cast<unsigned>(codePoint);
        return {};
    }
    const FT_GlyphSlot slot = face->glyph;
    const FT_Bitmap& bitmap = slot->bitmap;
    EXPECT_EQ(bitmap.pixel_mode, FT_PIXEL_MODE_MONO);
    const int rows = static_cast<int>(bitmap.rows);
    const int cols = static_cast<int>(bitmap.width);
    // The picture covers the em box and FreeType's bitmap, whichever reaches further on each side,
    // plus a margin of two pixels. This keeps the bitmap's pixels inside the picture even where a
    // glyph overhangs its em box.
    const int left = std::min(0, slot->bitmap_left) - 2;
    const int right = std::max(ppem, slot->bitmap_left + cols) + 2;
    const int bottom = std::min(static_cast<int>(std::floor(emTop)) - ppem, slot->bitmap_top - rows) - 2;
    const int top = std::max(static_cast<int>(std::ceil(emTop)), slot->bitmap_top) + 2;
    Picture picture(left, bottom, right - left, top - bottom);
    // Our shape is marked with bit 1 and FreeType's with bit 2, so a pixel of value 3 belongs to
    // both.
    FillNonzero(polygons, picture, 1);
    for (int r = 0; r < rows; ++r) {
        // Rows are pitch bytes apart, which may be more than the width needs because of padding.
        const unsigned char* line = bitmap.buffer + r * bitmap.pitch;
        for (int col = 0; col < cols; ++col) {
            // The leftmost pixel is the highest bit of a byte: column 10 is bit 0x20 of byte 1.
            // bitmap_top is the upper edge of the first row, so that row covers the pixels from
            // bitmap_top - 1 upward, and later rows lie below it.
            if (line[col / 8] & (0x80 >> (col % 8))) picture.At(slot->bitmap_left + col, slot->bitmap_top - 1 - r) |= 2;
        }
    }
    Overlap o;
    long both = 0;
    long either = 0;
    for (unsigned char p : picture.pixels) {
        both += p == 3;
        either += p != 0;
        o.ours += (p & 1) != 0;
        o.theirs += (p & 2) != 0;
    }
    o.iou = either > 0 ? static_cast<double>(both) / either : 0;
    return o;
}

// Two sizes are tried because the share of pixels on the outline's edge, where rounding to the
// grid and flattening make a difference, shrinks as the picture grows.
TEST_P(EachOutline, IsFaithfulToFreeTypesRendering) {
    const Character& c = GetParam();
    REQUIRE_FONT(*c.source);
    const BuiltFonts& fonts = BuiltFonts::Get();
    ASSERT_EQ(fonts.Result(*c.source)->status, 0) << fonts.Result(*c.source)->errors;
    const ReadBack glyph = ReadGlyph(fonts.Base(*c.source), CodeOf(c));
    ASSERT_TRUE(glyph.present);
    for (int ppem : {256, 512}) {
        const Overlap o = CompareWithFreeType(*c.source, c.codePoint, glyph.contours, ppem);
        // Both pictures have a sizeable glyph in them.
        EXPECT_GT(o.theirs, ppem * ppem / 100);
        // At 256 pixels per em at least 656 pixels must be set in each picture, so that a nearly
        // empty pair cannot pass as a good match.
        EXPECT_GT(o.ours, ppem * ppem / 100);
        EXPECT_GE(o.iou, 0.97) << c.name << " at " << ppem << " pixels per em";
        std::printf("  IoU %-18s U+%04X %s, %d px/em: %.4f (%ld pixels ours, %ld FreeType's)\n", c.name,
                    static_cast<unsigned>(c.codePoint), c.source->label, ppem, o.iou, o.ours, o.theirs);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, EachCharacter, ::testing::ValuesIn(kCharacters), NameOf);
INSTANTIATE_TEST_SUITE_P(Table, EachOutline, ::testing::ValuesIn(WithOutlines()), NameOf);

// Encodes code points up to U+FFFF, which is enough for JIS X 0208. U+6F22 gives E6 BC A2: 0xE0 |
// 6, 0x80 | 0x3C and 0x80 | 0x22.
std::string Utf8(char32_t cp) {
    std::string out;
    if (cp < 0x80) return std::string(1, static_cast<char>(cp));
    if (cp < 0x800) {
        out += static_cast<char>(0xC0 | cp >> 6);
    } else {
        out += static_cast<char>(0xE0 | cp >> 12);
        out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
    }
    out += static_cast<char>(0x80 | (cp & 0x3F));
    return out;
}

// The narrow character of a full-width form, whose glyph a font without the
// full-width form lends to its cell; 0 for other code points.
char32_t NarrowOf(char32_t cp) {
    // The block runs parallel to ASCII from the exclamation mark on: U+FF21 minus 0xFF01 plus 0x21
    // is 0x41, the letter A. A result of 0 is treated by the caller as a character the font lacks.
    if (cp >= 0xFF01 && cp <= 0xFF5E) return cp - 0xFF01 + '!';
    if (cp == 0xFFE3) return 0xAF;  // macron
    if (cp == 0xFFE5) return 0xA5;  // yen sign
    return 0;
}

// Every JIS X 0208 character of the built rows is present exactly when the
// font has it in either spelling, or is a full-width form whose narrow
// character the font has; all other rows stay absent; the report lists each
// character lacking and tells the counts and the sizes; no temporary file is
// left.
TEST(BuiltFont, HoldsWhatTheFontHasInTheChosenRows) {
    const BuiltFonts& fonts = BuiltFonts::Get();
    int checkedFonts = 0;
    for (const SourceFont* source : {&kGothic, &kLatin}) {
        // The fonts are checked one by one in place of REQUIRE_FONT, so that one missing font does
        // not keep the other from being tested.
        if (!Exists(source->path)) {
            if (mojifont_tests::InCi()) ADD_FAILURE() << source->label << " is not installed at " << source->path
                                      << "; with CI=true the tests built on it must run";
            continue;
        }
        ++checkedFonts;
        const RunResult& run = *fonts.Result(*source);
        ASSERT_EQ(run.status, 0) << run.errors;
        FreeTypeFace ft(source->path);
        // 0 stands for "no such character" in the results of NarrowOf and in the alternate
        // spelling, and must not be looked up in the font.
        const auto fontHas = [&ft](char32_t cp) { return cp != 0 && FT_Get_Char_Index(ft.face(), cp) != 0; };
        const std::string base = fonts.Base(*source);
        const std::string files[2] = {ReadFile(base + ".qs1"), ReadFile(base + ".qs2")};
        int present = 0;
        int lacking = 0;
        int narrow = 0;
        std::string missing;
        for (int row = 1; row <= 94; ++row) {
            for (int cell = 1; cell <= 94; ++cell) {
                const auto jis = static_cast<std::uint16_t>((row + 0x20) << 8 | (cell + 0x20));
                const char32_t cp = font::UnicodeOfJis(jis);
                // Cells to which JIS X 0208 assigns no character are passed over, neither expected
                // nor counted.
                if (cp == 0) continue;
                const bool second = row >= 48;
                const int indexRow = second ? row - 47 : row;
                const std::uint32_t entry = EntryAt(files[second], 2 + 4 * ((indexRow - 1) * 94 + cell - 1));
                const char32_t alternate = font::AlternateUnicodeOfJis(jis);
                const bool has = fontHas(cp) || fontHas(alternate);
                // A narrow glyph counts only where both full-width spellings are lacking, so a
                // character is tallied once, in the same way as the report does it.
                const bool fromNarrow = !has && (fontHas(NarrowOf(cp)) || fontHas(NarrowOf(alternate)));
                const bool expected = RowChosen(*source, row) && (has || fromNarrow);
                EXPECT_EQ(entry != 0xFFFFFFFFu, expected)
                    << source->label << " JIS " << std::hex << jis << " U+" << static_cast<unsigned>(cp);
                // Comes after the check of the entry: cells of rows not chosen must be absent, but
                // they belong in neither count and not in the list of missing characters.
                if (!RowChosen(*source, row)) continue;
                if (has || fromNarrow) {
                    ++present;
                    narrow += fromNarrow;
                    continue;
                }
                ++lacking;
                char line[80];
                // The expected lines are collected in order of row and cell, so the comparison
                // below also fixes the order of the report. The fixed part with its three codes of
                // four digits takes 58 characters and fits the buffer.
                std::snprintf(line, sizeof line, "mojifont: not in the font: JIS %04X Shift-JIS %04X U+%04X ",
                              static_cast<unsigned>(jis), static_cast<unsigned>(font::ShiftJisOfJis(jis)),
                              static_cast<unsigned>(cp));
                missing += line + Utf8(cp) + "\n";
            }
        }
        EXPECT_GT(present, 0);
        // The characters lacking, one line each, then the counts and sizes.
        ASSERT_EQ(run.errors.substr(0, missing.size()), missing) << source->label;
        // Kept in a named string because the match results point into it.
        const std::string summary = run.errors.substr(missing.size());
        const std::regex report(
            "mojifont: [^\n]*: (\\d+) characters written(?: \\((\\d+) full-width forms from narrow glyphs\\))?, "
            "(\\d+) not in the font\n"
            "mojifont: [^\n]*\\.qs1: (\\d+) bytes\n"
            "mojifont: [^\n]*\\.qs2: (\\d+) bytes\n");
        std::smatch m;
        // The pattern has to match the whole rest of the output, so an unexpected extra line fails
        // here. The count of narrow glyphs is optional in it, and a group that did not match is
        // read as 0 below.
        ASSERT_TRUE(std::regex_match(summary, m, report)) << summary;
        EXPECT_EQ(std::stoi(m[1]), present) << source->label;
        EXPECT_EQ(m[2].matched ? std::stoi(m[2]) : 0, narrow) << source->label;
        EXPECT_EQ(std::stoi(m[3]), lacking) << source->label;
        EXPECT_EQ(std::stoul(m[4]), files[0].size());
        EXPECT_EQ(std::stoul(m[5]), files[1].size());
        std::printf("  %s rows %s: %d written (%d from narrow glyphs), %d lacking, %zu + %zu bytes\n", source->label,
                    source->rows, present, narrow, lacking, files[0].size(), files[1].size());
    }
    if (checkedFonts == 0 && mojifont_tests::InCi()) return;  // failed above
    if (checkedFonts == 0) GTEST_SKIP() << "neither " << kGothic.path << " nor " << kLatin.path << " is installed";
    // The listing is compared as a whole, so a temporary file left by either run would show up as
    // a surplus name.
    std::vector<std::string> expectedFiles;
    for (const SourceFont* source : {&kGothic, &kLatin}) {
        if (!Exists(source->path)) continue;
        expectedFiles.push_back(std::string(source->base) + ".qs1");
        expectedFiles.push_back(std::string(source->base) + ".qs2");
    }
    std::sort(expectedFiles.begin(), expectedFiles.end());
    EXPECT_EQ(ListDir(fonts.WorkDir()), expectedFiles);
}

// Without --list-missing the report names the first 20 characters lacking
// and counts the others (a Latin font lacks every kanji of row 20), the same
// first lines as the full list.
TEST(BuiltFont, ReportListsTheFirstMissingCharacters) {
    // Builds the same row with and without the full list, so that the shortened report can be held
    // against the complete one.
    REQUIRE_FONT(kLatin);
    TempDir dir;
    const RunResult all = RunMojifont({"--list-missing", "--rows", "20", kLatin.path, dir / "all"});
    const RunResult some = RunMojifont({"--rows", "20", kLatin.path, dir / "some"});
    ASSERT_EQ(all.status, 0) << all.errors;
    ASSERT_EQ(some.status, 0) << some.errors;
    const auto lines = [](const std::string& text) {
        std::vector<std::string> out;
        std::stringstream in(text);
        for (std::string line; std::getline(in, line);) out.push_back(line);
        return out;
    };
    const std::vector<std::string> full = lines(all.errors);
    const std::vector<std::string> cut = lines(some.errors);
    // 94 missing characters, one line of counts and two lines of file sizes make 97.
    ASSERT_EQ(full.size(), 94u + 3u) << all.errors;  // every cell of row 20, then the counts and sizes
    ASSERT_EQ(cut.size(), 20u + 1u + 3u) << some.errors;
    EXPECT_TRUE(std::equal(cut.begin(), cut.begin() + 20, full.begin()));
    // 94 missing less the 20 listed leaves 74.
    EXPECT_EQ(cut[20], "mojifont: 74 more characters not in the font (--list-missing lists them all)");
    // The search starts at 10, just past the leading "mojifont: ", and so finds the colon after
    // the font's name; the counts from there on must agree.
    EXPECT_EQ(cut[21].substr(cut[21].find(':', 10)), full[94].substr(full[94].find(':', 10)));
    EXPECT_EQ(ReadFile(dir / "all.qs1"), ReadFile(dir / "some.qs1"));
}

// A looser tolerance accepts longer chords and stores fewer points. The index takes the same room
// in each file, so a smaller file means less outline data. The comparisons are strict: equal sizes
// would mean that the option has no effect.
TEST(BuiltFont, CoarserToleranceFewerPoints) {
    REQUIRE_FONT(kGothic);
    TempDir dir;
    std::vector<std::size_t> sizes;
    for (const char* tolerance : {"0.1", "0.5", "4"}) {
        const std::string base = dir / (std::string("t") + tolerance);
        const RunResult r = RunMojifont({"--tolerance", tolerance, "--rows", "20", kGothic.path, base});
        ASSERT_EQ(r.status, 0) << r.errors;
        sizes.push_back(ReadFile(base + ".qs1").size());
    }
    EXPECT_GT(sizes[0], sizes[1]);
    EXPECT_GT(sizes[1], sizes[2]);
}

// A failed run: a non-zero status, one line on standard error, and the
// output directory as it was.
TEST(Failures, LeaveNothingBehind) {
    REQUIRE_FONT(kGothic);
    TempDir dir;
    WriteFile(dir / "notafont.ttf", "This is a text file, not a font.\n");
    WriteFile(dir / "empty.ttf", "");
    // IPA Gothic cut short twice, and with every glyph damaged.
    const std::string gothic = ReadFile(kGothic.path);
    // A font file begins with a header of 12 bytes and 16 bytes for each table, so 100 bytes end
    // in the middle of the sixth directory entry.
    WriteFile(dir / "cut-early.ttf", gothic.substr(0, 100));
    WriteFile(dir / "cut-half.ttf", gothic.substr(0, gothic.size() / 2));
    std::string broken = gothic;
    // The number of glyphs is the two-byte field at offset 4 of the maxp table, after the version.
    // Damaging each of them gives a font that opens but from which no glyph can be loaded.
    const std::uint32_t glyphs = sfnt_edit::Get(gothic, sfnt_edit::Find(gothic, "maxp").offset + 4, 2);
    for (std::uint32_t g = 0; g < glyphs; ++g) sfnt_edit::DamageGlyph(broken, g);
    WriteFile(dir / "broken.ttf", broken);
    ::mkdir((dir / "out").c_str(), 0755);
    ::mkdir((dir / "out/dir.qs2").c_str(), 0755);
    // An earlier font of the same name stays as it was.
    WriteFile(dir / "out/old.qs1", "old one");
    WriteFile(dir / "out/old.qs2", "old two");
    // Each case aims at an output that exists already or cannot be written. For the base name
    // "dir" the second file is blocked by the directory made above while the first could be
    // created, so the listing also shows that no half of a pair stays behind.
    struct Case {
        const char* what;
        std::vector<std::string> args;
        const char* mentions;  // in the error line
    } cases[] = {
        {"missing font file", {dir / "nofont.ttf", dir / "out/old"}, "nofont.ttf: no such file"},
        {"not a font", {dir / "notafont.ttf", dir / "out/old"}, "notafont.ttf is not a font"},
        {"empty file", {dir / "empty.ttf", dir / "out/old"}, "empty.ttf is not a font"},
        {"font cut in its table directory", {dir / "cut-early.ttf", dir / "out/old"},
         "cut-early.ttf is damaged or truncated: unknown file format (the file ends within its table directory)"},
        {"font cut in its tables", {dir / "cut-half.ttf", dir / "out/old"},
         "cut-half.ttf is damaged or truncated: unknown file format (its '"},
        {"no glyph loads", {"--rows", "3", dir / "broken.ttf", dir / "out/old"},
         "broken.ttf is damaged or truncated: no glyph of it could be read (cannot load the glyph of U+FF10: "},
        {"variation of a font without", {"--variation", "wght=700", kGothic.path, dir / "out/old"},
         "is no variable font (it has no variation axes)"},
        {"directory as the font", {dir / "out", dir / "out/old"}, "out: is a directory"},
        {"face index past the faces", {"--face", "1", kGothic.path, dir / "out/old"}, "no face 1"},
        {"output directory missing", {kGothic.path, dir / "out/missing/new"}, "missing/new.qs1: No such file"},
        {"output name taken by a directory", {kGothic.path, dir / "out/dir"}, "dir.qs2: Is a directory"},
    };
    std::vector<Case> all(std::begin(cases), std::end(cases));
    if (::geteuid() != 0) {  // permissions do not stop the superuser
        ::mkdir((dir / "out/readonly").c_str(), 0555);
        // Appended at run time because the superuser can write to a directory of mode 0555, and
        // the expected failure would not happen.
        all.push_back({"read-only output directory", {kGothic.path, dir / "out/readonly/new"},
                       "readonly/new.qs1: Permission denied"});
    }
    for (const Case& c : all) {
        const RunResult r = RunMojifont(c.args, dir.path());
        EXPECT_NE(r.status, 0) << c.what;
        // rfind with position 0 tests whether the text starts with the prefix.
        EXPECT_EQ(r.errors.rfind("mojifont: ", 0), 0u) << c.what << ": " << r.errors;
        EXPECT_EQ(std::count(r.errors.begin(), r.errors.end(), '\n'), 1) << c.what << ": " << r.errors;
        EXPECT_EQ(r.errors.back(), '\n') << c.what;
        EXPECT_NE(r.errors.find(c.mentions), std::string::npos) << c.what << ": " << r.errors;
        EXPECT_EQ(r.output, "") << c.what;
        // The read-only directory exists only for ordinary users, so it is taken out of the
        // listing to have one expectation for both.
        std::vector<std::string> left = ListDir(dir / "out");
        left.erase(std::remove(left.begin(), left.end(), "readonly"), left.end());
        EXPECT_EQ(left, (std::vector<std::string>{"dir.qs2", "old.qs1", "old.qs2"})) << c.what;
        EXPECT_EQ(ListDir(dir / "out/dir.qs2"), std::vector<std::string>{}) << c.what;
        EXPECT_EQ(ReadFile(dir / "out/old.qs1"), "old one") << c.what;
        EXPECT_EQ(ReadFile(dir / "out/old.qs2"), "old two") << c.what;
    }
    // The same output name works once the input is right, and replaces the
    // earlier font.
    const RunResult ok = RunMojifont({"--rows", "3", kGothic.path, dir / "out/old"});
    EXPECT_EQ(ok.status, 0) << ok.errors;
    // Row 3, cell 33, the full-width letter A: proof that the new font was written and not just
    // that the run ended well.
    EXPECT_TRUE(ReadGlyph(dir / "out/old", 0x0321).present);
    std::vector<std::string> left = ListDir(dir / "out");
    left.erase(std::remove(left.begin(), left.end(), "readonly"), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"dir.qs2", "old.qs1", "old.qs2"}));
}

// The earlier font has the same base name as the new one, so the test covers both promises of an
// interrupted run: what it began is removed, and what was there is untouched.
TEST(Failures, InterruptsLeaveNoTemporaryFile) {
    // Ctrl-C and SIGTERM while the whole of IPA Gothic is converted: the
    // temporary pair goes, the earlier font stays as it was.
    REQUIRE_FONT(kGothic);
    for (int signal : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(signal);
        TempDir dir;
        WriteFile(dir / "old.qs1", "old one");
        WriteFile(dir / "old.qs2", "old two");
        RunOptions options;
        options.cwd = dir.path();
        options.interruptSignal = signal;
        // The directory starts with the two old files, so a third entry means that temporary
        // output exists. Sending the signal at that moment tests the clean-up; a signal sent
        // earlier could arrive before there is anything to remove.
        options.interruptWhen = [&] { return ListDir(dir.path()).size() > 2; };
        const RunResult r = testing_support::Run(MOJIFONT_PATH, {kGothic.path, dir / "old"}, options);
        // Expected are 255 for SIGINT and 128 + 15 = 143 for SIGTERM.
        EXPECT_EQ(r.status, signal == SIGINT ? 255 : 128 + signal);
        EXPECT_EQ(ListDir(dir.path()), (std::vector<std::string>{"old.qs1", "old.qs2"}));
        EXPECT_EQ(ReadFile(dir / "old.qs1"), "old one");
    }
}

// No font.ttf exists in the directory, yet the status has to be 2, the one for a mistake on the
// command line, and not the 1 of a font that cannot be opened. So the arguments must be judged
// before any file is touched.
TEST(CommandLine, MistakesAreOneLineAndWriteNothing) {
    TempDir dir;
    const std::vector<std::vector<std::string>> mistakes = {
        {},
        {"font.ttf"},
        {"font.ttf", "out", "extra"},
        {"--frobnicate", "font.ttf", "out"},
        {"--face", "x", "font.ttf", "out"},
        {"--face", "-1", "font.ttf", "out"},
        {"--tolerance", "0", "font.ttf", "out"},
        {"--tolerance", "abc", "font.ttf", "out"},
        {"--tolerance=", "font.ttf", "out"},
        {"--rows", "0-5", "font.ttf", "out"},
        {"--rows", "5-3", "font.ttf", "out"},
        {"--rows", "95", "font.ttf", "out"},
        {"--rows", "1,,2", "font.ttf", "out"},
        {"font.ttf", "out", "--rows"},
        {"--variation", "wght", "font.ttf", "out"},
        {"--variation", "=700", "font.ttf", "out"},
        {"--variation", "wght=", "font.ttf", "out"},
        {"--variation", "wght=7x", "font.ttf", "out"},
        {"--variation", "weight=700", "font.ttf", "out"},
        {"--variation", "wght=700,", "font.ttf", "out"},
        {"--variation", "wght=700,wght=400", "font.ttf", "out"},
        {"--list-faces"},
        {"--list-faces", "font.ttf", "out"},
    };
    for (const auto& args : mistakes) {
        std::string shown;
        for (const auto& a : args) shown += " " + a;
        const RunResult r = RunMojifont(args, dir.path());
        EXPECT_EQ(r.status, 2) << shown;
        EXPECT_EQ(r.errors.rfind("mojifont: ", 0), 0u) << shown << ": " << r.errors;
        EXPECT_EQ(std::count(r.errors.begin(), r.errors.end(), '\n'), 1) << shown << ": " << r.errors;
        EXPECT_EQ(r.output, "") << shown;
    }
    // Checked once after the whole loop, as no run may have left anything.
    EXPECT_EQ(ListDir(dir.path()), std::vector<std::string>{});
    // Help that was asked for is a success: status 0, the text on standard output and nothing on
    // standard error.
    const RunResult help = RunMojifont({"--help"}, dir.path());
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.output.rfind("usage: mojifont [options] FONTFILE BASENAME\n", 0), 0u) << help.output;
    for (const char* option : {"--face", "--tolerance", "--rows", "--list-faces", "--variation", "--quiet"}) {
        EXPECT_NE(help.output.find(option), std::string::npos) << option;
    }
    EXPECT_EQ(help.errors, "");
}

// A font without the full-width forms lends its narrow glyphs to their
// cells, each placed with its advance width centred in the em, so that every
// single-byte character from 0x21 to 0x7E draws.
TEST(FullWidthForms, ComeFromNarrowGlyphsCentredInTheEm) {
    // Checks first that each cell is filled, then, for a few characters, that the glyph sits where
    // it should.
    REQUIRE_FONT(kLatin);
    const BuiltFonts& fonts = BuiltFonts::Get();
    ASSERT_EQ(fonts.Result(kLatin)->status, 0) << fonts.Result(kLatin)->errors;
    const std::string base = fonts.Base(kLatin);
    for (int b = 0x21; b <= 0x7E; ++b) {
        EXPECT_TRUE(ReadGlyph(base, font::GlyphCodeOfByte(static_cast<unsigned char>(b))).present)
            << "byte " << std::hex << b;
    }
    FreeTypeFace ft(kLatin.path);
    // In a font with full-width letters of its own the cells would not come from the narrow
    // glyphs, and the comparison below would test nothing.
    ASSERT_EQ(FT_Get_Char_Index(ft.face(), 0xFF21), 0u) << "the font has full-width forms";
    // Narrow and wide glyphs, and ones whose outline sits off the middle of
    // their advance (where centring the outline would place them elsewhere).
    for (char32_t narrow : {U'A', U'L', U'(', U'i', U'0', U'@', U'_'}) {
        // Unscaled loading gives the advance in font units, the unit that the shift is passed on
        // in.
        ASSERT_EQ(FT_Load_Char(ft.face(), narrow, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING), 0);
        // Half of what the advance leaves free in the em: with an em of 2048 and an advance of
        // 1400 the glyph moves right by 324 units. A wider advance than the em gives a negative
        // shift.
        const double shift = (ft.face()->units_per_EM - ft.face()->glyph->metrics.horiAdvance) / 2.0;
        // For the letter A this is U+FF21, JIS 0x2341, and so glyph code 0x0321 once 0x2020 is
        // taken off.
        const std::uint16_t jis = font::JisOfUnicode(narrow - U'!' + 0xFF01);
        const ReadBack glyph = ReadGlyph(base, static_cast<font::GlyphCode>(jis - 0x2020));
        ASSERT_TRUE(glyph.present) << static_cast<char>(narrow);
        // The stored glyph is moved back by the shift and compared with FreeType's rendering of
        // the narrow character at its usual place, so an error in the centring lowers the overlap.
        const Overlap o = CompareWithFreeType(kLatin, narrow, glyph.contours, 512, shift);
        // 655 pixels, a lower bar than for the other outlines, since characters such as the small
        // i and the underscore have little ink.
        EXPECT_GT(o.theirs, 512 * 512 / 400) << static_cast<char>(narrow);
        EXPECT_GE(o.iou, 0.97) << static_cast<char>(narrow) << " moved right by " << shift << " font units";
        std::printf("  IoU '%c' in the full-width cell, moved back %.1f units: %.4f\n", static_cast<char>(narrow),
                    shift, o.iou);
    }
}

// The faces of a collection, listed and built one by one.
TEST(Faces, ListedAndBuiltOneByOne) {
    REQUIRE_FONT(kLatin);
    REQUIRE_FONT(kGothic);
    TempDir dir;
    const SourceFont* members[] = {&kLatin, &kGothic};
    // The order in the collection sets the face indexes: 0 is DejaVu Sans, 1 is IPA Gothic, as in
    // members.
    WriteFile(dir / "pair.ttc", sfnt_edit::Collection({ReadFile(kLatin.path), ReadFile(kGothic.path)}));
    std::string names[2];  // family and style
    for (int i = 0; i < 2; ++i) {
        FreeTypeFace ft(members[i]->path);
        names[i] = std::string(ft.face()->family_name) + "\t" + ft.face()->style_name + "\n";
    }
    const std::string expected = "0\t" + names[0] + "1\t" + names[1];
    const RunResult list = RunMojifont({"--list-faces", dir / "pair.ttc"});
    EXPECT_EQ(list.status, 0) << list.errors;
    EXPECT_EQ(list.output, expected);
    EXPECT_EQ(list.errors, "");
    // A font that is no collection has its one face.
    const RunResult one = RunMojifont({"--list-faces", kGothic.path});
    EXPECT_EQ(one.status, 0) << one.errors;
    EXPECT_EQ(one.output, "0\t" + names[1]);
    // Face N of the collection builds as its own font file does.
    for (int i = 0; i < 2; ++i) {
        const RunResult fromPair =
            RunMojifont({"--face", std::to_string(i), "--rows", "3,20", dir / "pair.ttc", dir / "face"});
        const RunResult alone = RunMojifont({"--rows", "3,20", members[i]->path, dir / "alone"});
        ASSERT_EQ(fromPair.status, 0) << fromPair.errors;
        ASSERT_EQ(alone.status, 0) << alone.errors;
        // Compared inside EXPECT_TRUE so that a mismatch does not print two binary files.
        EXPECT_TRUE(ReadFile(dir / "face.qs1") == ReadFile(dir / "alone.qs1")) << members[i]->label;
        EXPECT_TRUE(ReadFile(dir / "face.qs2") == ReadFile(dir / "alone.qs2")) << members[i]->label;
    }
    // The index is well formed and fails only against this collection, hence status 1 and not the
    // 2 of a mistake on the command line.
    const RunResult past = RunMojifont({"--face", "2", dir / "pair.ttc", dir / "past"});
    EXPECT_EQ(past.status, 1);
    EXPECT_NE(past.errors.find("has 2 faces (face index 0 to 1); there is no face 2"), std::string::npos)
        << past.errors;
    const RunResult notFont = RunMojifont({"--list-faces", kLatin.path + std::string(".missing")});
    EXPECT_EQ(notFont.status, 1);
    EXPECT_EQ(notFont.output, "");
    EXPECT_NE(notFont.errors.find("no such file"), std::string::npos) << notFont.errors;
}

// A variable font made from DejaVu Sans: one axis, wght 100 to 900 (default
// 400), that moves the glyph of "I" right by 200 font units at 900.
TEST(Variations, AxisValuesReachTheOutlines) {
    // Adds variation tables to an ordinary font, so the effect of an axis value is known exactly:
    // one glyph moves sideways by a known distance and the rest stay put.
    REQUIRE_FONT(kLatin);
    TempDir dir;
    const std::string latin = ReadFile(kLatin.path);
    {
        FreeTypeFace ft(kLatin.path);
        const FT_UInt glyph = FT_Get_Char_Index(ft.face(), 'I');
        // Without recursion a composite glyph is reported as such instead of as an outline. The
        // next assertion relies on this, because the variation data is made for the glyph's own
        // points, whose number is read here.
        ASSERT_EQ(FT_Load_Glyph(ft.face(), glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_RECURSE), 0);
        ASSERT_EQ(ft.face()->glyph->format, FT_GLYPH_FORMAT_OUTLINE) << "a simple glyph is wanted";
        const auto points = static_cast<std::uint32_t>(ft.face()->glyph->outline.n_points);
        const auto glyphs = static_cast<std::uint32_t>(ft.face()->num_glyphs);
        WriteFile(dir / "var.ttf",
                  sfnt_edit::WithTables(latin, {{"fvar", sfnt_edit::FvarTable("wght", 100, 400, 900)},
                                                {"gvar", sfnt_edit::GvarTable(glyphs, glyph, points, 200)}}));
    }
    // Ｉ takes the glyph of I; Ａ stays as it is.
    const font::GlyphCode movedCode = 0x0329;
    const font::GlyphCode keptCode = 0x0321;
    const RunResult plain = RunMojifont({"--rows", "3", kLatin.path, dir / "plain"});
    const RunResult byDefault = RunMojifont({"--rows", "3", dir / "var.ttf", dir / "default"});
    ASSERT_EQ(plain.status, 0) << plain.errors;
    ASSERT_EQ(byDefault.status, 0) << byDefault.errors;
    // With no axis value given the variable font must yield the same bytes as the font it was made
    // from.
    EXPECT_TRUE(ReadFile(dir / "plain.qs1") == ReadFile(dir / "default.qs1"));
    const ReadBack moved0 = ReadGlyph(dir / "plain", movedCode);
    const ReadBack kept0 = ReadGlyph(dir / "plain", keptCode);
    ASSERT_TRUE(moved0.present && kept0.present);
    const double gridPerUnit = 1023.0 / FreeTypeFace(kLatin.path).face()->units_per_EM;
    // The shift grows in a straight line from the default 400 to the maximum 900, so 650, halfway,
    // moves the glyph by 100 units. Below the default the glyph has no variation, so 100 leaves it
    // where it was.
    struct {
        const char* variation;
        double shiftUnits;
    } cases[] = {{"wght=400", 0}, {"wght=900", 200}, {"wght=650", 100}, {"wght=100", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.variation);
        const RunResult r = RunMojifont({"--variation", c.variation, "--rows", "3", dir / "var.ttf", dir / "v"});
        ASSERT_EQ(r.status, 0) << r.errors;
        EXPECT_NE(r.errors.find(std::string("DejaVu Sans Book (") + c.variation + "): "), std::string::npos)
            << r.errors;
        const ReadBack moved = ReadGlyph(dir / "v", movedCode);
        ASSERT_EQ(moved.contours.size(), moved0.contours.size());
        for (std::size_t i = 0; i < moved.contours.size(); ++i) {
            // Moving a glyph sideways does not alter its shape, so contours and points must pair
            // up one to one.
            ASSERT_EQ(moved.contours[i].size(), moved0.contours[i].size());
            for (std::size_t k = 0; k < moved.contours[i].size(); ++k) {
                // Both coordinates were rounded to the grid, each by up to half a step, so their
                // difference may be off by one step. With an em of 2048 units, 200 units are about
                // 99.9 steps. The y values are untouched by the move and must be equal.
                EXPECT_NEAR(moved.contours[i][k].x - moved0.contours[i][k].x, c.shiftUnits * gridPerUnit, 1.0);
                EXPECT_EQ(moved.contours[i][k].y, moved0.contours[i][k].y);
            }
        }
        EXPECT_EQ(ReadGlyph(dir / "v", keptCode).contours, kept0.contours);
    }
    // These values are well formed, so the command line accepts them; they fail against the axes
    // of the font, with status 1 and nothing written.
    struct {
        std::vector<std::string> args;
        const char* says;
    } refused[] = {
        {{"--variation", "wdth=100", dir / "var.ttf", dir / "x"},
         "var.ttf has no variation axis 'wdth'; its axes: wght 100 to 900 (default 400)"},
        {{"--variation", "wght=1000", dir / "var.ttf", dir / "x"},
         "var.ttf: the axis wght runs from 100 to 900, not 1000"},
        {{"--variation", "wght=700", kLatin.path, dir / "x"}, "is no variable font (it has no variation axes)"},
    };
    for (const auto& c : refused) {
        const RunResult r = RunMojifont(c.args);
        EXPECT_EQ(r.status, 1) << c.says;
        EXPECT_NE(r.errors.find(c.says), std::string::npos) << r.errors;
        EXPECT_EQ(std::count(r.errors.begin(), r.errors.end(), '\n'), 1) << r.errors;
        EXPECT_FALSE(Exists(dir / "x.qs1"));
    }
}

// A glyph that FreeType cannot load is left out with a warning that names
// it; the other glyphs are built as from the intact font; --quiet keeps the
// warning.
TEST(DamagedGlyph, IsLeftOutAndTheRestBuilt) {
    // Builds one row from the intact font and from a copy with one damaged glyph, and compares
    // them cell by cell.
    REQUIRE_FONT(kGothic);
    TempDir dir;
    std::string copy = ReadFile(kGothic.path);
    sfnt_edit::DamageGlyph(copy, FT_Get_Char_Index(FreeTypeFace(kGothic.path).face(), 0x6F22));  // 漢
    WriteFile(dir / "damaged.ttf", copy);
    const RunResult intact = RunMojifont({"--rows", "20", kGothic.path, dir / "intact"});
    const RunResult damaged = RunMojifont({"--rows", "20", dir / "damaged.ttf", dir / "damaged"});
    ASSERT_EQ(intact.status, 0) << intact.errors;
    ASSERT_EQ(damaged.status, 0) << damaged.errors;
    // The bytes at the end of the character's name are its UTF-8 form, which the warning prints
    // after the codes.
    const std::string warning =
        "mojifont: warning: JIS 3441 Shift-JIS 8ABF U+6F22 \xE6\xBC\xA2 left out: cannot load the glyph of U+6F22: ";
    EXPECT_EQ(damaged.errors.rfind(warning, 0), 0u) << damaged.errors;
    // Row 20 has a character in each of its 94 cells, so one unreadable glyph leaves 93. It is
    // counted apart from the characters the font does not have.
    EXPECT_NE(damaged.errors.find(": 93 characters written, 0 not in the font, 1 left out (glyphs unreadable)\n"),
              std::string::npos)
        << damaged.errors;
    for (int cell = 1; cell <= 94; ++cell) {
        const auto code = static_cast<font::GlyphCode>(20 << 8 | cell);
        const ReadBack got = ReadGlyph(dir / "damaged", code);
        // Row 20, cell 33, the damaged character; its cell has to be absent, not an empty glyph.
        if (code == 0x1421) {
            EXPECT_FALSE(got.present);
            continue;
        }
        const ReadBack want = ReadGlyph(dir / "intact", code);
        EXPECT_EQ(got.present, want.present) << "cell " << cell;
        EXPECT_EQ(got.contours, want.contours) << "cell " << cell;
    }
    const RunResult quiet = RunMojifont({"--quiet", "--rows", "20", dir / "damaged.ttf", dir / "quiet"});
    EXPECT_EQ(quiet.status, 0);
    EXPECT_EQ(quiet.errors.rfind(warning, 0), 0u) << quiet.errors;
    // The one line is the warning itself: the report is silenced, and the run still counts as a
    // success.
    EXPECT_EQ(std::count(quiet.errors.begin(), quiet.errors.end(), '\n'), 1) << quiet.errors;
}

TEST(Report, QuietSaysNothingButErrors) {
    REQUIRE_FONT(kLatin);
    TempDir dir;
    // Row 20 is all kanji, none of which the font has.
    const RunResult r = RunMojifont({"-q", "--rows", "20", kLatin.path, dir / "quiet"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.errors, "");
    EXPECT_EQ(r.output, "");
    EXPECT_TRUE(Exists(dir / "quiet.qs1"));
    EXPECT_FALSE(ReadGlyph(dir / "quiet", 0x1421).present);
    // The option must not swallow the reason for a failure.
    const RunResult failed = RunMojifont({"--quiet", dir / "none.ttf", dir / "none"});
    EXPECT_EQ(failed.status, 1);
    EXPECT_NE(failed.errors.find("none.ttf: no such file"), std::string::npos) << failed.errors;
}

// The status stays -1 when no pseudo-terminal could be set up and the program was not started.
struct TerminalRun {
    int status = -1;
    std::string errors;  // all that was written to the terminal
};

// Runs mojifont with standard error on a terminal (a pseudo-terminal in raw
// mode, so that the bytes arrive as written) and standard output discarded.
TerminalRun RunWithTerminalStderr(const std::vector<std::string>& args) {
    TerminalRun run;
    // O_NOCTTY keeps the new terminal from becoming the controlling terminal of the test program.
    // The other side can be opened once access is granted and it is unlocked.
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) {
        ADD_FAILURE() << "no pseudo-terminal";
        return run;
    }
    const int terminal = ::open(::ptsname(master), O_RDWR | O_NOCTTY);
    // Outside raw mode the terminal would turn each line feed into carriage return and line feed,
    // and the test that counts carriage returns would fail.
    termios mode{};
    ::tcgetattr(terminal, &mode);
    ::cfmakeraw(&mode);
    ::tcsetattr(terminal, TCSANOW, &mode);
    std::vector<std::string> words = {MOJIFONT_PATH};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // The pointers refer to the strings in words, which must not change or move from here until
    // the program is started.
    for (std::string& w : words) argv.push_back(&w[0]);
    argv.push_back(nullptr);
    const pid_t pid = ::fork();
    // The child puts the null device on standard input and output and the terminal on standard
    // error. execv returns only if it fails, and _exit then leaves at once without running the
    // test program's own exit handlers.
    if (pid == 0) {
        const int null = ::open("/dev/null", O_RDWR);
        ::dup2(null, 0);
        ::dup2(null, 1);
        ::dup2(terminal, 2);
        ::close(master);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(terminal);
    // The parent closed its copy of the terminal just above; while it held one, reading would not
    // end when the program does. The output is read before waitpid because a program that fills
    // the terminal's buffer would block, and each side would wait for the other.
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(master, buffer, sizeof buffer);
        if (n > 0) {
            run.errors.append(buffer, static_cast<std::size_t>(n));
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            break;  // EIO once the program has closed the terminal
        }
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    ::close(master);
    // An exit status is passed on as it is; death by a signal becomes 128 plus its number, as
    // shells show it.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return run;
}

// On a terminal the rows done are shown in one line, rewritten in place and
// blanked before the report; --quiet shows none of it. (Elsewhere standard
// error holds the report only: see HoldsWhatTheFontHasInTheChosenRows.)
TEST(Progress, OnATerminalOnly) {
    REQUIRE_FONT(kGothic);
    TempDir dir;
    const TerminalRun r = RunWithTerminalStderr({"--rows", "1,3-4", kGothic.path, dir / "p"});
    EXPECT_EQ(r.status, 0) << r.errors;
    // A carriage return, as many spaces as the longest progress line has characters, and another
    // carriage return, so that the report starts on a clean line.
    const std::string blank = "\r" + std::string(std::strlen("mojifont: 2 of 3 rows done"), ' ') + "\r";
    // "1,3-4" chooses three rows. The line is shown for 0, 1 and 2 rows done; after the third it
    // is blanked instead of being rewritten.
    const std::string progress =
        "\rmojifont: 0 of 3 rows done\rmojifont: 1 of 3 rows done\rmojifont: 2 of 3 rows done" + blank;
    EXPECT_EQ(r.errors.substr(0, progress.size()), progress);
    EXPECT_EQ(r.errors.substr(progress.size()).rfind("mojifont: IPAGothic Regular: ", 0), 0u) << r.errors;
    // Three from the progress lines and two from the blanking; the report itself has none.
    EXPECT_EQ(std::count(r.errors.begin(), r.errors.end(), '\r'), 5) << r.errors;
    const TerminalRun quiet = RunWithTerminalStderr({"--quiet", "--rows", "1,3-4", kGothic.path, dir / "q"});
    EXPECT_EQ(quiet.status, 0);
    EXPECT_EQ(quiet.errors, "");
}

}  // namespace
