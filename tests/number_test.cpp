#include "util/number.h"

#include <gtest/gtest.h>

#include <string>

#include "util/real_text.h"

namespace {

using util::NumberValue;
using util::TextToReal;
using util::UpperCase;

struct TextCase {
    std::string text;
    std::string expected;
};

TEST(UpperCaseTest, Cases) {
    const TextCase cases[] = {
        {"-w5", "-W5"},
        {"", ""},
        {"abcdefghijklmnopqrstuvwxyz", "ABCDEFGHIJKLMNOPQRSTUVWXYZ"},
        {"MiXeD 12 font=abc", "MIXED 12 FONT=ABC"},
        // The bytes just outside "a".."z" stay: "`" 0x60 and "{" 0x7B.
        {"`{@[", "`{@["},
        // The second byte of a Shift-JIS character stays, also where it is a
        // letter: デ (83 66), ａ (82 81), the lead bytes at both ends of
        // their ranges; the letter after the pair is upper-cased.
        {"c:\\\x83\x66\x81\x5b\x83\x5e\\gothic", "C:\\\x83\x66\x81\x5b\x83\x5e\\GOTHIC"},
        {"\x82\x61x", "\x82\x61X"},
        {"\x83\x7a\x83\x7b", "\x83\x7a\x83\x7b"},
        {"\x81" "a" "\x9f" "b" "\xe0" "c" "\xfc" "d" "e", "\x81" "a" "\x9f" "b" "\xe0" "c" "\xfc" "d" "E"},
        // Bytes next to the lead ranges are single: the letter after them is
        // upper-cased.
        {"\x80" "a" "\xa0" "b" "\xdf" "c" "\xfd" "d", "\x80" "A" "\xa0" "B" "\xdf" "C" "\xfd" "D"},
        // A lead byte at the end has no second byte.
        {"a\x82", "A\x82"},
        {std::string("a\0b", 3), std::string("A\0B", 3)},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(UpperCase(c.text), c.expected);
    }
}

TEST(UpperCaseTest, EveryByteOnItsOwnAndBeforeALetter) {
    // Each byte alone, and each byte followed by "a": the "a" stays only
    // after a Shift-JIS lead byte.
    for (int b = 0; b < 256; ++b) {
        SCOPED_TRACE(b);
        const int expected = (b >= 0x61 && b <= 0x7A) ? b - 0x20 : b;
        const std::string alone = UpperCase(std::string(1, static_cast<char>(b)));
        ASSERT_EQ(alone.size(), 1u);
        EXPECT_EQ(static_cast<unsigned char>(alone[0]), expected);
        const bool lead = (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
        const std::string pair = UpperCase(std::string(1, static_cast<char>(b)) + "a");
        EXPECT_EQ(pair[1], lead ? 'a' : 'A');
    }
}

struct RealCase {
    std::string text;
    double expected;
};

TEST(TextToRealTest, Grammar) {
    const RealCase cases[] = {
        {"  12.5", 12.5},
        {"-.5", -0.5},
        {"5.", 5.0},
        {"1e3", 1000.0},
        {"+7", 7.0},
        {"12.5 ", 0.0},
        {"1.2.3", 0.0},
        {"", 0.0},
        {"    ", 0.0},
        {"1E", 0.0},
        {"1E+", 0.0},
        {"1E-", 0.0},
        {"1E-3", 0.001},
        {"1e+3", 1000.0},
        {"2.5E-0", 2.5},
        {"12", 12.0},
        {"0", 0.0},
        {"-0", 0.0},
        {"0.125", 0.125},
        {"  -3.25e1", -32.5},
        {"123.456", 123.456},
        {"0.1", 0.1},
        // Only the blank 0x20 may lead; nothing may follow.
        {"\t5", 0.0},
        {"5\t", 0.0},
        {"5x", 0.0},
        {"- 5", 0.0},
        {"++5", 0.0},
        {"+-5", 0.0},
        {"-", 0.0},
        {"+", 0.0},
        {"e5", 0.0},
        {"E", 0.0},
        {"1e3.5", 0.0},
        {"1e3e1", 0.0},
        {"1,5", 0.0},
        {"0x10", 0.0},
        {"1d3", 0.0},
        {std::string("5\0", 2), 0.0},
        // A lone point is a mantissa without digits: zero.
        {".", 0.0},
        {"-.e5", 0.0},
    };
    for (const RealCase& c : cases) {
        SCOPED_TRACE("\"" + c.text + "\"");
        EXPECT_EQ(TextToReal(c.text), c.expected);
    }
}

TEST(TextToRealTest, ExponentRange) {
    const RealCase cases[] = {
        // 10^-25 * 10^63 = 10^38 is allowed, the same value with exponent 64 not.
        {"0.0000000000000000000000001E63", 1e38},
        {"0.00000000000000000000000001E64", 0.0},
        {"1000000000000000000000000000000E-63", 1e-33},
        {"10000000000000000000000000000000E-64", 0.0},
        {"1E+63", 0.0},  // in the exponent range, beyond the value range
        // Long exponent digit strings neither overflow nor lose leading zeros.
        {"1E0000000000000000000000000000000000000000000000000003", 1000.0},
        {"1E-000000000000000000000000000000000000000000000000002", 0.01},
        {"1E99999999999999999999999999999999999999", 0.0},
        {"1E-99999999999999999999999999999999999999", 0.0},
        {"0.0000000000000000000000001E18446744073709551679", 0.0},
        {"1E4294967299", 0.0},
    };
    for (const RealCase& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(TextToReal(c.text), c.expected);
    }
}

TEST(TextToRealTest, MantissaDigitsAsOneWholeNumber) {
    // kRealMax is 2^127 = 170141183460469231731687303715884105728.
    ASSERT_EQ(util::kRealMax, 0x1p127);
    const RealCase cases[] = {
        // 39 digits that stay below the range.
        {"123456789012345678901234567890123456789", 1.2345678901234568e38},
        {"1.00000000000000000000000000000000000000", 1.0},
        {"1.70000000000000000000000000000000000000", 1.7},
        {"170141183460469231731687303715884105728", 0x1p127},
        {"1.70141183460469231731687303715884105728", 1.7014118346046923},
        // 39 digits whose whole number exceeds the range, small value or not.
        {"170141183460469231731687303715884105729", 0.0},
        {"1.70141183460469231731687303715884105729", 0.0},
        {"2.00000000000000000000000000000000000000", 0.0},
        {"200000000000000000000000000000000000000", 0.0},
        // More than 39 digits after the leading zeros, trailing zeros counted.
        {"1234567890123456789012345678901234567890", 0.0},
        {"1.000000000000000000000000000000000000000", 0.0},
        {"0.0000001000000000000000000000000000000000000000", 0.0},
        {"-1.000000000000000000000000000000000000000", 0.0},
        // Leading zeros, before and after the point, do not count.
        {"000000000000000000000000000000000000000000001.5", 1.5},
        {"0.0000000000000000000000000000000000000000000000000012345E55", 12345.0},
        {"-00000000000000000000000000000000000000000000000000000000000000000", 0.0},
    };
    for (const RealCase& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(TextToReal(c.text), c.expected);
    }
}

TEST(TextToRealTest, ValueRange) {
    const RealCase cases[] = {
        {"1.7E38", 1.7e38},
        {"-1.7E38", -1.7e38},
        {"2E38", 0.0},
        {"-2E38", 0.0},
        {"1E39", 0.0},
        // Rounded to the nearest double first: up to 1.7014118346046925E38
        // the value is 2^127, from ...26E38 it is the next double above.
        {"1.7014118346046923E38", 0x1p127},
        {"1.7014118346046925E38", 0x1p127},
        {"1.7014118346046926E38", 0.0},
        {"1.7014118346046927E38", 0.0},
        // The small end: 2.9387358770557188E-39 rounds to 2^-128, ...85E-39
        // to the double below it.
        {"2.9387358770557188E-39", 0x1p-128},
        {"-2.9387358770557188E-39", -0x1p-128},
        {"2.9387358770557185E-39", 0.0},
        {"3E-39", 3e-39},
        {"2.9E-39", 0.0},
        {"-1E-39", 0.0},
        {"1E-40", 0.0},
        {"0.0000000000000000000000000000000000000000000000001", 0.0},
        {"1E-38", 1e-38},
    };
    for (const RealCase& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(TextToReal(c.text), c.expected);
    }
}

TEST(TextToRealTest, RoundsToNearestDouble) {
    const RealCase cases[] = {
        // Just below and just above halfway between 1 and the next double.
        {"1.0000000000000001110223024625156540", 1.0},
        {"1.0000000000000001110223024625156541", 1.0000000000000002},
        // Exact halfway cases go to the even neighbour.
        {"9007199254740993", 9007199254740992.0},
        {"9007199254740995", 9007199254740996.0},
        // Around the midpoint 0.30000000000000001665334... of 0.3 and its
        // upper neighbour.
        {"0.30000000000000001665", 0.3},
        {"0.30000000000000001666", 0.30000000000000004},
    };
    for (const RealCase& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(TextToReal(c.text), c.expected);
    }
}

TEST(NumberValueTest, Cases) {
    const RealCase cases[] = {
        {"", 0.0},
        // Hexadecimal after "$".
        {"$1F", 31.0},
        {"$1f", 31.0},
        {"$", 0.0},
        {"$G1", 0.0},
        {"$1G2", 1.0},
        {"$FFFF", 65535.0},
        {"$00ff", 255.0},
        {"$abcdef", 11259375.0},
        {"$ABCDEF09", 2882400009.0},
        {"$10 ", 16.0},
        {"$ 1", 0.0},
        {"$-1", 0.0},
        {"$FFFFFFFFFFFFFFFFFFFF", 0x1p80},
        // Decimal front part.
        {"-$5", 0.0},
        {".5", 0.5},
        {"007", 7.0},
        {"-15", -15.0},
        {" 5", 0.0},
        {"+5", 0.0},
        {"12.5mm", 12.5},
        {"12.5 mm", 12.5},
        {"1e3", 1.0},
        {"1.5E3", 1.5},
        {"1.2.3", 0.0},
        {"1.2.3x", 0.0},
        {"-", 0.0},
        {"--5", 0.0},
        {"5-3", 5.0},
        {"-5-3", -5.0},
        {"-.25x", -0.25},
        {".", 0.0},
        {"x5", 0.0},
        {"1234567890123456789012345678901234567890", 0.0},
        {"2000000000000000000000000000000000000000", 0.0},
        {"100000000000000000000000000000000000000", 1e38},
    };
    for (const RealCase& c : cases) {
        SCOPED_TRACE("\"" + c.text + "\"");
        EXPECT_EQ(NumberValue(c.text), c.expected);
    }
}

}  // namespace
