// TextToReal, NumberValue and UpperCase on arbitrary text, and RealText on
// the doubles the input's bytes spell.
//
// TextToReal is compared with a reading of its grammar of its own (leading
// blanks, sign, mantissa, exponent -63..63, nothing after; the mantissa's
// digits as one whole number within range; the value rounded by strtod and
// within range); NumberValue with TextToReal of its front part; UpperCase
// byte by byte. OptionNumber is compared with a reading of its grammar of
// its own (optional "-" or "+", digits with an optional point, optional exponent,
// nothing else; the value as strtod rounds it, finite and not lost to
// underflow). RealText of every finite double within range must be the
// 17-byte form, read back by strtod and by TextToReal to the same double,
// which lies within half a unit of the 11th digit of x and writes again as
// the same text.
#include <cctype>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "fuzz/real_shape.h"
#include "util/number.h"
#include "util/option_number.h"
#include "util/real_text.h"

namespace {

using fuzz_support::Escaped;

bool Digit(char c) { return c >= '0' && c <= '9'; }

// 2^127 as a whole number: mantissas whose digits exceed it give 0.
constexpr std::string_view kRealMaxDigits = "170141183460469231731687303715884105728";

double ReferenceTextToReal(std::string_view t) {
    std::size_t i = 0;
    while (i < t.size() && t[i] == ' ') ++i;
    bool negative = false;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) negative = t[i++] == '-';
    std::string digits;
    std::size_t integerDigits = 0;
    while (i < t.size() && Digit(t[i])) digits += t[i++], ++integerDigits;
    bool point = false;
    if (i < t.size() && t[i] == '.') {
        point = true;
        ++i;
        while (i < t.size() && Digit(t[i])) digits += t[i++];
    }
    if (integerDigits == 0 && !point) return 0;
    long exponent = 0;
    if (i < t.size() && (t[i] == 'E' || t[i] == 'e')) {
        ++i;
        bool minus = false;
        if (i < t.size() && (t[i] == '+' || t[i] == '-')) minus = t[i++] == '-';
        const std::size_t begin = i;
        while (i < t.size() && Digit(t[i])) {
            if (exponent <= 63) exponent = exponent * 10 + (t[i] - '0');
            ++i;
        }
        if (i == begin || exponent > 63) return 0;
        if (minus) exponent = -exponent;
    }
    if (i != t.size()) return 0;

    const std::size_t lead = digits.find_first_not_of('0');
    if (lead == std::string::npos) return 0;
    const std::string significant = digits.substr(lead);
    if (significant.size() > kRealMaxDigits.size()) return 0;
    if (significant.size() == kRealMaxDigits.size() && significant > kRealMaxDigits) return 0;

    const long scale = exponent - static_cast<long>(digits.size() - integerDigits);
    const std::string spelled = significant + "e" + std::to_string(scale);
    const double value = std::strtod(spelled.c_str(), nullptr);  // HUGE_VAL or 0 beyond double
    if (!(value <= util::kRealMax) || value < util::kRealMin) return 0;
    return negative ? -value : value;
}

// What OptionNumber must give: empty unless the whole text is a number of
// its grammar whose value, rounded by strtod, is finite and, where a digit
// of its mantissa is not 0, not 0.
std::optional<double> ReferenceOptionNumber(std::string_view t) {
    std::size_t i = 0;
    if (i < t.size() && (t[i] == '-' || t[i] == '+')) ++i;
    std::size_t digits = 0;
    bool nonzero = false;
    while (i < t.size() && Digit(t[i])) nonzero |= t[i++] != '0', ++digits;
    if (i < t.size() && t[i] == '.') {
        ++i;
        while (i < t.size() && Digit(t[i])) nonzero |= t[i++] != '0', ++digits;
    }
    if (digits == 0) return std::nullopt;
    if (i < t.size() && (t[i] == 'E' || t[i] == 'e')) {
        ++i;
        if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
        const std::size_t begin = i;
        while (i < t.size() && Digit(t[i])) ++i;
        if (i == begin) return std::nullopt;
    }
    if (i != t.size()) return std::nullopt;
    const double value = std::strtod(std::string(t).c_str(), nullptr);
    if (!std::isfinite(value) || (value == 0 && nonzero)) return std::nullopt;
    return value;
}

bool IsRealValue(double v) {
    return std::isfinite(v) && (v == 0 || (std::fabs(v) >= util::kRealMin && std::fabs(v) <= util::kRealMax));
}

