/*
 * Checks the mapping between Unicode, JIS row-and-cell codes and Shift-JIS pairs together with the
 * conversion of whole UTF-8 texts. Small tables of known characters go through the lookups in both
 * directions and then through Utf8ToShiftJis, so the single-code functions and the text conversion
 * have to agree. Sweeps over the grid of 94 rows by 94 cells then cover what the tables leave out.
 * Two sets are kept apart: UnicodeOfJis and JisOfUnicode know JIS X 0208 only, while
 * UnicodeOfExtensionJis, CodePage932JisOfUnicode and the text conversion also take in rows 13 and
 * 89 to 92. A lookup answers 0 for "no such code".
 */
#include "font/jis_unicode.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "font/codes.h"

namespace font {
namespace {

// Plain UTF-8 encoder for building inputs; the code point must be valid.
std::string Utf8(char32_t cp) {
  std::string s;
  if (cp < 0x80) {
    s += static_cast<char>(cp);
  } else if (cp < 0x800) {
    s += static_cast<char>(0xC0 | (cp >> 6));
    s += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    // For U+3042 the three bytes are E3 (0xE0 | 3), 81 (0x80 | 1) and 82 (0x80 | 2).
    s += static_cast<char>(0xE0 | (cp >> 12));
    s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    s += static_cast<char>(0xF0 | (cp >> 18));
    s += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (cp & 0x3F));
  }
  return s;
}

std::string PairBytes(std::uint16_t pair) {
  // The lead byte comes first: 0x82A0 becomes 82 A0. The braces matter, since with parentheses two
  // chars would be taken as a count and a fill character.
  return std::string{static_cast<char>(pair >> 8), static_cast<char>(pair & 0xFF)};
}

std::string Hex(const std::string& bytes) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string s;
  // The loop variable is unsigned because a plain char above 0x7F may be negative, and the shift
  // would then index outside kDigits. Comparing hex text also keeps failure messages readable
  // where raw Shift-JIS would not be.
  for (unsigned char b : bytes) {
    if (!s.empty()) s += ' ';
    s += kDigits[b >> 4];
    s += kDigits[b & 0xF];
  }
  return s;
}

// The JIS codes as EUC-JP gives them (each byte less 0x80), the pairs as
// code page 932 gives them (Python's euc_jp and cp932 codecs).
struct Known {
  const char* name;
  char32_t unicode;
  std::uint16_t jis;
  std::uint16_t sjis;
};

// The pairs can be checked by hand. Two rows share a lead byte, the odd one with trails from 0x40
// and the even one from 0x9F. Hiragana a, 0x2422, is row 4 cell 2: rows 3 and 4 have lead 0x82,
// and the trail is 0x9F + 1 = 0xA0.
constexpr Known kKnown[] = {
    {"ideographic space", 0x3000, 0x2121, 0x8140},
    {"hiragana a", 0x3042, 0x2422, 0x82A0},
    {"kan", 0x6F22, 0x3441, 0x8ABF},
    {"fullwidth A", 0xFF21, 0x2341, 0x8260},
    {"geta mark", 0x3013, 0x222E, 0x81AC},
    {"fullwidth yen", 0xFFE5, 0x216F, 0x818F},
    {"katakana small ke", 0x30F6, 0x2576, 0x8396},
    {"greek omega", 0x03A9, 0x2638, 0x83B6},
    {"last of row 8", 0x2542, 0x2840, 0x84BE},
    {"first of row 16", 0x4E9C, 0x3021, 0x889F},
    {"last of level 1 (ude)", 0x8155, 0x4F53, 0x9872},
    {"first of level 2", 0x5F0C, 0x5021, 0x989F},
    {"last of row 84", 0x7199, 0x7426, 0xEAA4},
    // The trail's edges: an odd row's cells 63 and 64 either side of 0x7F,
    // its cell 94, an even row's cell 1; the lead's step to 0xE0.
    {"yen kanji, odd row cell 63", 0x5186, 0x315F, 0x897E},
    {"garden, odd row cell 64", 0x5712, 0x3160, 0x8980},
    {"respond, odd row cell 94", 0x5FDC, 0x317E, 0x899E},
    {"first of row 64, an even row", 0x71F9, 0x6021, 0xE09F},
    {"last of row 62", 0x6ECC, 0x5E7E, 0x9FFC},
    {"first of row 63", 0x6F3E, 0x5F21, 0xE040},
    {"last of row 63", 0x71FC, 0x5F7E, 0xE09E},
};

