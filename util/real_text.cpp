#include "util/real_text.h"

#include <charconv>
#include <cstring>

#include "util/real_text_digits.h"

namespace util {

namespace {

constexpr std::uint64_t kTenPower11 = 100000000000ULL;
constexpr std::uint64_t kTenPower12 = 1000000000000ULL;

// Digits after the point that make the scientific expansion of every double
// from kRealMin up to kRealMax exact: the longest such expansion belongs to the
// doubles just below 2^-127, m * 2^-180 with a 53-bit m, and has 142
// significant digits. With at least that many no rounding happens, so the
// digits read below are the exact value's own.
constexpr int kExactFraction = 145;

// "d." + fraction + "e-dd" with room to spare.
constexpr int kExpansionSize = 2 + kExactFraction + 8;

constexpr char kZeroText[kRealTextSize + 1] = " 0.0000000000E+00";

// "00" "01" ... "99": two digits at a time.
struct DigitPairs {
    char text[200];
    constexpr DigitPairs() : text() {
        for (int i = 0; i < 100; ++i) {
            text[2 * i] = static_cast<char>('0' + i / 10);
            text[2 * i + 1] = static_cast<char>('0' + i % 10);
        }
    }
};
constexpr DigitPairs kDigitPairs;

// A condition that hardly ever holds, so that the compiler lays the common
// way out straight.
#if defined(__GNUC__)
inline bool Rarely(bool condition) { return __builtin_expect(condition, 0); }
#else
inline bool Rarely(bool condition) { return condition; }
#endif

inline void WritePair(char* out, unsigned pair) {
    std::memcpy(out, kDigitPairs.text + 2 * pair, 2);
}

// The bit patterns of the range's ends, of infinity, and the sign bit.
constexpr std::uint64_t kRealMinBits = std::uint64_t{1023 - 128} << 52;
constexpr std::uint64_t kRealMaxBits = std::uint64_t{1023 + 127} << 52;
constexpr std::uint64_t kInfinityBits = std::uint64_t{2047} << 52;
constexpr std::uint64_t kSignBit = std::uint64_t{1} << 63;
constexpr int kFirstBiasedExponent = 1023 - 128;
constexpr int kLastBiasedExponent = 1023 + 127;

#if defined(__SIZEOF_INT128__)

using Uint128 = unsigned __int128;

// floor(e * log10(2)) for |e| up to well beyond 1000 (78913 / 2^18 is
// log10(2) to within 8E-7).
constexpr int FloorLog10OfPowerOfTwo(int e) { return (e * 78913) >> 18; }

// For each binary exponent of the range: a magnitude m * 2^e there (m of 53
// bits) lies in [2^b, 2^(b+1)), b = e + 52, so its decimal exponent is
// k = floor(b * log10(2)) or k + 1, and floor(m * 2^e * 10^(11 - k)) has
// twelve or thirteen digits. With 10^(11 - k) = (c + d) * 2^-s, c from 2^127
// to 2^128 - 1 and 0 <= d < 1, that is floor(m * (c + d) / 2^s): c is exact
// (d = 0) where 11 - k >= 0, as 5^50 has 117 bits, and cut toward zero
// otherwise. m * c has 180 or 181 bits and the result 37 to 44, so s lies in
// 136 .. 144; the table keeps s - 128.
struct Scale {
    std::uint64_t low;   // c
    std::uint64_t high;
    int shift;           // s - 128
    int exponent;        // k
};

struct Scales {
    Scale of[kLastBiasedExponent - kFirstBiasedExponent + 1];

    static constexpr int BitLength(Uint128 v) {
        int n = 0;
        for (; v != 0; v >>= 1) ++n;
        return n;
    }

