// Texts: names as configuration lines write them, and the check that tells
// a file saved in UTF-8 from Shift-JIS bytes.
#include <gtest/gtest.h>

#include <string>

#include "util/text.h"

namespace {

TEST(NameInText, QuotedNamesMayHoldBlanks) {
    struct Case {
        std::string text;
        bool endsAtBlank;
        std::string name;
    };
    const Case cases[] = {
        {"GOTHIC gothic (-F0)", true, "GOTHIC"},
        {"GOTHIC gothic (-F0)", false, "GOTHIC gothic (-F0)"},
        {"\"C:\\Program Files\\moji\\GOTHIC\" gothic", true, "C:\\Program Files\\moji\\GOTHIC"},
        {"\"C:\\Program Files\\moji\\GOTHIC\" gothic", false, "C:\\Program Files\\moji\\GOTHIC"},
        {"\"no closing quote", true, "no closing quote"},
        {"\"\"", true, ""},
        {"\"", false, ""},
        {"", true, ""},
        // A quote that does not begin the text is part of the name.
        {"a\"b c\"", true, "a\"b"},
        // Tabs are no blanks.
        {"a\tb c", true, "a\tb"},
        // A Shift-JIS name: no byte of it is a quote or a blank.
        {"\"\x83\x66\x81\x5b\x83\x5e\\x y\"", true, "\x83\x66\x81\x5b\x83\x5e\\x y"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(util::NameInText(c.text, c.endsAtBlank), c.name) << c.text << " " << c.endsAtBlank;
    }
}

TEST(IsUtf8WithNonAscii, TellsUtf8FromShiftJis) {
    struct Case {
        const char* name;
        std::string bytes;
        bool utf8;
    };
    const Case cases[] = {
        {"ASCII alone is not taken as UTF-8", "FONT=GOTHIC\r\n", false},
        {"empty", "", false},
        {"Japanese in UTF-8", "FONT=\xe3\x83\x87\xe3\x83\xbc\xe3\x82\xbf\\GOTHIC", true},
        {"two, three and four bytes", "\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80", true},
        {"the largest code point", "\xf4\x8f\xbf\xbf", true},
        {"Shift-JIS データ", "\x83\x66\x81\x5b\x83\x5e", false},
        {"Shift-JIS あい", "\x82\xa0\x82\xa2", false},
        {"half-width katakana", "\xb1\xb2", false},
        {"overlong two bytes", "\xc0\xaf", false},
        {"overlong three bytes", "\xe0\x9f\xbf", false},
        {"overlong four bytes", "\xf0\x8f\xbf\xbf", false},
        {"a surrogate", "\xed\xa0\x80", false},
        {"beyond U+10FFFF", "\xf4\x90\x80\x80", false},
        {"a lead byte at the end", "abc\xe3\x83", false},
        {"a continuation byte alone", "a\x80", false},
        {"a byte never in UTF-8", "\xff", false},
    };
    for (const Case& c : cases) EXPECT_EQ(util::IsUtf8WithNonAscii(c.bytes), c.utf8) << c.name;
}

}  // namespace