TEST(JisUnicodeTest, KnownCharactersBothWays) {
  for (const Known& k : kKnown) {
    SCOPED_TRACE(k.name);
    EXPECT_EQ(UnicodeOfJis(k.jis), k.unicode);
    EXPECT_EQ(JisOfUnicode(k.unicode), k.jis);
    EXPECT_EQ(ShiftJisOfJis(k.jis), k.sjis);
    EXPECT_EQ(SjisToJis(k.sjis), k.jis);
    // A character added to kKnown must therefore not be one of the six with a second spelling;
    // those belong in kAlternatePairs.
    EXPECT_EQ(AlternateUnicodeOfJis(k.jis), 0u);
    std::string out;
    ASSERT_TRUE(Utf8ToShiftJis(Utf8(k.unicode), out));
    EXPECT_EQ(Hex(out), Hex(PairBytes(k.sjis)));
  }
}

TEST(JisUnicodeTest, UnassignedAndInvalidCodesGiveZero) {
  // These lie inside the grid but have no character, so the lookups give 0 while the pair is still
  // computed.
  const std::uint16_t unassigned[] = {
      0x222F,  // row 2 cell 15
      0x2841,  // row 8 cell 33
      0x2921,  // row 9
      0x2F7E,  // row 15 cell 94
      0x4F54,  // row 47 just after the last level-1 kanji
      0x7427,  // row 84 just after its last character
      0x7E7E,  // row 94 cell 94
  };
  for (std::uint16_t jis : unassigned) {
    SCOPED_TRACE(jis);
    EXPECT_EQ(UnicodeOfJis(jis), 0u);
    EXPECT_EQ(AlternateUnicodeOfJis(jis), 0u);
    EXPECT_NE(ShiftJisOfJis(jis), 0u);  // the arithmetic still applies
  }
  // Here at least one byte is outside 0x21 to 0x7E, so the code names no cell. 0x8140 is a
  // Shift-JIS pair and 0xA1A1 has the high bits of EUC-JP set; neither may be taken for a JIS
  // code.
  const std::uint16_t invalid[] = {0x0000, 0x2020, 0x2120, 0x217F, 0x2021,
                                   0x7F21, 0x8140, 0xA1A1, 0xFFFF};
  for (std::uint16_t jis : invalid) {
    SCOPED_TRACE(jis);
    EXPECT_EQ(UnicodeOfJis(jis), 0u);
    EXPECT_EQ(AlternateUnicodeOfJis(jis), 0u);
    EXPECT_EQ(ShiftJisOfJis(jis), 0u);
  }
}

// The standard spelling is the one UnicodeOfJis returns; the alternate is code page 932's. Both
// lead back to the same code, so the way from Unicode to JIS merges them.
struct AlternatePair {
  const char* name;
  std::uint16_t jis;
  char32_t standard;
  char32_t alternate;
};

constexpr AlternatePair kAlternatePairs[] = {
    {"wave dash", 0x2141, 0x301C, 0xFF5E},
    {"double vertical line", 0x2142, 0x2016, 0x2225},
    {"minus sign", 0x215D, 0x2212, 0xFF0D},
    {"cent sign", 0x2171, 0x00A2, 0xFFE0},
    {"pound sign", 0x2172, 0x00A3, 0xFFE1},
    {"not sign", 0x224C, 0x00AC, 0xFFE2},
};