    constexpr Scales() : of() {
        for (int biased = kFirstBiasedExponent; biased <= kLastBiasedExponent; ++biased) {
            const int k = FloorLog10OfPowerOfTwo(biased - 1023);
            const int q = 11 - k;
            Uint128 five = 1;
            for (int j = 0; j < (q < 0 ? -q : q); ++j) five *= 5;
            const int bits = BitLength(five);
            Uint128 c = 0;
            int g = 0;  // 10^q = (c + d) * 2^g
            if (q >= 0) {
                c = five << (128 - bits);
                g = q - (128 - bits);
            } else {
                // 10^q = 2^q / 5^-q: floor(2^(127 + bits) / 5^-q) by long
                // division, one quotient bit at a time.
                Uint128 remainder = 1;
                for (int j = 0; j < 127 + bits; ++j) {
                    remainder <<= 1;
                    c <<= 1;
                    if (remainder >= five) {
                        remainder -= five;
                        c |= 1;
                    }
                }
                g = q - 127 - bits;
            }
            const int e = biased - 1075;
            of[biased - kFirstBiasedExponent] = {static_cast<std::uint64_t>(c),
                                                 static_cast<std::uint64_t>(c >> 64), -(e + g) - 128, k};
        }
    }
};
constexpr Scales kScales;

#endif

}  // namespace

// Kept out of line: RealText calls it hardly ever, and inlined its buffer
// would cost every call a large stack frame.
#if defined(__GNUC__)
__attribute__((noinline))
#endif
TwelveDigits TwelveDigitsByExpansion(double magnitude) {
    char expansion[kExpansionSize];
    const std::to_chars_result result =
        std::to_chars(expansion, expansion + kExpansionSize, magnitude,
                      std::chars_format::scientific, kExactFraction);
    // result.ec cannot fail: the buffer is large enough for every finite
    // double in range.

    // expansion: d "." f1 .. f145 "e" sign exponent-digits. The first twelve
    // significant digits, truncated, are at [0] and [2] .. [12].
    std::uint64_t digits = static_cast<std::uint64_t>(expansion[0] - '0');
    for (int i = 2; i <= 12; ++i) digits = digits * 10 + static_cast<std::uint64_t>(expansion[i] - '0');

    int exponent = 0;
    const char* p = expansion + 2 + kExactFraction + 1;  // after "e"
    const bool exponentNegative = (*p == '-');
    for (++p; p < result.ptr; ++p) exponent = exponent * 10 + (*p - '0');
    return {digits, exponentNegative ? -exponent : exponent};
}

namespace {

// The bodies of TwelveDigitsByIntegers and WriteRealText, inlined into
// RealText. magnitudeBits: the bits of a magnitude from kRealMin to kRealMax.
inline TwelveDigits IntegerDigits(std::uint64_t magnitudeBits) {
#if defined(__SIZEOF_INT128__)
    // magnitude = m * 2^e exactly; every double in range is normal.
    const std::uint64_t m = (magnitudeBits & ((std::uint64_t{1} << 52) - 1)) | (std::uint64_t{1} << 52);
    const Scale& scale = kScales.of[(magnitudeBits >> 52) - kFirstBiasedExponent];
    const Uint128 low = Uint128{m} * scale.low;
    const Uint128 high = Uint128{m} * scale.high + (low >> 64);  // m * c / 2^64
    const auto top = static_cast<std::uint64_t>(high >> 64);
    const std::uint64_t topCut = (std::uint64_t{1} << scale.shift) - 1;
    std::uint64_t digits = top >> scale.shift;

    // floor(m * c / 2^s) is the wanted floor unless the missing m * d, less
    // than 2^53, carries into the bits kept. That needs the bits cut off
    // (below 2^s) to exceed 2^s - 2^53, so bits 53 to s - 1 of m * c all set.
    // Where bits 64 to s - 1 (the low half of high and the low bits of its
    // top) are not all ones, the floor is exact. Otherwise the slow way
    // decides: only where m * c / 2^s lies within 2^-72 below a whole number,
    // as it does for the magnitudes that 10^(11 - k) scales to a whole number
    // exactly (10^15 by 10^-4), and otherwise hardly ever.
    if (Rarely(static_cast<std::uint64_t>(high) == ~std::uint64_t{0} && (top & topCut) == topCut)) {
        double magnitude;
        std::memcpy(&magnitude, &magnitudeBits, sizeof magnitude);
        return TwelveDigitsByExpansion(magnitude);
    }

    // floor(floor(y) / 10) = floor(y / 10): one digit less, still exact.
    // Chosen by a mask, not a branch: which of the two it is follows no
    // pattern the processor could learn.
    const bool thirteen = digits >= kTenPower12;
    digits ^= (digits ^ digits / 10) & (std::uint64_t{0} - thirteen);
    return {digits, scale.exponent + thirteen};
#else
    double magnitude;
    std::memcpy(&magnitude, &magnitudeBits, sizeof magnitude);
    return TwelveDigitsByExpansion(magnitude);
#endif
}

// Digits from n / 10^p as a fixed-point number with 57 bits after the point:
// the whole part is the first digit or pair, the rest times 100 gives the
// next pair. The factor, 2^57 / 10^p rounded up, is close enough to keep
// every digit right for n below 100 * 10^p, through three pairs.
constexpr int kPointBits = 57;
constexpr std::uint64_t kFractionMask = (std::uint64_t{1} << kPointBits) - 1;

constexpr std::uint64_t FixedPointFactor(std::uint64_t divisor) {
    return (std::uint64_t{1} << kPointBits) / divisor + 1;
}

inline unsigned WholePart(std::uint64_t y) { return static_cast<unsigned>(y >> kPointBits); }

inline std::uint64_t NextPair(std::uint64_t y) { return (y & kFractionMask) * 100; }

inline void WriteDigits(bool negative, TwelveDigits truncated, char* out) {
    // Round half up at eleven digits: the twelfth decides, so the first
    // eleven digits of digits + 5 are the ones written.
    std::uint64_t rounded = truncated.digits + 5;
    int exponent = truncated.exponent;
    // Carry out of the first digit: 9.9999999999|5 becomes 1.0E+1.
    const bool carry = rounded >= kTenPower12;
    rounded = carry ? kTenPower11 : rounded;
    exponent += carry;

    // d1 .. d5 and d6 .. d12 (d12 is not written), each in its own chain.
    const std::uint64_t high = rounded / 10000000;
    const std::uint64_t y1 = high * FixedPointFactor(10000);
    const std::uint64_t z1 = (rounded - high * 10000000) * FixedPointFactor(100000);
    const std::uint64_t y2 = NextPair(y1);
    const std::uint64_t z2 = NextPair(z1);

    out[0] = negative ? '-' : ' ';
    out[1] = static_cast<char>('0' + WholePart(y1));
    out[2] = '.';
    WritePair(out + 3, WholePart(y2));
    WritePair(out + 5, WholePart(NextPair(y2)));
    WritePair(out + 7, WholePart(z1));
    WritePair(out + 9, WholePart(z2));
    WritePair(out + 11, WholePart(NextPair(z2)));
    out[13] = 'E';
    out[14] = exponent < 0 ? '-' : '+';
    WritePair(out + 15, static_cast<unsigned>(exponent < 0 ? -exponent : exponent));
}

}  // namespace

TwelveDigits TwelveDigitsByIntegers(double magnitude) {
    std::uint64_t bits;
    std::memcpy(&bits, &magnitude, sizeof bits);
    return IntegerDigits(bits);
}

void WriteRealText(bool negative, TwelveDigits truncated, char* out) {
    WriteDigits(negative, truncated, out);
}

void RealText(double x, char* out) {
    std::uint64_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    std::uint64_t magnitudeBits = bits & ~kSignBit;
    // Below kRealMin, and NaN, which is no real number at all: zero.
    // Magnitudes beyond the range cannot occur in the real type, so they
    // write as its end.
    if (Rarely(magnitudeBits < kRealMinBits || magnitudeBits > kInfinityBits)) {
        std::memcpy(out, kZeroText, kRealTextSize);
        return;
    }
    if (Rarely(magnitudeBits > kRealMaxBits)) magnitudeBits = kRealMaxBits;
    WriteDigits((bits & kSignBit) != 0, IntegerDigits(magnitudeBits), out);
}

std::string RealText(double x) {
    char text[kRealTextSize];
    RealText(x, text);
    return std::string(text, kRealTextSize);
}

}  // namespace util
