// The vertical forms that the built mojifont writes into rows 14 and 15: the
// source font's own vertical glyphs, faithful to FreeType's rendering of
// them; the turned and moved forms of a font without any (IPA Gothic with its
// substitutions taken out); --no-vertical; and mojicad drawing the forms in
// vertical text only.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <hb-ot.h>
#include <hb-subset.h>
#include <hb.h>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "font/font_writer.h"
#include "font/glyph_source.h"
#include "font/jis_unicode.h"
#include "font/stroke_font.h"
#include "font/vertical.h"
#include "tests/outline_recorder.h"
#include "tests/test_support.h"
#include "tools/mojifont/tests/rendering.h"
#include "tools/mojifont/tests/source_fonts.h"
#include "tools/mojifont/vertical.h"

namespace {

using mojifont_tests::FillNonzero;
using mojifont_tests::FreeTypeFace;
using mojifont_tests::Picture;
using mojifont_tests::ReadBack;
using mojifont_tests::ReadGlyph;

using font::VerticalKind;
using testing_support::ReadFile;
using testing_support::RunOptions;
using testing_support::RunResult;
using testing_support::TempDir;
using testing_support::WriteFile;

bool Exists(const std::string& path) { return testing_support::PathExists(path); }

struct SourceFont {
    const char* label;
    const char* path;
    const char* base;
};

const SourceFont kGothic{"IPA Gothic", GOTHIC_FONT_PATH, "gothic"};
const SourceFont kMincho{"IPA Mincho", MINCHO_FONT_PATH, "mincho"};

// The rows of every character with a vertical form, and the forms' rows.
const char* const kRows = "1,4,5,14,15";


RunResult RunProgram(const std::string& program, const std::vector<std::string>& args) {
    RunOptions options;
    options.captureStderr = true;
    return testing_support::Run(program, args, options);
}

constexpr int kGridMaxX = 1022;

std::vector<font::VerticalForm> Forms() {
    std::size_t count = 0;
    const font::VerticalForm* forms = font::VerticalForms(count);
    return std::vector<font::VerticalForm>(forms, forms + count);
}

char32_t CodePointOf(font::GlyphCode code) { return font::UnicodeOfJis(static_cast<std::uint16_t>(code + 0x2020)); }

std::string Hex(char32_t cp) {
    char text[16];
    std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(cp));
    return text;
}

// IPA Gothic with its glyph substitutions (and so its vertical glyphs) taken
// out, cut down to the characters of rows 1, 4 and 5; the outlines stay as
// they are. Empty when HarfBuzz cannot make it.
std::string SubsetWithoutSubstitutions(const std::string& path) {
    hb_blob_t* blob = hb_blob_create_from_file(path.c_str());
    hb_face_t* face = hb_face_create(blob, 0);
    hb_subset_input_t* input = hb_subset_input_create_or_fail();
    std::string bytes;
    if (input != nullptr) {
        hb_set_t* unicodes = hb_subset_input_unicode_set(input);
        for (int row : {1, 4, 5}) {
            for (int cell = 1; cell <= 94; ++cell) {
                const char32_t cp = font::UnicodeOfJis(static_cast<std::uint16_t>((row + 0x20) << 8 | (cell + 0x20)));
                if (cp != 0) hb_set_add(unicodes, cp);
            }
        }
        hb_set_add(hb_subset_input_set(input, HB_SUBSET_SETS_DROP_TABLE_TAG), HB_TAG('G', 'S', 'U', 'B'));
        if (hb_face_t* subset = hb_subset_or_fail(face, input)) {
            hb_blob_t* out = hb_face_reference_blob(subset);
            unsigned length = 0;
            const char* data = hb_blob_get_data(out, &length);
            bytes.assign(data, length);
            hb_blob_destroy(out);
            hb_face_destroy(subset);
        }
        hb_subset_input_destroy(input);
    }
    hb_face_destroy(face);
    hb_blob_destroy(blob);
    return bytes;
}