TEST(JisUnicodeTest, SixCharactersAcceptBothSpellings) {
  for (const AlternatePair& a : kAlternatePairs) {
    SCOPED_TRACE(a.name);
    EXPECT_EQ(UnicodeOfJis(a.jis), a.standard);
    EXPECT_EQ(AlternateUnicodeOfJis(a.jis), a.alternate);
    EXPECT_EQ(JisOfUnicode(a.standard), a.jis);
    EXPECT_EQ(JisOfUnicode(a.alternate), a.jis);
    const std::string expected = PairBytes(ShiftJisOfJis(a.jis));
    for (char32_t cp : {a.standard, a.alternate}) {
      std::string out;
      ASSERT_TRUE(Utf8ToShiftJis(Utf8(cp), out));
      EXPECT_EQ(Hex(out), Hex(expected));
    }
  }
  // Both wave dashes in one text: 0x2141 is row 1 cell 33, which gives lead 0x81 and trail 0x40 +
  // 32 = 0x60 for each.
  std::string out;
  ASSERT_TRUE(Utf8ToShiftJis(Utf8(0x301C) + Utf8(0xFF5E), out));
  EXPECT_EQ(Hex(out), "81 60 81 60");
}

TEST(JisUnicodeTest, NoOtherCodeHasAnAlternate) {
  // The counter is wider than the code on purpose: a 16-bit one would wrap from 0xFFFF to 0 and
  // the loop would not end.
  for (std::uint32_t jis = 0; jis <= 0xFFFF; ++jis) {
    bool listed = false;
    for (const AlternatePair& a : kAlternatePairs) listed |= (a.jis == jis);
    if (listed) continue;
    ASSERT_EQ(AlternateUnicodeOfJis(static_cast<std::uint16_t>(jis)), 0u)
        << "JIS 0x" << std::hex << jis;
  }
}

TEST(JisUnicodeTest, ReverseSolidusHasOneSpelling) {
  EXPECT_EQ(UnicodeOfJis(0x2140), 0xFF3Cu);
  EXPECT_EQ(AlternateUnicodeOfJis(0x2140), 0u);
  EXPECT_EQ(JisOfUnicode(0xFF3C), 0x2140u);
  // The ASCII backslash is no second spelling of the fullwidth one. In text it stays the single
  // byte 5C, while U+FF3C becomes the pair 81 5F.
  EXPECT_EQ(JisOfUnicode(0x005C), 0u);
  std::string out;
  ASSERT_TRUE(Utf8ToShiftJis(Utf8(0xFF3C) + "\\", out));
  EXPECT_EQ(Hex(out), "81 5F 5C");
}

TEST(JisUnicodeTest, WholeTableRoundTrips) {
  // One element more than there are rows, so that rows can be used as indexes from 1; element 0
  // stays unused.
  int per_row[95] = {};
  for (int row = 1; row <= 94; ++row) {
    for (int cell = 1; cell <= 94; ++cell) {
      // Row 16 cell 1 becomes 0x3021: each number is shifted by 0x20 into the range 0x21 to 0x7E.
      const auto jis = static_cast<std::uint16_t>(((row + 0x20) << 8) | (cell + 0x20));
      const char32_t cp = UnicodeOfJis(jis);
      if (cp == 0) {
        EXPECT_EQ(AlternateUnicodeOfJis(jis), 0u) << "JIS 0x" << std::hex << jis;
        continue;
      }
      ++per_row[row];
      ASSERT_LE(cp, 0xFFFFu) << "JIS 0x" << std::hex << jis;
      // Getting the same code back also proves that no two codes give the same character.
      ASSERT_EQ(JisOfUnicode(cp), jis) << "U+" << std::hex << cp;
      // No JIS X 0208 character collides with a single-byte spelling.
      EXPECT_GE(cp, 0x80u);
      // The half-width katakana become one byte each in the conversion.
      EXPECT_FALSE(cp >= 0xFF61 && cp <= 0xFF9F) << "U+" << std::hex << cp;
      // The yen sign and the overline likewise become the single bytes 5C and 7E, so a JIS code
      // must not claim them as well.
      EXPECT_NE(cp, 0x00A5u);
      EXPECT_NE(cp, 0x203Eu);
      std::string out;
      ASSERT_TRUE(Utf8ToShiftJis(Utf8(cp), out));
      ASSERT_EQ(Hex(out), Hex(PairBytes(ShiftJisOfJis(jis))));
    }
  }
  int total = 0;
  for (int row = 1; row <= 94; ++row) {
    const bool assigned_row = (row <= 8) || (row >= 16 && row <= 84);
    EXPECT_EQ(per_row[row] > 0, assigned_row) << "row " << row;
    total += per_row[row];
  }
  // The parts add up: level 1 has 31 full rows and 51 characters in row 47, 2965 in all; level 2
  // has 36 full rows and 6 in row 84, 3390. With the 524 characters of rows 1 to 8 that makes
  // 6879.
  EXPECT_EQ(total, 6879);
  // Complete rows of kanji and kana.
  EXPECT_EQ(per_row[16], 94);
  EXPECT_EQ(per_row[47], 51);
  EXPECT_EQ(per_row[84], 6);
  EXPECT_EQ(per_row[4], 83);
  EXPECT_EQ(per_row[5], 86);
}

