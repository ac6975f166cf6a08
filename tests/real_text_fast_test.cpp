// RealText's twelve digits by integer arithmetic against the exact
// scientific expansion, over many seeded doubles and where truncation to
// twelve digits is closest to going wrong.
#include "util/real_text_digits.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "util/real_text.h"

namespace {

using util::kRealMax;
using util::kRealMin;
using util::TwelveDigits;
using util::TwelveDigitsByExpansion;
using util::TwelveDigitsByIntegers;
using util::WriteRealText;

double FromBits(std::uint64_t bits) {
    double x;
    std::memcpy(&x, &bits, sizeof x);
    return x;
}

// Compares both ways for x and its neighbours up to three steps on either
// side, where they lie in range. False on the first difference.
bool SameAround(double x) {
    double below = x;
    double above = x;
    for (int i = 0; i < 3; ++i) {
        below = std::nextafter(below, 0.0);
        above = std::nextafter(above, 1e300);
    }
    for (double y = below; y <= above; y = std::nextafter(y, 1e300)) {
        if (y < kRealMin || y > kRealMax) continue;
        const TwelveDigits slow = TwelveDigitsByExpansion(y);
        const TwelveDigits fast = TwelveDigitsByIntegers(y);
        EXPECT_EQ(fast.digits, slow.digits) << std::hexfloat << y;
        EXPECT_EQ(fast.exponent, slow.exponent) << std::hexfloat << y;
        if (fast.digits != slow.digits || fast.exponent != slow.exponent) return false;
    }
    return true;
}

double Parse(const std::string& text) {
    double x = 0;
    std::from_chars(text.data(), text.data() + text.size(), x);
    return x;
}

TEST(RealTextFastTest, AgreesOverTheWholeRange) {
    std::mt19937_64 random(1995);
    // Every binary exponent of the range, a hundred mantissas each, the
    // smallest and the largest among them.
    for (std::uint64_t field = 1023 - 128; field <= 1023 + 127; ++field) {
        for (int i = 0; i < 100; ++i) {
            std::uint64_t mantissa = random() >> 12;
            if (i == 0) mantissa = 0;
            if (i == 1) mantissa = (std::uint64_t{1} << 52) - 1;
            const double x = FromBits(field << 52 | mantissa);
            if (x > kRealMax) continue;
            ASSERT_TRUE(SameAround(x));
        }
    }
}

TEST(RealTextFastTest, AgreesAtTwelveDigitBoundaries) {
    // The doubles nearest to d.ddddddddddd * 10^k with twelve random digits,
    // and to the powers of ten and the numbers just below them, where the
    // truncation and the decimal exponent change.
    std::mt19937_64 random(4418);
    std::uniform_int_distribution<std::uint64_t> twelveDigits(100000000000ULL, 999999999999ULL);
    for (int k = -39; k <= 38; ++k) {
        const std::string e = "e" + std::to_string(k - 11);
        for (const std::string& digits : {std::string("100000000000"), std::string("999999999999"),
                                          std::string("999999999999999999")}) {
            ASSERT_TRUE(SameAround(Parse(digits + e)));
        }
        for (int i = 0; i < 50; ++i) ASSERT_TRUE(SameAround(Parse(std::to_string(twelveDigits(random)) + e)));
    }
}

TEST(RealTextFastTest, AgreesOnNumbersWithShortExactExpansions) {
    // Values whose exact decimal expansion ends at or near the twelfth digit:
    // a rounding error of one unit below would show as a wrong truncation.
    // Small integers and binary fractions of the sizes the programs write,
    // exact integers times powers of ten up to 10^22, powers of two.
    std::mt19937_64 random(1023);
    std::uniform_int_distribution<std::uint64_t> digits(1, 999999999999ULL);
    std::uniform_int_distribution<int> binaryShift(0, 40);
    for (int i = 0; i < 20000; ++i) {
        const double n = static_cast<double>(digits(random));
        ASSERT_TRUE(SameAround(std::ldexp(n, -binaryShift(random))));
    }
    for (int p = 0; p <= 22; ++p) {
        const double power = Parse("1e" + std::to_string(p));  // exact up to 10^22
        for (double c : {1.0, 3.0, 7.0, 125.0, 999.0, 4095.0}) {
            const double x = c * power;
            if (x <= kRealMax) {
                ASSERT_TRUE(SameAround(x));
            }
        }
    }
    for (int b = -128; b <= 126; ++b) ASSERT_TRUE(SameAround(std::ldexp(1.0, b)));
}

TEST(RealTextFastTest, AgreesOnCoordinatesAsTheProgramsMakeThem) {
    // Grid coordinates scaled into cells and moved, as the layouts compute
    // them, over cell sizes and origins of many magnitudes.
    std::mt19937_64 random(72);
    std::uniform_int_distribution<int> grid(0, 1023);
    std::uniform_real_distribution<double> size(0.01, 1000);
    std::uniform_real_distribution<double> origin(-1e6, 1e6);
    for (int i = 0; i < 20000; ++i) {
        const double x = grid(random) / 1023.0 * size(random) + origin(random);
        if (std::fabs(x) >= kRealMin) {
            ASSERT_TRUE(SameAround(std::fabs(x)));
        }
    }
}

TEST(RealTextFastTest, WritesTheTwelveDigitsRoundedHalfUp) {
    // WriteRealText against digits printed by the library: each digit
    // position from the first to the eleventh, each exponent, both signs,
    // the ties and the carry out of the first digit.
    std::mt19937_64 random(17);
    std::uniform_int_distribution<std::uint64_t> twelveDigits(100000000000ULL, 999999999999ULL);
    std::vector<std::uint64_t> digits = {100000000000ULL, 100000000004ULL, 100000000005ULL, 999999999994ULL,
                                         999999999995ULL, 999999999999ULL, 123456789015ULL, 909090909095ULL};
    for (int i = 0; i < 100000; ++i) digits.push_back(twelveDigits(random));
    int exponent = -39;
    for (std::uint64_t d : digits) {
        exponent = exponent == 38 ? -39 : exponent + 1;
        const bool negative = d % 3 == 0;
        std::uint64_t kept = d / 10 + (d % 10 >= 5 ? 1 : 0);
        int e = exponent;
        if (kept == 100000000000ULL) {
            kept /= 10;
            ++e;
        }
        char expected[32];
        const std::string keptText = std::to_string(kept);
        std::snprintf(expected, sizeof expected, "%c%c.%sE%c%02d", negative ? '-' : ' ', keptText[0],
                      keptText.c_str() + 1, e < 0 ? '-' : '+', e < 0 ? -e : e);
        char text[util::kRealTextSize];
        WriteRealText(negative, {d, exponent}, text);
        ASSERT_EQ(std::string(text, sizeof text), std::string(expected)) << d << " E" << exponent;
    }
}

}  // namespace
