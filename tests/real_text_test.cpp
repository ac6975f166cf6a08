/*
 * Checks the 17-character text that RealText makes of a double, first against a table worked out
 * by hand and then against ReferenceRealText. The same table is run through the reference as well,
 * because the two random tests take its answers as the truth. One of those draws bit patterns over
 * the whole range, the other stays close to decimal ties, where a single step between doubles
 * changes the last digit. Their generators have fixed seeds, so a failure comes back on the next
 * run.
 */
#include "util/real_text.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "tests/exact_decimal.h"

namespace {

using util::kRealMax;
using util::kRealMin;
using util::kRealTextSize;
using util::RealText;

// The text has a minus sign or a space, one digit, the point, ten digits, E, the exponent's sign
// and two exponent digits: 1+1+1+10+1+1+2 = 17 characters.
struct RealTextCase {
    const char* name;
    double value;
    const char* text;
};

// Every expected text was worked out from the exact binary value of the
// double, e.g. 1.00000000005 is 1.00000000005000000413... and its lower
// neighbour 1.00000000004999978209...
const RealTextCase kRealTextCases[] = {
    {"12.5", 12.5, " 1.2500000000E+01"},
    {"-0.001", -0.001, "-1.0000000000E-03"},
    {"1023", 1023.0, " 1.0230000000E+03"},
    {"zero", 0.0, " 0.0000000000E+00"},
    {"negative zero", -0.0, " 0.0000000000E+00"},
    {"one", 1.0, " 1.0000000000E+00"},
    {"minus one", -1.0, "-1.0000000000E+00"},
    {"5", 5.0, " 5.0000000000E+00"},
    {"0.5", 0.5, " 5.0000000000E-01"},
    {"1.5", 1.5, " 1.5000000000E+00"},
    // 0.1000000000000000055511...
    {"0.1", 0.1, " 1.0000000000E-01"},
    // 0.2999999999999999888977...: truncation 2.99999999999, rounds up.
    {"0.3", 0.3, " 3.0000000000E-01"},
    // The doubles around the rounding boundary 1.00000000005.
    {"nearest 1.00000000005 (above it)", 1.00000000005, " 1.0000000001E+00"},
    {"below 1.00000000005", 1.0000000000499998, " 1.0000000000E+00"},
    {"next above 1.00000000005", 1.0000000000500002, " 1.0000000001E+00"},
    // Around 9.99999999995: rounding up carries out of the first digit.
    {"nearest 9.99999999995 (above it)", 9.99999999995, " 1.0000000000E+01"},
    {"below 9.99999999995", 9.999999999949999, " 9.9999999999E+00"},
    {"next above 9.99999999995", 9.999999999950003, " 1.0000000000E+01"},
    {"-9.99999999995", -9.99999999995, "-1.0000000000E+01"},
    {"-below 9.99999999995", -9.999999999949999, "-9.9999999999E+00"},
    // Powers of ten and their neighbours.
    {"1e10", 1e10, " 1.0000000000E+10"},
    {"below 1e10", 9999999999.999998, " 1.0000000000E+10"},
    {"1e-5", 1e-5, " 1.0000000000E-05"},
    {"below 1e-5", 9.999999999999999e-06, " 1.0000000000E-05"},
    {"1e-10", 1e-10, " 1.0000000000E-10"},
    {"1e38", 1e38, " 1.0000000000E+38"},
    {"1e-38", 1e-38, " 1.0000000000E-38"},
    {"-1e-38", -1e-38, "-1.0000000000E-38"},
    {"3e-39", 3e-39, " 3.0000000000E-39"},
    // Exact decimal ties just past twelve digits: the 17-digit rounded
    // forms read ...500000 while the exact values are ...4999999999...
    {"0.966978072395", 0.966978072395, " 9.6697807239E-01"},
    {"3.91894696645e-5", 3.91894696645e-5, " 3.9189469664E-05"},
    {"7.34096129435e25", 7.34096129435e25, " 7.3409612943E+25"},
    {"1.00958727395e-37", 1.00958727395e-37, " 1.0095872739E-37"},
    // Twelve-digit integers: exact ties round half up, not to even.
    {"100000000005", 100000000005.0, " 1.0000000001E+11"},
    {"100000000004", 100000000004.0, " 1.0000000000E+11"},
    {"123456789025", 123456789025.0, " 1.2345678903E+11"},
    {"999999999995", 999999999995.0, " 1.0000000000E+12"},
    {"999999999994", 999999999994.0, " 9.9999999999E+11"},
    {"-100000000005", -100000000005.0, "-1.0000000001E+11"},
    // The small end of the range: 2^-128 = 2.93873587705571876992...E-39.
    {"kRealMin", 0x1p-128, " 2.9387358771E-39"},
    {"-kRealMin", -0x1p-128, "-2.9387358771E-39"},
    {"just below kRealMin", 2.9387358770557184e-39, " 0.0000000000E+00"},
    {"just above -kRealMin", -2.9387358770557184e-39, " 0.0000000000E+00"},
    {"tiny", 1e-300, " 0.0000000000E+00"},
    {"tiny negative", -1e-300, " 0.0000000000E+00"},
    // The large end: 2^127 = 1.70141183460469231731...E+38.
    {"kRealMax", 0x1p127, " 1.7014118346E+38"},
    {"-kRealMax", -0x1p127, "-1.7014118346E+38"},
    {"below kRealMax", 1.7014118346046921e38, " 1.7014118346E+38"},
};

TEST(RealTextTest, HardCases) {
    for (const RealTextCase& c : kRealTextCases) {
        SCOPED_TRACE(c.name);
        // The twelfth digit, truncated and not rounded, decides the eleventh. The double for
        // 0.966978072395 lies just below that decimal, so its twelve digits are 966978072394 and
        // the text ends in 7239; rounding to twelve digits first would give 395 and wrongly end in
        // 7240.
        EXPECT_EQ(RealText(c.value), std::string(c.text));
    }
}

// The lower limit belongs to the range: 2^-128 itself is written with its digits, and the next
// double towards zero is the first to be written as zero. Exact comparison is right here, as
// hexadecimal literals name powers of two without rounding.
TEST(RealTextTest, RangeConstantsAreThePowersOfTwo) {
    EXPECT_EQ(kRealMin, 0x1p-128);
    EXPECT_EQ(kRealMax, 0x1p127);
    EXPECT_EQ(RealText(kRealMin), " 2.9387358771E-39");
    EXPECT_EQ(RealText(std::nextafter(kRealMin, 0.0)), " 0.0000000000E+00");
}

TEST(RealTextTest, PointerFormWritesExactlySeventeenBytes) {
    // Three guard bytes on either side of the text show a write before its start or past its end.
    char buffer[kRealTextSize + 6];
    std::memset(buffer, '#', sizeof buffer);
    RealText(-12.5, buffer + 3);
    EXPECT_EQ(std::string(buffer, 3), "###");
    // The length is given because no terminating zero follows the text; the byte after it must
    // still be a guard.
    EXPECT_EQ(std::string(buffer + 3, kRealTextSize), "-1.2500000000E+01");
    EXPECT_EQ(std::string(buffer + 3 + kRealTextSize, 3), "###");
    EXPECT_EQ(RealText(7.0).size(), static_cast<std::size_t>(kRealTextSize));
}

using testing_support::ReferenceRealText;

// If this fails, mismatches in the random tests below may come from the reference and not from
// RealText.
TEST(RealTextTest, ReferenceAgreesWithHardCases) {
    // The reference itself must reproduce the hand-worked table.
    for (const RealTextCase& c : kRealTextCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ReferenceRealText(c.value), std::string(c.text));
    }
}