TEST(JisUnicodeTest, AlternateSpellingsAreNotStandardSpellings) {
  for (const AlternatePair& a : kAlternatePairs) {
    for (int row = 1; row <= 94; ++row) {
      for (int cell = 1; cell <= 94; ++cell) {
        const auto jis = static_cast<std::uint16_t>(((row + 0x20) << 8) | (cell + 0x20));
        // If an alternate were some code's standard character too, JisOfUnicode would have two
        // answers for it.
        ASSERT_NE(UnicodeOfJis(jis), a.alternate) << a.name;
      }
    }
  }
}

// Every code, through the reading programs' own SjisToJis and back.
TEST(JisUnicodeTest, ShiftJisArithmeticInvertsForEveryCode) {
  for (int row = 1; row <= 94; ++row) {
    for (int cell = 1; cell <= 94; ++cell) {
      const auto jis = static_cast<std::uint16_t>(((row + 0x20) << 8) | (cell + 0x20));
      const std::uint16_t pair = ShiftJisOfJis(jis);
      const int lead = pair >> 8;
      const int trail = pair & 0xFF;
      // Leads skip 0xA0 to 0xDF, where the half-width katakana have their single bytes, and trails
      // skip 0x7F. For 0x317E, row 17 cell 94, the lead is 0x81 + 8 = 0x89 and the trail 0x40 + 93
      // = 0x9D, moved to 0x9E because it is past 0x7F.
      ASSERT_TRUE((lead >= 0x81 && lead <= 0x9F) || (lead >= 0xE0 && lead <= 0xEF))
          << "JIS 0x" << std::hex << jis;
      ASSERT_TRUE(trail >= 0x40 && trail <= 0xFC && trail != 0x7F)
          << "JIS 0x" << std::hex << jis;
      // As each code comes back from its pair, no two of the 8836 codes share one.
      ASSERT_EQ(SjisToJis(pair), jis) << "JIS 0x" << std::hex << jis;
    }
  }
}

// The texts are std::string and not char pointers because one case holds a zero byte and gives its
// length, 6, explicitly.
struct Conversion {
  const char* name;
  std::string input;
  std::string expected;
};

TEST(JisUnicodeTest, ConvertsMixedText) {
  // The inputs are typed as characters, so this source has to be compiled as UTF-8. Some expected
  // strings are split in two because a hex escape takes in every hex digit that follows:
  // "\x5B333m" would be read as one escape.
  const Conversion cases[] = {
      {"empty", "", ""},
      {"ascii", "Hello, world! ~\\ 0123", "Hello, world! ~\\ 0123"},
      {"control bytes", std::string("a\0b\t\n\x7F", 6), std::string("a\0b\t\n\x7F", 6)},
      {"kanji and kana", "漢字かなカナ",
       "\x8A\xBF\x8E\x9A\x82\xA9\x82\xC8\x83\x4A\x83\x69"},
      {"ascii then kana", "Aあ", "\x41\x82\xA0"},
      {"word with digits", "東京タワー333m",
       "\x93\x8C\x8B\x9E\x83\x5E\x83\x8F\x81\x5B" "333m"},
      {"half-width katakana", "ｱｲｳ ｶﾞ", "\xB1\xB2\xB3 \xB6\xDE"},
      {"half-width range ends", "｡ﾟ", "\xA1\xDF"},
      {"yen and overline", "¥100‾", "\x5C" "100\x7E"},
      {"fullwidth yen stays double", "￥", "\x81\x8F"},
      {"half and full width A", "AＡ", "\x41\x82\x60"},
      {"all kinds", "x=漢ｶﾅ¥", "x=\x8A\xBF\xB6\xC5\x5C"},
  };
  for (const Conversion& c : cases) {
    SCOPED_TRACE(c.name);
    // The earlier contents must be gone afterwards: a successful call replaces the output and does
    // not append to it.
    std::string out = "previous contents";
    ASSERT_TRUE(Utf8ToShiftJis(c.input, out));
    EXPECT_EQ(Hex(out), Hex(c.expected));
  }
}

