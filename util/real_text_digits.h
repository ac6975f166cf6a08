// The two ways RealText finds a number's first twelve significant digits,
// side by side for the tests and the benchmarks. RealText itself uses the
// integer one.
#pragma once

#include <cstdint>

namespace util {

// The twelve significant digits of a magnitude, truncated, as one number from
// 10^11 to 10^12 - 1, and the decimal exponent of the first digit:
// magnitude = digits.ddd... * 10^(exponent - 11).
struct TwelveDigits {
    std::uint64_t digits;
    int exponent;
};

// Both take a magnitude from kRealMin to kRealMax and give the same result.
// By the exact scientific expansion that std::to_chars writes: slow.
TwelveDigits TwelveDigitsByExpansion(double magnitude);
// By 128-bit integer arithmetic on the double's mantissa and exponent, with
// a power of ten from a table, exact where an error bound proves it (all but
// a vanishing few, which go the slow way); where the compiler has no 128-bit
// integers, all by the expansion.
TwelveDigits TwelveDigitsByIntegers(double magnitude);

// Writes the 17 bytes of RealText for a number of that sign and those digits.
void WriteRealText(bool negative, TwelveDigits truncated, char* out);

}  // namespace util
