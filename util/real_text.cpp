#include "util/real_text.h"

#include <charconv>
#include <cmath>

namespace util {

namespace {

// Digits after the point that make the scientific expansion of every double
// from kRealMin up to kRealMax exact: the longest such expansion belongs to the
// doubles just below 2^-127, m * 2^-180 with a 53-bit m, and has 142
// significant digits. With at least that many no rounding happens, so the
// digits read below are the exact value's own.
constexpr int kExactFraction = 145;

// "d." + fraction + "e-dd" with room to spare.
constexpr int kExpansionSize = 2 + kExactFraction + 8;

constexpr char kZeroText[kRealTextSize + 1] = " 0.0000000000E+00";

}  // namespace

void RealText(double x, char* out) {
    // NaN is no real number at all; treat it as zero. Magnitudes beyond the
    // range cannot occur in the real type, so they write as its end.
    if (std::isnan(x) || std::fabs(x) < kRealMin) {
        for (int i = 0; i < kRealTextSize; ++i) out[i] = kZeroText[i];
        return;
    }
    const bool negative = std::signbit(x);
    double magnitude = std::fabs(x);
    if (magnitude > kRealMax) magnitude = kRealMax;

    char expansion[kExpansionSize];
    const std::to_chars_result result =
        std::to_chars(expansion, expansion + kExpansionSize, magnitude,
                      std::chars_format::scientific, kExactFraction);
    // result.ec cannot fail: the buffer is large enough for every finite
    // double in range.

    // expansion: d "." f1 .. f145 "e" sign exponent-digits. The first twelve
    // significant digits, truncated, are at [0] and [2] .. [12].
    char digits[12];
    digits[0] = expansion[0];
    for (int i = 1; i < 12; ++i) digits[i] = expansion[i + 1];

    int exponent = 0;
    {
        const char* p = expansion + 2 + kExactFraction;  // at "e"
        ++p;
        const bool exponentNegative = (*p == '-');
        ++p;
        for (; p < result.ptr; ++p) exponent = exponent * 10 + (*p - '0');
        if (exponentNegative) exponent = -exponent;
    }

    // Round half up at eleven digits: the twelfth decides.
    if (digits[11] >= '5') {
        int i = 10;
        while (i >= 0 && digits[i] == '9') {
            digits[i] = '0';
            --i;
        }
        if (i >= 0) {
            ++digits[i];
        } else {
            // Carry out of the first digit: 9.9999999999|5 becomes 1.0E+1.
            digits[0] = '1';
            ++exponent;
        }
    }

    out[0] = negative ? '-' : ' ';
    out[1] = digits[0];
    out[2] = '.';
    for (int i = 1; i <= 10; ++i) out[2 + i] = digits[i];
    out[13] = 'E';
    out[14] = exponent < 0 ? '-' : '+';
    const int absExponent = exponent < 0 ? -exponent : exponent;
    out[15] = static_cast<char>('0' + absExponent / 10);
    out[16] = static_cast<char>('0' + absExponent % 10);
}

std::string RealText(double x) {
    char text[kRealTextSize];
    RealText(x, text);
    return std::string(text, kRealTextSize);
}

}  // namespace util