TEST(JisUnicodeTest, UnmappableCharactersBecomeGeta) {
  // 81 AC is the pair of the geta mark, 0x222E. An unmappable character does not make the call
  // fail, and it gives one geta however many bytes it took: the four-byte emoji in the mixed case
  // becomes a single 81 AC between a and b.
  const Conversion cases[] = {
      {"emoji", "\xF0\x9F\x98\x80", "\x81\xAC"},
      {"e acute", "\xC3\xA9", "\x81\xAC"},
      {"parenthesized digit one", "⑴", "\x81\xAC"},
      {"user-defined area", "\xEE\x80\x80", "\x81\xAC"},
      {"kanji outside the set", "丂", "\x81\xAC"},
      {"C1 control U+0080", "\xC2\x80", "\x81\xAC"},
      {"just below half-width kana", "\xEF\xBD\xA0", "\x81\xAC"},
      {"just above half-width kana", "\xEF\xBE\xA0", "\x81\xAC"},
      {"last before surrogates", "\xED\x9F\xBF", "\x81\xAC"},
      {"first after surrogates", "\xEE\x80\x80", "\x81\xAC"},
      {"highest code point", "\xF4\x8F\xBF\xBF", "\x81\xAC"},
      {"mixed", "a\xF0\x9F\x98\x80" "b\xC3\xA9" "あ", "a\x81\xAC" "b\x81\xAC\x82\xA0"},
  };
  for (const Conversion& c : cases) {
    SCOPED_TRACE(c.name);
    std::string out;
    ASSERT_TRUE(Utf8ToShiftJis(c.input, out));
    EXPECT_EQ(Hex(out), Hex(c.expected));
  }
}

struct Extension {
  const char* name;
  char32_t unicode;
  std::uint16_t jis;   // its code in row 13 or rows 89 to 92
  std::uint16_t sjis;  // the pair of jis
};

// The pairs follow the same arithmetic as JIS X 0208's. Row 92 cell 81, 0x7C71, has lead 0x81 + 45
// + 0x40 = 0xEE, the last step jumping over the katakana bytes, and trail 0x9F + 80 = 0xEF.
constexpr Extension kExtensions[] = {
    {"circled digit one, first of row 13", 0x2460, 0x2D21, 0x8740},
    {"roman numeral three", 0x2162, 0x2D37, 0x8756},
    {"square millimetre", 0x339C, 0x2D50, 0x876F},
    {"numero sign", 0x2116, 0x2D62, 0x8782},
    {"parenthesized ideograph stock", 0x3231, 0x2D6A, 0x878A},
    {"first of row 89", 0x7E8A, 0x7921, 0xED40},
    {"saki", 0xFA11, 0x7975, 0xED95},
    {"taka with the ladder", 0x9AD9, 0x7C62, 0xEEE0},
    {"small roman numeral one", 0x2170, 0x7C71, 0xEEEF},
    {"fullwidth quotation mark, last of row 92", 0xFF02, 0x7C7E, 0xEEFC},
};

TEST(JisUnicodeTest, ExtensionCharactersBothWays) {
  for (const Extension& e : kExtensions) {
    SCOPED_TRACE(e.name);
    EXPECT_EQ(UnicodeOfExtensionJis(e.jis), e.unicode);
    // The strict lookups must go on answering 0 for these characters, so that a caller can tell
    // JIS X 0208 from the wider set.
    EXPECT_EQ(UnicodeOfJis(e.jis), 0u);
    EXPECT_EQ(JisOfUnicode(e.unicode), 0u);  // not JIS X 0208
    EXPECT_EQ(CodePage932JisOfUnicode(e.unicode), e.jis);
    EXPECT_EQ(ShiftJisOfJis(e.jis), e.sjis);
    std::string out;
    ASSERT_TRUE(Utf8ToShiftJis(Utf8(e.unicode), out));
    EXPECT_EQ(Hex(out), Hex(PairBytes(e.sjis)));
  }
}