// The stroke fonts built once for all tests here: from each font with and
// without vertical forms, and from IPA Gothic without substitutions.
class BuiltFonts {
public:
    static BuiltFonts& Get() {
        static BuiltFonts fonts;
        return fonts;
    }
    std::string Base(const SourceFont& font, bool vertical = true) const {
        return dir_ / (std::string(font.base) + (vertical ? "" : "_plain"));
    }
    std::string SubsetFont() const { return dir_ / "nosubst.ttf"; }
    std::string SubsetBase() const { return dir_ / "nosubst"; }
    std::string Dir() const { return dir_.path(); }
    // Empty when all went well, else what failed.
    std::string errors;

private:
    BuiltFonts() {
        for (const SourceFont* font : {&kGothic, &kMincho}) {
            if (!Exists(font->path)) continue;
            Build({"--rows", kRows, font->path, Base(*font)});
            Build({"--no-vertical", "--rows", kRows, font->path, Base(*font, false)});
        }
        if (Exists(kGothic.path)) {
            const std::string subset = SubsetWithoutSubstitutions(kGothic.path);
            if (subset.empty()) errors += "HarfBuzz could not subset " + std::string(kGothic.path) + "\n";
            WriteFile(SubsetFont(), subset);
            Build({"--rows", kRows, SubsetFont(), SubsetBase()});
        }
    }
    void Build(const std::vector<std::string>& args) {
        const RunResult r = RunProgram(MOJIFONT_PATH, args);
        if (r.status != 0) errors += "mojifont " + args.back() + ": " + r.errors;
    }

    TempDir dir_;
};

// The font's vertical glyph for the glyph of a character, found not by
// shaping but in the lookups of its 'vert' and 'vrt2' features, of every
// script and language (their substitution closures); 0 when none of them
// substitutes the glyph.
unsigned VerticalGlyphInLookups(const std::string& path, unsigned glyph) {
    hb_blob_t* blob = hb_blob_create_from_file(path.c_str());
    hb_face_t* face = hb_face_create(blob, 0);
    hb_set_t* lookups = hb_set_create();
    const hb_tag_t features[] = {HB_TAG('v', 'e', 'r', 't'), HB_TAG('v', 'r', 't', '2'), HB_TAG_NONE};
    hb_ot_layout_collect_lookups(face, HB_OT_TAG_GSUB, nullptr, nullptr, features, lookups);
    unsigned found = 0;
    for (hb_codepoint_t lookup = HB_SET_VALUE_INVALID; found == 0 && hb_set_next(lookups, &lookup);) {
        // What the lookup makes of the glyph alone: the closure of the set
        // {glyph} holds the glyph and its substitute.
        hb_set_t* closure = hb_set_create();
        hb_set_add(closure, glyph);
        hb_ot_layout_lookup_substitute_closure(face, lookup, closure);
        hb_set_del(closure, glyph);
        EXPECT_LE(hb_set_get_population(closure), 1u) << "lookup " << lookup << " substitutes glyph " << glyph;
        if (hb_set_get_population(closure) == 1) found = hb_set_get_min(closure);
        hb_set_destroy(closure);
    }
    hb_set_destroy(lookups);
    hb_face_destroy(face);
    hb_blob_destroy(blob);
    return found;
}

// A monochrome picture in FreeType's pixel frame: pixel (col, row) covers x
// from col to col + 1 and y (upward, from the baseline) from row to row + 1.
struct Overlap {
    double iou = 0;
    long ours = 0;
    long theirs = 0;
    long stray = 0;  // pixels of either picture further than the allowance from any pixel of the other
    double strokeWidth = 0;  // of FreeType's glyph, in pixels: twice its area over its edge
};

