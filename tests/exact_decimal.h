// The exact decimal value of a double, and the 17-character number form
// worked out from it: an independent reference for RealText, made with a
// small big integer in base 10^9 instead of RealText's own arithmetic.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace testing_support {

// A whole number of any size, in limbs of nine decimal digits, low limb first.
class BigDecimal {
public:
    explicit BigDecimal(std::uint64_t value) {
        while (value != 0) {
            limbs_.push_back(static_cast<std::uint32_t>(value % kBase));
            value /= kBase;
        }
    }

    void Multiply(std::uint32_t factor) {
        std::uint64_t carry = 0;
        for (std::uint32_t& limb : limbs_) {
            const std::uint64_t product = static_cast<std::uint64_t>(limb) * factor + carry;
            limb = static_cast<std::uint32_t>(product % kBase);
            carry = product / kBase;
        }
        while (carry != 0) {
            limbs_.push_back(static_cast<std::uint32_t>(carry % kBase));
            carry /= kBase;
        }
    }

    // The digits, the first not 0 (or "0").
    std::string Digits() const {
        if (limbs_.empty()) return "0";
        std::string digits = std::to_string(limbs_.back());
        for (std::size_t i = limbs_.size() - 1; i-- > 0;) {
            const std::string limb = std::to_string(limbs_[i]);
            digits += std::string(9 - limb.size(), '0') + limb;
        }
        return digits;
    }

private:
    static constexpr std::uint64_t kBase = 1000000000;
    std::vector<std::uint32_t> limbs_;
};

// |x| rounded half up to 11 significant digits, exactly: the digits and the
// power of ten of the first one.
struct Rounded {
    std::string digits;  // 11 digits, the first not 0
    int exponent;
};

// x finite and not zero.
inline Rounded RoundToElevenDigits(double x) {
    int binaryExponent = 0;
    const double fraction = std::frexp(std::fabs(x), &binaryExponent);
    // |x| = mantissa * 2^shift exactly, and m * 2^-k = m * 5^k * 10^-k.
    BigDecimal exact(static_cast<std::uint64_t>(std::ldexp(fraction, 53)));
    int shift = binaryExponent - 53;
    int decimalPoint = 0;  // |x| = exact * 10^decimalPoint
    for (; shift > 0; --shift) exact.Multiply(2);
    for (; shift < 0; ++shift) {
        exact.Multiply(5);
        --decimalPoint;
    }
    std::string digits = exact.Digits();
    Rounded r;
    r.exponent = static_cast<int>(digits.size()) - 1 + decimalPoint;
    digits.resize(std::max<std::size_t>(digits.size(), 12), '0');
    r.digits = digits.substr(0, 11);
    if (digits[11] >= '5') {  // the rest is at least half a unit of the 11th digit
        int i = 10;
        for (; i >= 0 && r.digits[i] == '9'; --i) r.digits[i] = '0';
        if (i >= 0) {
            ++r.digits[i];
        } else {
            r.digits = "10000000000";
            ++r.exponent;
        }
    }
    return r;
}

// The 17 characters for x with those digits.
inline std::string TextOf(double x, const Rounded& r) {
    char exponent[16];
    std::snprintf(exponent, sizeof exponent, "E%c%02d", r.exponent < 0 ? '-' : '+', std::abs(r.exponent));
    return std::string(1, x < 0 ? '-' : ' ') + r.digits[0] + "." + r.digits.substr(1) + exponent;
}

// The number form of x: zero below the real type's least magnitude 2^-128.
inline std::string ReferenceRealText(double x) {
    if (std::fabs(x) < 0x1p-128) return " 0.0000000000E+00";
    return TextOf(x, RoundToElevenDigits(x));
}

}  // namespace testing_support