// Two codes can give the same character, but the way back has one answer, and JIS X 0208 wins.
// "Because" is found at 0x2D7A as well, yet it converts through 0x2268 to 81 E6.
TEST(JisUnicodeTest, CharactersGivenTwiceTakeTheirJisX0208Code) {
  const struct {
    const char* name;
    char32_t unicode;
    std::uint16_t extension;  // its second code, in row 13 or 92
    std::uint16_t jis;        // its JIS X 0208 code
  } cases[] = {
      {"approximately equal", 0x2252, 0x2D70, 0x2262},
      {"because", 0x2235, 0x2D7A, 0x2268},
      {"union, last of row 13", 0x222A, 0x2D7C, 0x2240},
      {"fullwidth not sign (alternate spelling)", 0xFFE2, 0x7C7B, 0x224C},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(UnicodeOfExtensionJis(c.extension), c.unicode);
    EXPECT_EQ(CodePage932JisOfUnicode(c.unicode), c.jis);
    std::string out;
    ASSERT_TRUE(Utf8ToShiftJis(Utf8(c.unicode), out));
    EXPECT_EQ(Hex(out), Hex(PairBytes(ShiftJisOfJis(c.jis))));
  }
}

TEST(JisUnicodeTest, ExtensionRowsRoundTrip) {
  int per_row[95] = {};
  int twice = 0;
  for (int row = 1; row <= 94; ++row) {
    for (int cell = 1; cell <= 94; ++cell) {
      const auto jis = static_cast<std::uint16_t>(((row + 0x20) << 8) | (cell + 0x20));
      const char32_t cp = UnicodeOfExtensionJis(jis);
      if (cp == 0) continue;
      ++per_row[row];
      // The two tables must not overlap: a code belongs to one of them at most.
      ASSERT_EQ(UnicodeOfJis(jis), 0u) << "JIS 0x" << std::hex << jis;
      const std::uint16_t back = CodePage932JisOfUnicode(cp);
      if (back == jis) continue;
      // Given twice: the other code is JIS X 0208's.
      ++twice;
      // The alternate is needed for the not sign: 0x7C7B gives U+FFE2, which goes back to 0x224C,
      // whose standard character is U+00AC. A character with no way back fails here too, since
      // code 0 gives 0 in both lookups.
      EXPECT_TRUE(UnicodeOfJis(back) == cp || AlternateUnicodeOfJis(back) == cp)
          << "JIS 0x" << std::hex << jis << " U+" << cp << " back to 0x" << back;
    }
  }
  for (int row = 1; row <= 94; ++row) {
    const bool extension_row = row == 13 || (row >= 89 && row <= 92);
    EXPECT_EQ(per_row[row] > 0, extension_row) << "row " << row;
  }
  // Row 13 has gaps at 0x2D3F, 0x2D57 to 0x2D5E, 0x2D7D and 0x2D7E, eleven cells, which leaves 83
  // of 94.
  EXPECT_EQ(per_row[13], 83);
  // Three full rows make 282, and row 92 without 0x7C6F and 0x7C70 has 92 more.
  EXPECT_EQ(per_row[89] + per_row[90] + per_row[91] + per_row[92], 374);
  EXPECT_EQ(twice, 10);  // nine in row 13, the not sign in row 92
  const std::uint16_t unassigned[] = {0x2D3F, 0x2D57, 0x2D5E, 0x2D7D, 0x2D7E, 0x7C6F, 0x7C70};
  for (std::uint16_t jis : unassigned) EXPECT_EQ(UnicodeOfExtensionJis(jis), 0u) << std::hex << jis;
  // These fall outside the extension rows or the cell range; 0x8740 is the pair of 0x2D21 and not
  // a JIS code. The list's elements are int, hence the cast.
  for (std::uint16_t jis : {0x0000, 0x2D20, 0x2D7F, 0x7D21, 0x8740, 0xFFFF}) {
    EXPECT_EQ(UnicodeOfExtensionJis(static_cast<std::uint16_t>(jis)), 0u) << std::hex << jis;
  }
}