// The stroke glyph filled by the nonzero rule against FreeType's monochrome
// rendering (unhinted, ppem pixels per em) of a glyph of the font by its
// index, both on the em box that spans the em upward from the typographic
// descender.
Overlap CompareWithFreeType(const std::string& path, unsigned glyphIndex, const font::GlyphOutline& glyph, int ppem) {
    FreeTypeFace ft(path);
    FT_Face face = ft.face();
    const auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    if (os2 == nullptr || os2->sTypoAscender - os2->sTypoDescender != face->units_per_EM) {
        ADD_FAILURE() << path << ": typographic metrics do not span the em";
        return {};
    }
    const double emTop = static_cast<double>(os2->sTypoAscender) * ppem / face->units_per_EM;
    const double perGrid = ppem / 1023.0;
    std::vector<std::vector<std::pair<double, double>>> polygons;
    for (const font::Contour& contour : glyph) {
        polygons.emplace_back();
        for (const font::GridPoint& p : contour) polygons.back().push_back({p.x * perGrid, emTop - p.y * perGrid});
    }
    if (FT_Set_Pixel_Sizes(face, static_cast<FT_UInt>(ppem), static_cast<FT_UInt>(ppem)) != 0 ||
        FT_Load_Glyph(face, glyphIndex, FT_LOAD_NO_HINTING | FT_LOAD_TARGET_MONO) != 0 ||
        FT_Render_Glyph(face->glyph, FT_RENDER_MODE_MONO) != 0) {
        ADD_FAILURE() << "FreeType cannot render glyph " << glyphIndex << " of " << path;
        return {};
    }
    const FT_GlyphSlot slot = face->glyph;
    const FT_Bitmap& bitmap = slot->bitmap;
    const int rows = static_cast<int>(bitmap.rows);
    const int cols = static_cast<int>(bitmap.width);
    const int left = std::min(0, slot->bitmap_left) - 2;
    const int right = std::max(ppem, slot->bitmap_left + cols) + 2;
    const int bottom = std::min(static_cast<int>(std::floor(emTop)) - ppem, slot->bitmap_top - rows) - 2;
    const int top = std::max(static_cast<int>(std::ceil(emTop)), slot->bitmap_top) + 2;
    Picture picture(left, bottom, right - left, top - bottom);
    FillNonzero(polygons, picture, 1);
    for (int r = 0; r < rows; ++r) {
        const unsigned char* line = bitmap.buffer + r * bitmap.pitch;
        for (int col = 0; col < cols; ++col) {
            if (line[col / 8] & (0x80 >> (col % 8))) picture.At(slot->bitmap_left + col, slot->bitmap_top - 1 - r) |= 2;
        }
    }
    // The grid's x stops at 1022: the last 1/1023 em of the cell, which no
    // stroke glyph can reach, is left out of the comparison.
    const int reach = static_cast<int>(std::floor(kGridMaxX * perGrid));
    for (int row = picture.bottom; row < picture.bottom + picture.height; ++row) {
        for (int col = std::max(reach, picture.left); col < picture.left + picture.width; ++col) picture.At(col, row) = 0;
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
    long edge = 0;
    for (int row = picture.bottom + 1; row < picture.bottom + picture.height - 1; ++row) {
        for (int col = picture.left + 1; col < picture.left + picture.width - 1; ++col) {
            if (!(picture.At(col, row) & 2)) continue;
            edge += !(picture.At(col - 1, row) & picture.At(col + 1, row) & picture.At(col, row - 1) &
                      picture.At(col, row + 1) & 2);
        }
    }
    o.strokeWidth = edge > 0 ? 2.0 * o.theirs / edge : 0;
    // Where the pictures differ, they may do so by the rounding to the grid
    // and by the sampling: up to a grid unit and a pixel.
    const int allowance = static_cast<int>(std::ceil(perGrid)) + 1;
    for (int row = picture.bottom; row < picture.bottom + picture.height; ++row) {
        for (int col = picture.left; col < picture.left + picture.width; ++col) {
            const unsigned char p = picture.At(col, row);
            if (p != 1 && p != 2) continue;
            const unsigned char other = p ^ 3;
            bool near = false;
            for (int r = std::max(picture.bottom, row - allowance);
                 !near && r <= std::min(picture.bottom + picture.height - 1, row + allowance); ++r) {
                for (int c = std::max(picture.left, col - allowance);
                     !near && c <= std::min(picture.left + picture.width - 1, col + allowance); ++c) {
                    near = (picture.At(c, r) & other) != 0;
                }
            }
            o.stray += !near;
        }
    }
    return o;
}

struct Bounds {
    int minX = 1 << 20, minY = 1 << 20, maxX = -1, maxY = -1;
    double CentreX() const { return (minX + maxX) / 2.0; }
    double CentreY() const { return (minY + maxY) / 2.0; }
};

Bounds BoundsOf(const font::GlyphOutline& glyph) {
    Bounds b;
    for (const font::Contour& c : glyph) {
        for (const font::GridPoint& p : c) {
            b.minX = std::min(b.minX, p.x);
            b.minY = std::min(b.minY, p.y);
            b.maxX = std::max(b.maxX, p.x);
            b.maxY = std::max(b.maxY, p.y);
        }
    }
    return b;
}

// The glyph matches the rendering at two sizes: no pixel of either further
// from the other than the grid's rounding and the sampling explain, and an
// overlap (intersection over union) of at least 0.97, or 0.93 for a glyph
// of strokes thinner than 1/20 em, such as the bars and brackets among the
// vertical forms (a bar of 1/40 em is 25 grid units wide: rounding its
// edges to the grid alone may take 4% of it). The sizes are no
// powers of two, at which the edges of the 2048-unit designs of the IPA
// fonts fall on pixel centres.
// With anotherGlyph, the glyph is not made from the rendered one but from a
// glyph of like design (a turned one against the font's own vertical form):
// then 0.95 will do for either overlap.
void ExpectFaithful(const std::string& path, unsigned glyphIndex, const font::GlyphOutline& glyph,
                    const std::string& what, bool anotherGlyph = false) {
    for (int ppem : {600, 1000}) {
        const Overlap o = CompareWithFreeType(path, glyphIndex, glyph, ppem);
        EXPECT_GT(o.theirs, 0) << what;
        EXPECT_GT(o.ours, 0) << what;
        EXPECT_EQ(o.stray, 0) << what << " at " << ppem << " pixels per em";
        const bool thin = o.strokeWidth < ppem / 20.0;
        EXPECT_GE(o.iou, thin ? 0.93 : anotherGlyph ? 0.95 : 0.97) << what << " at " << ppem << " pixels per em: " << o.ours << " pixels ours, " << o.theirs << " FreeType's";
    }
}

class EachJapaneseFont : public ::testing::TestWithParam<const SourceFont*> {};

// Every vertical cell holds the font's own vertical glyph where it has one,
// else the turned or moved horizontal glyph, or nothing for an upright one.
TEST_P(EachJapaneseFont, VerticalCellsHoldTheFontsVerticalGlyphs) {
    const SourceFont& source = *GetParam();
    REQUIRE_FONT(source);
    const BuiltFonts& fonts = BuiltFonts::Get();
    ASSERT_EQ(fonts.errors, "");
    FreeTypeFace ft(source.path);
    std::vector<char32_t> withOwn;
    for (const font::VerticalForm& form : Forms()) {
        const char32_t cp = CodePointOf(form.code);
        const std::string what = std::string(source.label) + " " + Hex(cp);
        const unsigned horizontalGlyph = FT_Get_Char_Index(ft.face(), cp);
        ASSERT_NE(horizontalGlyph, 0u) << what;
        const ReadBack horizontal = ReadGlyph(fonts.Base(source), form.code);
        const ReadBack vertical = ReadGlyph(fonts.Base(source), form.cell);
        ASSERT_TRUE(horizontal.present) << what;
        const unsigned own = VerticalGlyphInLookups(source.path, horizontalGlyph);
        if (own != 0 && own != horizontalGlyph) {
            withOwn.push_back(cp);
            ASSERT_TRUE(vertical.present) << what;
            ExpectFaithful(source.path, own, vertical.contours, what);
            continue;
        }
        switch (form.kind) {
        case VerticalKind::Turned:
            EXPECT_TRUE(vertical.present) << what;
            EXPECT_EQ(vertical.contours, mojifont::TurnedClockwise(horizontal.contours)) << what;
            break;
        case VerticalKind::Moved:
            EXPECT_TRUE(vertical.present) << what;
            EXPECT_EQ(vertical.contours, mojifont::MovedToUpperRight(horizontal.contours)) << what;
            break;
        case VerticalKind::Upright:
            EXPECT_FALSE(vertical.present) << what;
            break;
        }
    }
    // The forms that every Japanese font has.
    for (char32_t cp : {U'ー', U'「', U'」', U'（', U'、', U'。', U'ぁ', U'ッ', U'〜'}) {
        EXPECT_NE(std::find(withOwn.begin(), withOwn.end(), cp), withOwn.end())
            << source.label << " has no vertical glyph of its own found for " << Hex(cp);
    }
    std::printf("  %s: %zu of %zu vertical forms are the font's own\n", source.label, withOwn.size(), Forms().size());
}

// --no-vertical: rows 14 and 15 stay empty and the files are byte for byte
// those of a build that leaves those rows out; the default fills them.
TEST_P(EachJapaneseFont, NoVerticalWritesTheFontWithoutRowsFourteenAndFifteen) {
    const SourceFont& source = *GetParam();
    REQUIRE_FONT(source);
    TempDir dir;
    const std::string plain = dir / "plain";
    const std::string without = dir / "without";
    const std::string with = dir / "with";
    for (const auto& args : std::vector<std::vector<std::string>>{
             {"--no-vertical", source.path, plain},
             {"--rows", "1-13,16-94", source.path, without},
             {source.path, with}}) {
        const RunResult r = RunProgram(MOJIFONT_PATH, args);
        ASSERT_EQ(r.status, 0) << r.errors;
    }
    for (const char* ext : {".qs1", ".qs2"}) {
        EXPECT_TRUE(ReadFile(plain + ext) == ReadFile(without + ext)) << source.label << ext;
    }
    EXPECT_GT(ReadFile(with + ".qs1").size(), ReadFile(plain + ".qs1").size()) << source.label;
    int plainCells = 0;
    int withCells = 0;
    for (int row = 14; row <= 15; ++row) {
        for (int cell = 1; cell <= 94; ++cell) {
            const auto code = static_cast<font::GlyphCode>(row << 8 | cell);
            plainCells += ReadGlyph(plain, code).present;
            withCells += ReadGlyph(with, code).present;
        }
    }
    EXPECT_EQ(plainCells, 0) << source.label;
    // All but the upright ones, which IPA fonts do not turn.
    EXPECT_GE(withCells, 56) << source.label;
}

INSTANTIATE_TEST_SUITE_P(Fonts, EachJapaneseFont, ::testing::Values(&kGothic, &kMincho),
                         [](const ::testing::TestParamInfo<const SourceFont*>& info) {
                             return std::string(info.param->base);
                         });

// IPA Gothic without its substitutions: the fallback forms, checked against
// IPA Gothic's own vertical glyphs, which are for the most part its
// horizontal ones turned clockwise or moved to the upper right.
TEST(FallbackForms, TurnedAndMovedWhereTheFontHasNoVerticalGlyphs) {
    REQUIRE_FONT(kGothic);
    const BuiltFonts& fonts = BuiltFonts::Get();
    ASSERT_EQ(fonts.errors, "");
    {
        hb_blob_t* blob = hb_blob_create_from_file(fonts.SubsetFont().c_str());
        hb_face_t* face = hb_face_create(blob, 0);
        hb_blob_t* gsub = hb_face_reference_table(face, HB_TAG('G', 'S', 'U', 'B'));
        EXPECT_EQ(hb_blob_get_length(gsub), 0u) << "the subset keeps its substitutions";
        EXPECT_GT(hb_face_get_glyph_count(face), 200u);
        hb_blob_destroy(gsub);
        hb_face_destroy(face);
        hb_blob_destroy(blob);
    }
    FreeTypeFace full(kGothic.path);
    for (const font::VerticalForm& form : Forms()) {
        const char32_t cp = CodePointOf(form.code);
        const std::string what = Hex(cp);
        const ReadBack horizontal = ReadGlyph(fonts.SubsetBase(), form.code);
        const ReadBack vertical = ReadGlyph(fonts.SubsetBase(), form.cell);
        const ReadBack own = ReadGlyph(fonts.Base(kGothic), form.cell);  // IPA Gothic's own vertical glyph
        ASSERT_TRUE(horizontal.present) << what;
        // The subset keeps the outlines.
        EXPECT_EQ(horizontal.contours, ReadGlyph(fonts.Base(kGothic), form.code).contours) << what;
        const unsigned ownGlyph = VerticalGlyphInLookups(kGothic.path, FT_Get_Char_Index(full.face(), cp));
        const bool hasOwn = ownGlyph != 0;
        ASSERT_EQ(own.present, form.kind != VerticalKind::Upright || hasOwn) << what;
        switch (form.kind) {
        case VerticalKind::Turned: {
            ASSERT_TRUE(vertical.present) << what;
            // Clockwise on the grid, whose y runs downward; x stops at 1022.
            font::GlyphOutline expected = horizontal.contours;
            for (font::Contour& c : expected) {
                for (font::GridPoint& p : c) p = {std::min(1023 - p.y, 1022), p.x};
            }
            EXPECT_EQ(vertical.contours, expected) << what;
            // IPA Gothic's own vertical forms of the brackets and dashes are
            // its horizontal glyphs turned clockwise: the turned glyph is
            // faithful to FreeType's rendering of them.
            // Not so the wave dash, whose vertical form is of its own design.
            if (hasOwn && cp != U'〜') ExpectFaithful(kGothic.path, ownGlyph, vertical.contours, what, true);
            break;
        }
        case VerticalKind::Moved: {
            ASSERT_TRUE(vertical.present) << what;
            ASSERT_EQ(vertical.contours.size(), horizontal.contours.size()) << what;
            ASSERT_FALSE(horizontal.contours.empty()) << what;
            const int dx = vertical.contours[0][0].x - horizontal.contours[0][0].x;
            const int dy = vertical.contours[0][0].y - horizontal.contours[0][0].y;
            EXPECT_GT(dx, 0) << what << " moves right";
            EXPECT_LT(dy, 0) << what << " moves up";
            for (std::size_t i = 0; i < horizontal.contours.size(); ++i) {
                ASSERT_EQ(vertical.contours[i].size(), horizontal.contours[i].size()) << what;
                for (std::size_t k = 0; k < horizontal.contours[i].size(); ++k) {
                    const font::GridPoint& h = horizontal.contours[i][k];
                    EXPECT_EQ(vertical.contours[i][k], (font::GridPoint{h.x + dx, h.y + dy})) << what;
                }
            }
            // Near where IPA Gothic sets its own: within a sixteenth of the em.
            ASSERT_TRUE(hasOwn) << what;
            const Bounds a = BoundsOf(vertical.contours);
            const Bounds b = BoundsOf(own.contours);
            EXPECT_NEAR(a.CentreX(), b.CentreX(), 64) << what;
            EXPECT_NEAR(a.CentreY(), b.CentreY(), 64) << what;
            if (form.code < 0x0200) {
                // The punctuation lies in the upper right quarter.
                EXPECT_GT(a.CentreX(), 511.5) << what;
                EXPECT_LT(a.CentreY(), 511.5) << what;
            }
            break;
        }
        case VerticalKind::Upright:
            EXPECT_FALSE(vertical.present) << what;
            break;
        }
    }
}


// mojicad in text mode, from a font with vertical forms and the same without:
// horizontal text is the same from both; vertical text differs exactly for
// the characters with a vertical form in the font.
TEST(VerticalLayout, DrawsTheVerticalFormsInVerticalTextOnly) {
    REQUIRE_FONT(kGothic);
    const BuiltFonts& fonts = BuiltFonts::Get();
    ASSERT_EQ(fonts.errors, "");
    TempDir dir;
    ASSERT_EQ(::mkdir((dir / "prog").c_str(), 0755), 0);
    ASSERT_EQ(::mkdir((dir / "work").c_str(), 0755), 0);
    testing_support::CopyFile(MOJICAD_PATH, dir / "prog/mojicad");
    WriteFile(dir / "prog/mojicad.cfg", fonts.Base(kGothic) + " with\r\n" + fonts.Base(kGothic, false) + " without\r\n");
    const auto draw = [&](int fontLine, bool vertical, const std::string& text) {
        WriteFile(dir / "work/jwc_temp.txt", "hp 1 100 200\r\n");
        RunOptions options;
        options.cwd = dir / "work";
        options.env = {"LC_ALL=C.UTF-8"};
        std::vector<std::string> args = {"-F" + std::to_string(fontLine), "-W10", "-S11"};
        if (vertical) args.push_back("-D1");
        args.push_back(text);
        const RunResult r = testing_support::Run(dir / "prog/mojicad", args, options);
        EXPECT_EQ(r.status, 0);
        return ReadFile(dir / "work/jwc_temp.txt");
    };
    const struct {
        const char* text;
        bool hasForm;
    } cases[] = {
        {"ー", true},  {"「", true},  {"」", true},  {"。", true},  {"、", true}, {"ぁ", true},
        {"ッ", true},  {"：", true},  {"あ", false}, {"ア", false}, {"？", false}, {"！", false},
        {"・", false}, {"ーあ「ッ」。", true},
    };
    for (const auto& c : cases) {
        const std::string horizontalWith = draw(0, false, c.text);
        EXPECT_GT(horizontalWith.size(), 100u) << c.text << " draws lines";
        EXPECT_EQ(horizontalWith, draw(1, false, c.text)) << c.text;
        const std::string verticalWith = draw(0, true, c.text);
        const std::string verticalWithout = draw(1, true, c.text);
        EXPECT_GT(verticalWith.size(), 100u) << c.text << " draws lines";
        EXPECT_EQ(verticalWith != verticalWithout, c.hasForm) << c.text;
    }
}

}  // namespace