TEST(RealTextTest, MatchesExactReferenceOverTheWholeRange) {
    std::mt19937_64 random(20240611);
    // Biased exponent fields 895 .. 1149 cover 2^-128 up to just below 2^127.
    std::uniform_int_distribution<std::uint64_t> exponentField(1023 - 128, 1023 + 126);
    std::uniform_int_distribution<std::uint64_t> mantissaField(0, (std::uint64_t{1} << 52) - 1);
    int mismatches = 0;
    // The limit on mismatches keeps a broken conversion from flooding the log with thousands of
    // failures.
    for (int i = 0; i < 4000 && mismatches < 10; ++i) {
        // Sign in bit 63, exponent field in bits 52 to 62, mantissa below. Field 895 with mantissa
        // 0 is exactly 2^-128, so no value drawn here falls into the part of the range that is
        // written as zero.
        const std::uint64_t bits = ((random() & 1) << 63) | (exponentField(random) << 52) |
                                   mantissaField(random);
        double x = 0.0;
        std::memcpy(&x, &bits, sizeof x);
        const std::string expected = ReferenceRealText(x);
        const std::string actual = RealText(x);
        if (actual != expected) ++mismatches;
        // The bits are printed because eleven digits do not tell which double failed.
        EXPECT_EQ(actual, expected) << "bits " << std::hex << bits;
    }
}

TEST(RealTextTest, MatchesExactReferenceNearRoundingBoundaries) {
    // The doubles nearest to decimal ties d.dddddddddd5E+k and their
    // neighbours on either side: the cases where truncation, rounding and
    // the carry decide.
    std::mt19937_64 random(77);
    // The first digit is never zero, so with the 5 appended there are exactly twelve significant
    // digits, the last being the one that decides the rounding.
    std::uniform_int_distribution<std::uint64_t> elevenDigits(10000000000ULL, 99999999999ULL);
    // With these exponents the values run from about 1E-38 to just under 1E+38, inside the real
    // type's limits at both ends.
    std::uniform_int_distribution<int> decimalExponent(-38, 37);
    int mismatches = 0;
    for (int i = 0; i < 2000 && mismatches < 10; ++i) {
        // Every tenth value is 9.9999999999|5, where rounding up carries.
        const std::uint64_t digits = (i % 10 == 0) ? 99999999999ULL : elevenDigits(random);
        // Subtracting 11 puts the point after the first digit: digits 10000000000 with exponent 0
        // give "100000000005e-11", which is 1.00000000005.
        const std::string tie = std::to_string(digits) + "5e" +
                                std::to_string(decimalExponent(random) - 11);
        double nearest = 0.0;
        // Most ties have no exact double, so the nearest one may lie on either side; its two
        // neighbours make sure that both roundings are tried.
        std::from_chars(tie.data(), tie.data() + tie.size(), nearest);
        for (double x : {nearest, std::nextafter(nearest, 0.0), std::nextafter(nearest, 1e300),
                         -nearest}) {
            if (std::fabs(x) > kRealMax) continue;
            const std::string expected = ReferenceRealText(x);
            const std::string actual = RealText(x);
            if (actual != expected) ++mismatches;
            EXPECT_EQ(actual, expected) << "near " << tie;
        }
    }
}

}  // namespace