void CheckRealText(double x) {
    if (!std::isfinite(x) || std::fabs(x) > util::kRealMax) return;
    char buffer[17 + 8];
    std::memset(buffer, '#', sizeof buffer);
    util::RealText(x, buffer + 4);
    for (int k : {0, 1, 2, 3, 21, 22, 23, 24}) {
        FUZZ_CHECK(buffer[k] == '#', "RealText(%.17g) wrote outside its 17 bytes", x);
    }
    const std::string text(buffer + 4, 17);
    FUZZ_CHECK(text == util::RealText(x), "the two forms of RealText(%.17g) differ", x);
    FUZZ_CHECK(fuzz_support::IsRealText(text), "RealText(%.17g) = \"%s\"", x, text.c_str());
    const bool zero = std::fabs(x) < util::kRealMin;
    FUZZ_CHECK(zero == (text == " 0.0000000000E+00"), "RealText(%.17g) = \"%s\"", x, text.c_str());
    if (zero) return;
    FUZZ_CHECK((text[0] == '-') == (x < 0), "RealText(%.17g) = \"%s\": sign", x, text.c_str());
    const double read = std::strtod(text.c_str(), nullptr);
    // Within half a unit of the 11th digit; the slack covers the rounding of
    // the doubles involved (x holds at most 1e11 such units).
    const int exponent = (text[14] == '-' ? -1 : 1) * ((text[15] - '0') * 10 + (text[16] - '0'));
    const double unit = std::pow(10.0, exponent - 10);
    FUZZ_CHECK(std::fabs(read - x) <= 0.50002 * unit, "RealText(%.17g) = \"%s\" is not x to 11 digits", x,
               text.c_str());
    const double back = util::TextToReal(text);
    FUZZ_CHECK(back == read, "TextToReal(\"%s\") = %.17g, strtod gives %.17g", text.c_str(), back, read);
    FUZZ_CHECK(util::RealText(back) == text, "RealText(TextToReal(\"%s\")) = \"%s\"", text.c_str(),
               util::RealText(back).c_str());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    std::setlocale(LC_ALL, "C");  // strtod reads "." as the point
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::string shown = Escaped(text);

    const std::string upper = util::UpperCase(text);
    FUZZ_CHECK(upper.size() == text.size(), "UpperCase(\"%s\") changes the length", shown.c_str());
    // Byte by byte, the second byte of a Shift-JIS character left alone.
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const unsigned char b = static_cast<unsigned char>(c);
        const bool lead = (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
        const char expected = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 0x20) : c;
        FUZZ_CHECK(upper[i] == expected, "UpperCase(\"%s\") byte %zu", shown.c_str(), i);
        if (lead && i + 1 < text.size()) {
            ++i;
            FUZZ_CHECK(upper[i] == text[i], "UpperCase(\"%s\") second byte %zu", shown.c_str(), i);
        }
    }

    const double real = util::TextToReal(text);
    FUZZ_CHECK(IsRealValue(real), "TextToReal(\"%s\") = %.17g", shown.c_str(), real);
    const double reference = ReferenceTextToReal(text);
    FUZZ_CHECK(real == reference, "TextToReal(\"%s\") = %.17g, expected %.17g", shown.c_str(), real, reference);

    const double number = util::NumberValue(text);
    if (!text.empty() && text[0] == '$') {
        std::size_t run = 1;
        while (run < text.size() && std::isxdigit(static_cast<unsigned char>(text[run]))) ++run;
        FUZZ_CHECK(number >= 0 && (run > 256 || std::isfinite(number)) && std::trunc(number) == number,
                   "NumberValue(\"%s\") = %.17g", shown.c_str(), number);
        FUZZ_CHECK((number == 0) == (text.find_first_not_of('0', 1) >= run), "NumberValue(\"%s\") = %.17g",
                   shown.c_str(), number);
    } else {
        std::size_t end = text.substr(0, 1) == "-" ? 1 : 0;
        while (end < text.size() && (text[end] == '.' || Digit(text[end]))) ++end;
        FUZZ_CHECK(number == util::TextToReal(text.substr(0, end)), "NumberValue(\"%s\") = %.17g", shown.c_str(),
                   number);
        FUZZ_CHECK(IsRealValue(number), "NumberValue(\"%s\") = %.17g", shown.c_str(), number);
    }

    const std::optional<double> option = util::OptionNumber(text);
    const std::optional<double> expected = ReferenceOptionNumber(text);
    FUZZ_CHECK(option.has_value() == expected.has_value(), "OptionNumber(\"%s\") is %s", shown.c_str(),
               option ? "a number" : "no number");
    if (option && expected) {
        FUZZ_CHECK(std::memcmp(&*option, &*expected, sizeof(double)) == 0,
                   "OptionNumber(\"%s\") = %.17g, expected %.17g", shown.c_str(), *option, *expected);
    }

    CheckRealText(real);
    if (size >= 8) {
        double x = 0;
        std::memcpy(&x, data, sizeof x);
        CheckRealText(x);
        // The same mantissa at an exponent near the range, where most
        // doubles of the input's bytes would not be.
        int e = 0;
        const double m = std::frexp(x, &e);
        if (std::isfinite(x)) CheckRealText(std::ldexp(m, (e & 0xFF) - 129));
    }
    return 0;
}
