// The 17-character number form, checked byte by byte, for the fuzz targets.
#pragma once

#include <string_view>

namespace fuzz_support {

// Sign blank or "-", a digit 1 to 9 (0 only for the zero text, which has no
// "-"), ".", ten digits, "E", exponent sign, two digits; the exponent within
// what the real type's range can give (-39 to +38).
inline bool IsRealText(std::string_view t) {
    if (t.size() != 17) return false;
    if (t[0] != ' ' && t[0] != '-') return false;
    auto digit = [](char c) { return c >= '0' && c <= '9'; };
    if (!digit(t[1]) || t[2] != '.') return false;
    for (int i = 3; i < 13; ++i) {
        if (!digit(t[i])) return false;
    }
    if (t[13] != 'E' || (t[14] != '+' && t[14] != '-') || !digit(t[15]) || !digit(t[16])) return false;
    const int exponent = (t[15] - '0') * 10 + (t[16] - '0');
    if (t[1] == '0') return t == " 0.0000000000E+00";
    return t[14] == '+' ? exponent <= 38 : exponent <= 39;
}

}  // namespace fuzz_support