TEST(JisUnicodeTest, ConvertsTextByCodePage932) {
  // In the third case U+FFE2 and U+00AC both end as 81 CA, the pair of 0x224C, and not as the pair
  // of the second code in row 92.
  const Conversion cases[] = {
      {"circled one, taka, small roman one", "①髙ⅰ", "\x87\x40\xEE\xE0\xEE\xEF"},
      {"roman one, stock, numero", "Ⅰ㈱№", "\x87\x54\x87\x8A\x87\x82"},
      {"because and not sign in JIS X 0208", "∵￢¬", "\x81\xE6\x81\xCA\x81\xCA"},
      {"with ascii and kana", "A①ｱ", "A\x87\x40\xB1"},
  };
  for (const Conversion& c : cases) {
    SCOPED_TRACE(c.name);
    std::string out;
    ASSERT_TRUE(Utf8ToShiftJis(c.input, out));
    EXPECT_EQ(Hex(out), Hex(c.expected));
  }
}

// The conversion is all or nothing. In the last case five good characters come before the bad
// bytes, and still nothing of them may reach the output.
TEST(JisUnicodeTest, RejectsInvalidUtf8AndLeavesOutputAlone) {
  // Several cases sit just past a limit whose good side is tested among the geta cases: ED 9F BF
  // is accepted and ED A0 80 is not, F4 8F BF BF is accepted and F4 90 80 80 is not. The Shift-JIS
  // texts fail because 82 and 8A are continuation bytes without a lead.
  const struct {
    const char* name;
    std::string input;
  } cases[] = {
      {"overlong slash C0 AF", "\xC0\xAF"},
      {"overlong C1 BF", "\xC1\xBF"},
      {"overlong three bytes", "\xE0\x80\xAF"},
      {"overlong four bytes", "\xF0\x80\x80\xAF"},
      {"overlong U+FFFF in four bytes", "\xF0\x8F\xBF\xBF"},
      {"lone continuation 80", "\x80"},
      {"lone continuation BF", "\xBF"},
      {"truncated E3 81", "\xE3\x81"},
      {"truncated lead at end", "abc\xE3"},
      {"truncated four bytes", "\xF0\x9F\x98"},
      {"bad continuation", "\xE3\x41\x82"},
      {"two-byte lead then ascii", "\xC3" "A"},
      {"surrogate ED A0 80", "\xED\xA0\x80"},
      {"surrogate ED BF BF", "\xED\xBF\xBF"},
      {"above U+10FFFF", "\xF4\x90\x80\x80"},
      {"F5", "\xF5\x80\x80\x80"},
      {"F8", "\xF8\x88\x80\x80\x80"},
      {"FC", "\xFC\x84\x80\x80\x80\x80"},
      {"FE", "\xFE"},
      {"FF", "\xFF"},
      {"shift-jis a", "\x82\xA0"},
      {"shift-jis kan after ascii", "ok \x8A\xBF"},
      {"valid text then invalid", "あいう漢字\xC0\xAF"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string out = "untouched";
    EXPECT_FALSE(Utf8ToShiftJis(c.input, out));
    EXPECT_EQ(out, "untouched");
  }
}

TEST(JisUnicodeTest, AsciiAndUnlistedCodePointsHaveNoJisCode) {
  // Having no JIS code does not mean having no conversion: U+0041, U+00A5, U+203E and U+FF71
  // become single bytes in text. A surrogate and a value above U+10FFFF are included because the
  // lookups take any char32_t and must answer 0 for those as well.
  const char32_t none[] = {0x0000, 0x0041, 0x005C, 0x007E, 0x00A5, 0x203E,
                           0x00E9, 0xFF71, 0x2460, 0x4E02, 0xD800, 0xFFFF,
                           0x1F600, 0x110000};
  for (char32_t cp : none) {
    EXPECT_EQ(JisOfUnicode(cp), 0u) << "U+" << std::hex << static_cast<std::uint32_t>(cp);
    if (cp != 0x2460) {  // circled digit one is row 13's
      EXPECT_EQ(CodePage932JisOfUnicode(cp), 0u) << "U+" << std::hex << static_cast<std::uint32_t>(cp);
    }
  }
}

}  // namespace
}  // namespace font
