// The table of vertical forms: which characters have one, what a font
// without its own vertical glyph gets, and where the forms lie.
#include "font/vertical.h"

#include <gtest/gtest.h>

#include <set>

#include "font/jis_unicode.h"

namespace {

using font::VerticalKind;

// The GlyphCode of a character of JIS X 0208.
font::GlyphCode CodeOf(char32_t cp) {
    const std::uint16_t jis = font::JisOfUnicode(cp);
    return static_cast<font::GlyphCode>(jis - 0x2020);
}

TEST(VerticalForms, TheCharactersOfJapaneseVerticalText) {
    struct Case {
        char32_t cp;
        bool hasForm;
        VerticalKind kind;
    };
    const Case cases[] = {
        // Turned: the long vowel mark, dashes, leaders, wave dash, brackets,
        // colon and semicolon, equals sign.
        {U'ー', true, VerticalKind::Turned}, {U'〜', true, VerticalKind::Turned},
        {U'…', true, VerticalKind::Turned},  {U'‥', true, VerticalKind::Turned},
        {U'―', true, VerticalKind::Turned},  {U'－', true, VerticalKind::Turned},
        {U'＝', true, VerticalKind::Turned}, {U'「', true, VerticalKind::Turned},
        {U'』', true, VerticalKind::Turned}, {U'（', true, VerticalKind::Turned},
        {U'］', true, VerticalKind::Turned}, {U'【', true, VerticalKind::Turned},
        {U'〉', true, VerticalKind::Turned}, {U'《', true, VerticalKind::Turned},
        {U'｝', true, VerticalKind::Turned}, {U'：', true, VerticalKind::Turned},
        {U'；', true, VerticalKind::Turned},
        // Moved to the upper right: commas, full stops, small kana.
        {U'、', true, VerticalKind::Moved}, {U'。', true, VerticalKind::Moved},
        {U'，', true, VerticalKind::Moved}, {U'．', true, VerticalKind::Moved},
        {U'ぁ', true, VerticalKind::Moved}, {U'っ', true, VerticalKind::Moved},
        {U'ゎ', true, VerticalKind::Moved}, {U'ァ', true, VerticalKind::Moved},
        {U'ヵ', true, VerticalKind::Moved}, {U'ヶ', true, VerticalKind::Moved},
        // A vertical form only from a font's own vertical glyph.
        {U'？', true, VerticalKind::Upright},
        // None: letters, kanji, the big kana, the middle dot.
        {U'あ', false, VerticalKind::Upright}, {U'ア', false, VerticalKind::Upright},
        {U'漢', false, VerticalKind::Upright}, {U'Ａ', false, VerticalKind::Upright},
        {U'・', false, VerticalKind::Upright},
    };
    std::size_t count = 0;
    const font::VerticalForm* forms = font::VerticalForms(count);
    for (const Case& c : cases) {
        const font::GlyphCode code = CodeOf(c.cp);
        SCOPED_TRACE(static_cast<int>(code));
        const font::GlyphCode cell = font::VerticalCellOf(code);
        EXPECT_EQ(cell != 0, c.hasForm);
        for (std::size_t i = 0; i < count; ++i) {
            if (forms[i].code == code) {
                EXPECT_EQ(forms[i].kind, c.kind);
            }
        }
    }
}

TEST(VerticalForms, EachFormHasACellOfItsOwnInRows14And15) {
    std::size_t count = 0;
    const font::VerticalForm* forms = font::VerticalForms(count);
    ASSERT_GT(count, 50u);
    std::set<font::GlyphCode> cells;
    for (std::size_t i = 0; i < count; ++i) {
        const font::VerticalForm& f = forms[i];
        const int row = f.cell >> 8;
        const int cell = f.cell & 0xFF;
        EXPECT_TRUE(row == 14 || row == 15) << std::hex << f.cell;
        EXPECT_TRUE(cell >= 1 && cell <= 94) << std::hex << f.cell;
        EXPECT_TRUE(cells.insert(f.cell).second) << "cell used twice: " << std::hex << f.cell;
        // The characters are JIS X 0208's own, in the order of their codes,
        // and the cells follow that order.
        EXPECT_NE(font::UnicodeOfJis(static_cast<std::uint16_t>(f.code + 0x2020)), 0u) << std::hex << f.code;
        if (i > 0) {
            EXPECT_LT(forms[i - 1].code, f.code);
            EXPECT_LT(forms[i - 1].cell, f.cell);
        }
        EXPECT_EQ(font::VerticalCellOf(f.code), f.cell);
        // The vertical cells themselves have no vertical form.
        EXPECT_EQ(font::VerticalCellOf(f.cell), 0);
    }
    EXPECT_EQ(font::VerticalCellOf(0), 0);
}

}  // namespace
