#include "util/number.h"

#include <charconv>
#include <cstddef>
#include <system_error>

#include "util/real_text.h"

namespace util {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The value of a hexadecimal digit, or -1 for any other byte.
int HexDigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Exponents beyond this are out of range whatever the mantissa; counting of a
// long exponent digit string stops here so that it cannot overflow.
constexpr int kExponentCap = 1000;

constexpr int kExponentLimit = 63;

// More significant mantissa digits than this always exceed the range.
constexpr int kMaxMantissaDigits = 39;

// Whether the whole number spelled by the count significant digits (no
// leading zero) exceeds kRealMax, compared exactly.
bool MantissaExceedsRange(const char* digits, int count) {
    // kRealMax is an integer, so its fixed form without fraction is exact.
    char limit[64];
    const std::to_chars_result result =
        std::to_chars(limit, limit + sizeof limit, kRealMax, std::chars_format::fixed, 0);
    const int limitCount = static_cast<int>(result.ptr - limit);
    if (count != limitCount) return count > limitCount;
    for (int i = 0; i < count; ++i) {
        if (digits[i] != limit[i]) return digits[i] > limit[i];
    }
    return false;
}

}  // namespace

std::string UpperCase(std::string_view text) {
    std::string upper(text);
    for (std::size_t i = 0; i < upper.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(upper[i]);
        if ((c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC)) {
            ++i;  // a Shift-JIS character: its second byte stays
        } else if (c >= 'a' && c <= 'z') {
            upper[i] = static_cast<char>(c - ('a' - 'A'));
        }
    }
    return upper;
}

double TextToReal(std::string_view text) {
    const std::size_t n = text.size();
    std::size_t i = 0;

    while (i < n && text[i] == ' ') ++i;

    bool negative = false;
    if (i < n && (text[i] == '+' || text[i] == '-')) {
        negative = (text[i] == '-');
        ++i;
    }

    // Mantissa: digits [.digits] or . digits.
    const std::size_t integerBegin = i;
    while (i < n && IsDigit(text[i])) ++i;
    const std::size_t integerEnd = i;
    std::size_t fractionBegin = i;
    std::size_t fractionEnd = i;
    bool point = false;
    if (i < n && text[i] == '.') {
        point = true;
        ++i;
        fractionBegin = i;
        while (i < n && IsDigit(text[i])) ++i;
        fractionEnd = i;
    }
    if (integerEnd == integerBegin && !point) return 0.0;

    // Exponent: E or e, optional sign, one or more digits, -63..63.
    int exponent = 0;
    if (i < n && (text[i] == 'E' || text[i] == 'e')) {
        ++i;
        bool exponentNegative = false;
        if (i < n && (text[i] == '+' || text[i] == '-')) {
            exponentNegative = (text[i] == '-');
            ++i;
        }
        const std::size_t exponentBegin = i;
        while (i < n && IsDigit(text[i])) {
            if (exponent < kExponentCap) exponent = exponent * 10 + (text[i] - '0');
            ++i;
        }
        if (i == exponentBegin) return 0.0;
        if (exponent > kExponentLimit) return 0.0;
        if (exponentNegative) exponent = -exponent;
    }

    if (i != n) return 0.0;

    // The mantissa's significant digits as one whole number.
    char digits[kMaxMantissaDigits];
    int digitCount = 0;
    for (std::size_t k = integerBegin; k < fractionEnd; ++k) {
        const char c = text[k];
        if (c == '.') continue;
        if (digitCount == 0 && c == '0') continue;
        if (digitCount == kMaxMantissaDigits) return 0.0;
        digits[digitCount++] = c;
    }
    if (digitCount == 0) return 0.0;
    if (MantissaExceedsRange(digits, digitCount)) return 0.0;

    // value = digits * 10^scale
    const long long scale =
        static_cast<long long>(exponent) - static_cast<long long>(fractionEnd - fractionBegin);
    const long long leadExponent = scale + digitCount - 1;
    // Far outside the range on either side: no need to convert. The bounds
    // leave a wide margin around 1.7E+38 and 2.9E-39.
    if (leadExponent > 40) return 0.0;
    if (leadExponent < -45) return 0.0;

    // A normalized copy, digits "e" scale, converted with correct rounding.
    char normalized[kMaxMantissaDigits + 8];
    char* p = normalized;
    for (int k = 0; k < digitCount; ++k) *p++ = digits[k];
    *p++ = 'e';
    p = std::to_chars(p, normalized + sizeof normalized, scale).ptr;

    double value = 0.0;
    const std::from_chars_result result = std::from_chars(normalized, p, value);
    if (result.ec != std::errc() || result.ptr != p) return 0.0;

    if (value > kRealMax) return 0.0;
    if (value < kRealMin) return 0.0;
    return negative ? -value : value;
}

double NumberValue(std::string_view text) {
    if (text.empty()) return 0.0;

    if (text[0] == '$') {
        double value = 0.0;
        for (std::size_t i = 1; i < text.size(); ++i) {
            const int digit = HexDigitValue(text[i]);
            if (digit < 0) break;
            value = value * 16.0 + digit;
        }
        return value;
    }

    std::size_t end = 0;
    if (text[0] == '-') end = 1;
    while (end < text.size() && (text[end] == '.' || IsDigit(text[end]))) ++end;
    return TextToReal(text.substr(0, end));
}

}  // namespace util
