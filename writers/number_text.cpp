#include "writers/number_text.h"

#include <algorithm>
#include <cstddef>
#include <charconv>
#include <cmath>

namespace writers {

std::string NumberText(double x) {
    if (x == 0) return "0";
    char text[32];
    const std::to_chars_result result = std::to_chars(text, text + sizeof text, x);
    return std::string(text, result.ptr);
}

namespace {

constexpr double kPowersOfTen[] = {1, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};
// Below these, x times 10 to the decimals is below 10^15, a whole number
// that a double holds exactly.
constexpr double kQuickLimits[] = {1e15, 1e14, 1e13, 1e12, 1e11, 1e10, 1e9, 1e8, 1e7, 1e6};

// FixedText's digits the quick way, by the whole number of x times 10 to
// the decimals, where that number is exact and x lies clearly off a tie
// (the product is rounded once, by half a unit in its last place at most);
// 0 where it does not.
std::size_t QuickFixedText(double x, int decimals, char* text) {
    const double scale = kPowersOfTen[decimals];
    if (!(std::fabs(x) < kQuickLimits[decimals])) return 0;
    const double scaled = x * scale;
    const double whole = std::floor(scaled);
    const double fraction = scaled - whole;  // exact below 2^53
    if (!(std::fabs(fraction - 0.5) > std::fabs(scaled) * 0x1p-50)) return 0;
    const long long n = static_cast<long long>(fraction > 0.5 ? whole + 1 : whole);
    // The digits from the last: the decimals, the point, then the whole
    // part (at least one digit).
    char digits[32];
    char* start = digits + sizeof digits;
    unsigned long long rest = static_cast<unsigned long long>(n < 0 ? -n : n);
    for (int i = 0; i < decimals; ++i) {
        *--start = static_cast<char>('0' + rest % 10);
        rest /= 10;
    }
    if (decimals > 0) *--start = '.';
    do {
        *--start = static_cast<char>('0' + rest % 10);
        rest /= 10;
    } while (rest != 0);
    if (n < 0) *--start = '-';
    char* const p = std::copy(start, digits + sizeof digits, text);
    return static_cast<std::size_t>(p - text);
}

}  // namespace

std::size_t FixedText(double x, int decimals, char* text, bool trimZeros) {
    if (decimals < 0) decimals = 0;
    if (decimals > 9) decimals = 9;
    std::size_t size = QuickFixedText(x, decimals, text);
    if (size == 0) {
        size = static_cast<std::size_t>(
            std::to_chars(text, text + kFixedTextSize, x, std::chars_format::fixed, decimals).ptr - text);
    }
    if (trimZeros && decimals > 0) {
        while (text[size - 1] == '0') --size;
        if (text[size - 1] == '.') --size;
    }
    if (text[0] == '-' && std::find_if(text + 1, text + size, [](char c) { return c >= '1' && c <= '9'; }) ==
                              text + size) {
        // -0.000: nothing of the sign is left after the rounding.
        std::copy(text + 1, text + size, text);
        --size;
    }
    return size;
}

}  // namespace writers
