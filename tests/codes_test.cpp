#include "font/codes.h"

#include <gtest/gtest.h>

#include "font/jis_unicode.h"

#include <set>
#include <string>
#include <vector>

namespace font {
namespace {

TEST(IsLeadByte, RangeBoundaries) {
    struct Case {
        unsigned char byte;
        bool lead;
    };
    const Case cases[] = {
        {0x00, false}, {0x41, false}, {0x7F, false}, {0x80, false}, {0x81, true},
        {0x9F, true},  {0xA0, false}, {0xB1, false}, {0xDF, false}, {0xE0, true},
        {0xEA, true},  {0xFC, true},  {0xFD, false}, {0xFF, false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsLeadByte(c.byte), c.lead) << std::hex << int(c.byte);
}

TEST(SjisToJis, CharactersAndTheirGlyphCodes) {
    struct Case {
        std::uint16_t pair;
        std::uint16_t jis;
        GlyphCode code;
    };
    const Case cases[] = {
        {0x8ABF, 0x3441, 0x1421},  // 漢
        {0x82A0, 0x2422, 0x0402},  // あ
        {0x8260, 0x2341, 0x0321},  // Ａ
        {0x9872, 0x4F53, 0x2F33},  // 腕, the last code of the first file
        {0x989F, 0x5021, 0x3001},  // 弌, the first code of the second file
        {0x8181, 0x2161, 0x0141},  // ＝
        {0x8140, 0x2121, 0x0101},  // ideographic space
        {0x817E, 0x215F, 0x013F},  // last trail before the 0x7F gap
        {0x817F, 0x2160, 0x0140},  // trail 0x7F, no character: as it stands
        {0x8180, 0x2160, 0x0140},  // first trail after the gap
        {0x819E, 0x217E, 0x015E},  // last cell of an odd row
        {0x819F, 0x2221, 0x0201},  // first cell of the even row
        {0x81FC, 0x227E, 0x025E},  // last trail byte
        {0x9FFC, 0x5E7E, 0x3E5E},  // last pair of the lower lead range
        {0xE040, 0x5F21, 0x3F01},  // first pair of the upper lead range
        {0xEAA4, 0x7426, 0x5406},  // 熙, the last character of JIS X 0208
        {0xF040, 0x7F21, 0x5F01},  // beyond row 94: arithmetic as it stands
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SjisToJis(c.pair), c.jis) << std::hex << c.pair;
        EXPECT_EQ(GlyphCodeOfPair(c.pair >> 8, c.pair & 0xFF), c.code) << std::hex << c.pair;
    }
}

TEST(SjisToJis, EveryValidPairGivesAJisCodeAndBack) {
    // The conversion is a bijection between valid Shift-JIS pairs of rows 1 to
    // 94 and JIS codes with both bytes 0x21 to 0x7E.
    std::set<std::uint16_t> seen;
    for (unsigned lead = 0x81; lead <= 0xEF; ++lead) {
        if (!IsLeadByte(static_cast<unsigned char>(lead))) continue;
        for (unsigned trail = 0x40; trail <= 0xFC; ++trail) {
            if (trail == 0x7F) continue;
            const std::uint16_t jis = SjisToJis(static_cast<std::uint16_t>(lead << 8 | trail));
            const unsigned high = jis >> 8;
            const unsigned low = jis & 0xFF;
            ASSERT_TRUE(high >= 0x21 && high <= 0x7E && low >= 0x21 && low <= 0x7E)
                << std::hex << lead << " " << trail << " -> " << jis;
            seen.insert(jis);
        }
    }
    EXPECT_EQ(seen.size(), 94u * 94u);
}

TEST(IbmExtensionTwin, PairsPastRow94TakeTheirTwinWithinRows1To94) {
    struct Case {
        const char* name;
        std::uint16_t pair;
        std::uint16_t twin;  // 0: none
        GlyphCode code;      // the code the pair draws
    };
    const Case cases[] = {
        {"small roman one, first of the range", 0xFA40, 0xEEEF, 0x5C51},
        {"roman three, in row 13", 0xFA4C, 0x8756, 0x0D17},
        {"fullwidth not sign, JIS X 0208 first", 0xFA54, 0x81CA, 0x022C},
        {"parenthesized stock, in row 13", 0xFA58, 0x878A, 0x0D4A},
        {"numero, in row 13", 0xFA59, 0x8782, 0x0D42},
        {"because, JIS X 0208 before row 13", 0xFA5B, 0x81E6, 0x0248},
        {"first kanji", 0xFA5C, 0xED40, 0x5901},
        {"saki", 0xFAB1, 0xED95, 0x5955},
        {"taka with the ladder", 0xFBFC, 0xEEE0, 0x5C42},
        {"last of the range", 0xFC4B, 0xEEEC, 0x5C4E},
        // No twin: the arithmetic as it stands.
        {"trail 0x7F in the range", 0xFA7F, 0, 0x7340},
        {"trail 0x7F, second lead", 0xFB7F, 0, 0x7540},
        {"just past the range", 0xFC4C, 0, 0x770D},
        {"trail below 0x40 in the range", 0xFB3F, 0, 0x7500},
        {"trail above 0xFC in the range", 0xFAFD, 0, 0x745F},
        {"just before the range", 0xF9FC, 0, 0x725E},
        {"user-defined area", 0xF040, 0, 0x5F01},
        {"row 13 itself", 0x8740, 0, 0x0D01},
        {"row 13, last character", 0x879C, 0, 0x0D5C},
        {"row 89, first character", 0xED40, 0, 0x5901},
        {"row 92, last character", 0xEEFC, 0, 0x5C5E},
        {"JIS X 0208", 0x8ABF, 0, 0x1421},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IbmExtensionTwin(c.pair), c.twin) << std::hex << c.pair;
        EXPECT_EQ(GlyphCodeOfPair(c.pair >> 8, c.pair & 0xFF), c.code) << std::hex << c.pair;
        // SjisToJis stays the plain arithmetic: past row 94.
        if (c.twin != 0) {
            EXPECT_GT(SjisToJis(c.pair), 0x7E7E) << std::hex << c.pair;
        }
    }
}

TEST(IbmExtensionTwin, EveryTwinIsTheCodeCodePage932PrefersForItsCharacter) {
    // Each twin is a character of rows 1 to 94 that is itself no IBM
    // extension, and the code the UTF-8 conversion gives its character.
    int twins = 0;
    for (std::uint32_t pair = 0; pair <= 0xFFFF; ++pair) {
        const std::uint16_t twin = IbmExtensionTwin(static_cast<std::uint16_t>(pair));
        const bool inRange = pair >= 0xFA40 && pair <= 0xFC4B && (pair & 0xFF) >= 0x40 &&
                             (pair & 0xFF) <= 0xFC && (pair & 0xFF) != 0x7F;
        ASSERT_EQ(twin != 0, inRange) << std::hex << pair;
        if (twin == 0) continue;
        ++twins;
        const std::uint16_t jis = SjisToJis(twin);
        ASSERT_TRUE(jis >= 0x2121 && jis <= 0x7E7E) << std::hex << pair;
        EXPECT_EQ(IbmExtensionTwin(twin), 0) << std::hex << pair;
        const char32_t standard = UnicodeOfJis(jis);
        const char32_t cp = standard != 0 ? standard : UnicodeOfExtensionJis(jis);
        ASSERT_NE(cp, 0u) << std::hex << pair << " -> " << twin;
        EXPECT_EQ(CodePage932JisOfUnicode(cp), jis) << std::hex << pair << " -> " << twin;
        EXPECT_EQ(GlyphCodeOfPair(pair >> 8, pair & 0xFF), GlyphCodeOfPair(twin >> 8, twin & 0xFF));
    }
    EXPECT_EQ(twins, 388);
}

TEST(JisToGlyphCode, SubtractsIn16Bits) {
    EXPECT_EQ(JisToGlyphCode(0x2121), 0x0101);
    EXPECT_EQ(JisToGlyphCode(0x7E7E), 0x5E5E);
    EXPECT_EQ(JisToGlyphCode(0x2000), 0xFFE0);
    EXPECT_EQ(JisToGlyphCode(0x0000), 0xDFE0);
}

TEST(GlyphCodeOfByte, ChartEntries) {
    struct Case {
        unsigned char byte;
        GlyphCode code;
    };
    const Case cases[] = {
        {0x20, 0x0101}, {0x7F, 0x0101}, {0xA0, 0x0101},  // all three the ideographic space
        {0x21, 0x010A}, {0x22, 0x0129}, {0x27, 0x0127}, {0x2F, 0x011F},
        {0x30, 0x0310}, {0x39, 0x0319}, {0x3A, 0x0107}, {0x3F, 0x0109},
        {0x40, 0x0157}, {0x41, 0x0321}, {0x5A, 0x033A}, {0x5B, 0x012E},
        {0x5C, 0x014F},  // yen sign
        {0x5F, 0x0112}, {0x60, 0x0126}, {0x61, 0x0341}, {0x7A, 0x035A},
        {0x7B, 0x0130}, {0x7E, 0x0111},  // overline
        {0xA1, 0x0103}, {0xA4, 0x0102}, {0xA6, 0x0552}, {0xA7, 0x0501},
        {0xAF, 0x0523}, {0xB0, 0x011D},  // the dash, not the prolonged sound mark
        {0xB1, 0x0502}, {0xC0, 0x051F}, {0xCF, 0x053E}, {0xD0, 0x053F},
        {0xDD, 0x0553}, {0xDE, 0x010B}, {0xDF, 0x010C},
    };
    for (const Case& c : cases) EXPECT_EQ(GlyphCodeOfByte(c.byte), c.code) << std::hex << int(c.byte);
}

TEST(GlyphCodeOfByte, DigitsAndLettersRunThroughRowThree) {
    for (int i = 0; i < 10; ++i) EXPECT_EQ(GlyphCodeOfByte('0' + i), 0x0310 + i);
    for (int i = 0; i < 26; ++i) {
        EXPECT_EQ(GlyphCodeOfByte('A' + i), 0x0321 + i);
        EXPECT_EQ(GlyphCodeOfByte('a' + i), 0x0341 + i);
    }
}

TEST(GlyphCodeOfByte, BytesOutsideTheTableGiveTheIdeographicSpace) {
    for (unsigned char b : {0x00, 0x0A, 0x1A, 0x1F, 0x80, 0xFD, 0xFE, 0xFF}) {
        EXPECT_EQ(GlyphCodeOfByte(b), 0x0101) << std::hex << int(b);
    }
}

TEST(HalfWidthJis, EntriesAreDistinctAndInRowsOneThreeFive) {
    // Only the ideographic space appears twice (0x20, and 0x7F shared with
    // 0xA0); every code lies in the first file, rows 1, 3 or 5.
    std::set<std::uint16_t> distinct;
    for (std::uint16_t jis : HalfWidthJis) {
        const unsigned row = (jis >> 8) - 0x20;
        const unsigned cell = (jis & 0xFF) - 0x20;
        EXPECT_TRUE(row == 1 || row == 3 || row == 5) << std::hex << jis;
        EXPECT_TRUE(cell >= 1 && cell <= 94) << std::hex << jis;
        distinct.insert(jis);
    }
    EXPECT_EQ(distinct.size(), HalfWidthJis.size() - 1);
    EXPECT_EQ(HalfWidthJis[0], 0x2121);
    EXPECT_EQ(HalfWidthJis[95], 0x2121);
}

TEST(NextCharacter, SplitsTextFrontToBack) {
    struct Case {
        std::string text;
        std::vector<Character> characters;
    };
    const Case cases[] = {
        {"\x41\x82\xA0", {{0x0321, false}, {0x0402, true}}},
        {"\x81\x81", {{0x0141, true}}},  // the trail 0x81 is no lead byte
        {"\x81\x81\x81\x81", {{0x0141, true}, {0x0141, true}}},
        {"\x8A\xBF\x20", {{0x1421, true}, {0x0101, false}}},
        {"\x82", {{0x0000, true}}},  // lead byte without trail
        {"A\x82", {{0x0321, false}, {0x0000, true}}},
        {"\x82\x0D", {{GlyphCodeOfPair(0x82, 0x0D), true}}},  // any byte is a trail
        {std::string("\x00\x80\xFD", 3), {{0x0101, false}, {0x0101, false}, {0x0101, false}}},
        {"\xB1\xDE", {{0x0502, false}, {0x010B, false}}},  // half-width katakana are single bytes
        {"A\xFB\xFC\x87\x40", {{0x0321, false}, {0x5C42, true}, {0x0D01, true}}},  // 髙 as its twin, ①
        {"\xFA", {{0x0000, true}}},  // an IBM lead byte without trail
    };
    for (const Case& c : cases) {
        std::vector<Character> got;
        std::size_t pos = 0;
        while (pos < c.text.size()) got.push_back(NextCharacter(c.text, pos));
        EXPECT_EQ(pos, c.text.size());
        ASSERT_EQ(got.size(), c.characters.size()) << "text of " << c.text.size() << " bytes";
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].code, c.characters[i].code) << i;
            EXPECT_EQ(got[i].fullWidth, c.characters[i].fullWidth) << i;
        }
    }
}

}  // namespace
}  // namespace font
