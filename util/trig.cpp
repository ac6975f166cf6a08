// Correctly rounded sin, cos and atan (see util/trig.h).
//
// Everything here is IEEE double arithmetic in round-to-nearest, operation by
// operation: no fused multiply-add (the build compiles this file with
// -ffp-contract=off) and no extended precision (x86-64 evaluates doubles in
// SSE2 registers, on Linux and on Windows alike). Exact products come from
// Veltkamp's splitting and Dekker's product, exact sums from Knuth's TwoSum;
// the double-double sums and products follow the algorithms analysed by
// Joldes, Muller and Popescu (ACM TOMS 44, 2017), whose relative errors are
// a few units of 2^-106 (the sum of two double-doubles: the "accurate" one,
// whose bound holds whatever cancels).
//
// The fast evaluation.
//   sin, cos: k = nearest integer to |x|·2/π, r = |x| - k·π/2 as a
//   double-double (Cody and Waite's reduction with π/2 split into three
//   doubles, each product k·part exact), then r = j/64 + b with |b| <= 2^-7,
//   sin(r) = sin(j/64)·cos(b) + cos(j/64)·sin(b) and likewise cos(r), with
//   sin(j/64) and cos(j/64) from a table and sin(b), cos(b) - 1 from their
//   Taylor series, the first terms in double-double.
//   atan: u = |x| or, above 1, 1/|x| as a double-double; c = j/64 nearest to
//   u; atan(u) = atan(c) + atan(t), t = (u - c)/(1 + u·c), |t| <= 2^-7, with
//   atan(c) from a table and atan(t) from its Taylor series; above 1,
//   π/2 - that.
// The coefficients are those of the Taylor series, 1/n! and 1/n, rounded to
// the nearest double; the ones that need it as double-doubles (the nearest
// double and the nearest double to the remainder), computed with MPFR.
// Truncation errors: sin(b)/b below 2^-116 (b^12/13!), cos(b) below 2^-134,
// atan(t)/t below 2^-116 (t^16/17).
//
// Error bound. The reduction's error is below 2^-102·|r| + 2^-123 (the
// products are exact; what is lost is the rounding of the sum of the small
// terms, k times π/2's remainder below 2^-160 and k·π/2's third part rounded,
// with k < 2^30); with |r| >= 2^-30 (smaller reduced arguments go to the
// fixed-point evaluation) that is below 2^-93 relative. The polynomials and
// the sums with the table entries, each operation within 2^-103 of its
// result and no sum cancelling by more than a factor 3, add less than 2^-95.
// The fast result's relative error is thus below 2^-92; the rounding test
// allows 2^-76 (kFastRelativeError / 2), sixteen bits more, so that the test
// stays sound even if a step of this count were several thousand times
// worse. tests/trig_test.cpp measures the error against MPFR: below 2^-100.
//
// The rounding test: y.hi is taken when every value within the bound of
// y.hi + y.lo lies closer to y.hi than half the gap to either neighbour.
// Otherwise (a few arguments in ten million) the fixed-point evaluation
// decides.
//
// The fixed-point evaluation: numbers N·2^-288 with N in twelve 32-bit limbs
// (96 integer bits, 288 fraction bits), every operation truncating. The
// argument enters exactly; the reduction subtracts k·floor(π/2·2^288)·2^-288
// (error below k units of 2^-288); sin, cos and atan come from their Taylor
// series, atan's argument first brought to at most tan(π/8) + 10^-4 by
// atan(u) = π/4 ± atan(|u - 1|/(u + 1)) and atan(u) = π/2 - atan(1/u). The
// error counted, k + 1024 units for sin and cos and 4096 for atan, is
// several times what the truncations can add (at most two units a term,
// under 120 terms). Both ends of the value's error interval are rounded; when
// they agree, that double is the correctly rounded result. With an error
// below 2^-276 absolute and results no smaller than 2^-61 (the continued
// fraction of 2/π shows that no double up to 2^30 lies closer than 2^-60.4
// to a multiple of π/2), the interval is narrower than 2^-200 relative: the
// ends disagree only where the exact value lies that close to the middle
// between two doubles, some 150 bits alike after the 53 of the result,
// which no argument is expected to reach. The evaluation reports such a
// case (the tests count none); its result is then the double nearest to the
// fixed-point value.
#include "util/trig.h"

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "util/trig_internal.h"

#if defined(__FAST_MATH__)
#error "util/trig.cpp needs IEEE arithmetic: build it without -ffast-math"
#endif
#if FLT_EVAL_METHOD != 0
#error "util/trig.cpp needs every double operation rounded to double (SSE2, not the x87 stack)"
#endif

namespace util {
namespace trig_internal {

namespace {

using DD = DoubleDouble;

constexpr double kTwoOverPi = 0x1.45f306dc9c883p-1;
constexpr DD kHalfPiDD = {kHalfPi[0], kHalfPi[1]};

// Taylor coefficients of sin and cos: ±1/n!.
constexpr DD kNegInvFact3 = {-0x1.5555555555555p-3, -0x1.5555555555555p-57};
constexpr DD kInvFact4 = {0x1.5555555555555p-5, 0x1.5555555555555p-59};
constexpr DD kInvFact5 = {0x1.1111111111111p-7, 0x1.1111111111111p-63};
constexpr double kInvFact6 = 0x1.6c16c16c16c17p-10;
constexpr double kInvFact7 = 0x1.a01a01a01a01ap-13;
constexpr double kInvFact8 = 0x1.a01a01a01a01ap-16;
constexpr double kInvFact9 = 0x1.71de3a556c734p-19;
constexpr double kInvFact10 = 0x1.27e4fb7789f5cp-22;
constexpr double kInvFact11 = 0x1.ae64567f544e4p-26;
constexpr double kInvFact12 = 0x1.1eed8eff8d898p-29;

// Taylor coefficients of atan: ±1/n.
constexpr DD kNegInv3 = {-0x1.5555555555555p-2, -0x1.5555555555555p-56};
constexpr DD kInv5 = {0x1.999999999999ap-3, -0x1.999999999999ap-57};
constexpr DD kNegInv7 = {-0x1.2492492492492p-3, -0x1.2492492492492p-57};
constexpr double kInv9 = 0x1.c71c71c71c71cp-4;
constexpr double kInv11 = 0x1.745d1745d1746p-4;
constexpr double kInv13 = 0x1.3b13b13b13b14p-4;
constexpr double kInv15 = 0x1.1111111111111p-4;

// ------------------------------------------------------ exact operations

// a + b = s.hi + s.lo exactly.
DD TwoSum(double a, double b) {
    const double s = a + b;
    const double bb = s - a;
    return {s, (a - (s - bb)) + (b - bb)};
}

// The same where |a| >= |b| (or a = 0).
DD FastTwoSum(double a, double b) {
    const double s = a + b;
    return {s, b - (s - a)};
}

// a = hi + lo, each of at most 26 significant bits (|a| < 2^995).
void Split(double a, double& hi, double& lo) {
    const double c = 134217729.0 * a;  // 2^27 + 1
    hi = c - (c - a);
    lo = a - hi;
}

// a·b = p.hi + p.lo exactly (no overflow, no underflow).
DD TwoProd(double a, double b) {
    double ah;
    double al;
    double bh;
    double bl;
    Split(a, ah, al);
    Split(b, bh, bl);
    const double p = a * b;
    return {p, ((ah * bh - p) + ah * bl + al * bh) + al * bl};
}

// ------------------------------------------- double-double arithmetic

DD Neg(DD a) { return {-a.hi, -a.lo}; }

DD Add(DD a, DD b) {
    const DD s = TwoSum(a.hi, b.hi);
    const DD t = TwoSum(a.lo, b.lo);
    const DD v = FastTwoSum(s.hi, s.lo + t.hi);
    return FastTwoSum(v.hi, t.lo + v.lo);
}

DD AddD(DD a, double b) {
    const DD s = TwoSum(a.hi, b);
    return FastTwoSum(s.hi, a.lo + s.lo);
}

DD Mul(DD a, DD b) {
    const DD p = TwoProd(a.hi, b.hi);
    return FastTwoSum(p.hi, p.lo + (a.hi * b.lo + a.lo * b.hi));
}

DD MulD(DD a, double b) {
    const DD p = TwoProd(a.hi, b);
    return FastTwoSum(p.hi, p.lo + a.lo * b);
}

DD Square(DD a) {
    const DD p = TwoProd(a.hi, a.hi);
    return FastTwoSum(p.hi, p.lo + 2 * a.hi * a.lo);
}

DD Div(DD a, DD b) {
    const double q = a.hi / b.hi;
    const DD r = MulD(b, q);
    const double d = (a.hi - r.hi) + (a.lo - r.lo);
    return FastTwoSum(q, d / b.hi);
}

// --------------------------------------------------------- sin and cos

// The number of quarter turns in a (0 <= a <= kTrigExactLimit): the integer
// nearest to a·2/π, or one beside it where a·2/π lies within 2^-23 of a
// half; the reduced argument stays within π/4 + 2^-20 either way.
std::uint32_t QuarterTurns(double a) { return static_cast<std::uint32_t>(a * kTwoOverPi + 0.5); }

// a - k·π/2.
DD Reduce(double a, std::uint32_t k) {
    if (k == 0) return {a, 0};
    const double kd = k;
    const DD p0 = TwoProd(kd, kHalfPi[0]);
    const DD p1 = TwoProd(kd, kHalfPi[1]);
    const double p2 = kd * kHalfPi[2];
    const DD t = TwoSum(a, -p0.hi);
    const DD u = TwoSum(t.hi, -p0.lo);
    const DD v = TwoSum(u.hi, -p1.hi);
    return TwoSum(v.hi, t.lo + u.lo + v.lo - p1.lo - p2);
}

// sin(b) and cos(b) - 1 for |b| <= 2^-7 (a little more).
void SinCosSmall(DD b, DD& sinB, DD& cosBMinus1) {
    const DD z = Square(b);
    const double zh = z.hi;
    // sin(b) = b + b·z·(-1/3! + z·(1/5! + z·(-1/7! + z·(1/9! - z/11!))))
    const double qs = -kInvFact7 + zh * (kInvFact9 - zh * kInvFact11);
    const DD is = Add(kNegInvFact3, Mul(z, AddD(kInvFact5, zh * qs)));
    sinB = Add(b, Mul(b, Mul(z, is)));
    // cos(b) - 1 = z·(-1/2 + z·(1/4! + z·(-1/6! + z·(1/8! + z·(-1/10! + z/12!)))))
    const double qc = -kInvFact6 + zh * (kInvFact8 + zh * (-kInvFact10 + zh * kInvFact12));
    const DD ic = AddD(Mul(z, AddD(kInvFact4, zh * qc)), -0.5);
    cosBMinus1 = Mul(z, ic);
}

// sin(r) or cos(r), 0 <= r.hi <= 0.8.
DD SinOrCosOfReduced(DD r, bool cosine) {
    const int j = static_cast<int>(r.hi * 64 + 0.5);
    const DD d = TwoSum(r.hi, -j * (1.0 / 64));
    const DD b = TwoSum(d.hi, d.lo + r.lo);
    DD sinB;
    DD cosBMinus1;
    SinCosSmall(b, sinB, cosBMinus1);
    const DD s = kSinCosTable[j].sin;
    const DD c = kSinCosTable[j].cos;
    if (cosine) return Add(c, Add(Mul(c, cosBMinus1), Neg(Mul(s, sinB))));
    return Add(s, Add(Mul(s, cosBMinus1), Mul(c, sinB)));
}

bool FastSinCos(double x, bool cosine, DD& y) {
    const double a = std::fabs(x);
    if (!(a >= 0x1p-27 && a <= kTrigExactLimit)) return false;
    const std::uint32_t k = QuarterTurns(a);
    DD r = Reduce(a, k);
    const bool rNegative = r.hi < 0;
    if (rNegative) r = Neg(r);
    if (k != 0 && r.hi < 0x1p-30) return false;
    if (!(r.hi <= 0.79)) return false;  // never: |r| <= π/4 + 2^-20; the table ends at 51/64
    // sin(k·π/2 + r) by k mod 4: sin r, cos r, -sin r, -cos r; and
    // cos(a) = sin(a + π/2), one quarter further.
    const unsigned quarter = (k + (cosine ? 1u : 0u)) & 3u;
    const bool odd = (quarter & 1u) != 0;
    const DD v = SinOrCosOfReduced(r, odd);
    bool negative = (quarter & 2u) != 0;
    if (!odd && rNegative) negative = !negative;  // sin(-r) = -sin(r)
    if (!cosine && x < 0) negative = !negative;   // sin(-a) = -sin(a)
    y = negative ? Neg(v) : v;
    return true;
}

// --------------------------------------------------------------- atan

// atan(t) for |t| <= 2^-7 (a little more).
DD AtanSmall(DD t) {
    const DD z = Square(t);
    const double zh = z.hi;
    // atan(t) = t + t·z·(-1/3 + z·(1/5 + z·(-1/7 + z·(1/9 + z·(-1/11 + z·(1/13 - z/15))))))
    const double q = kInv9 + zh * (-kInv11 + zh * (kInv13 - zh * kInv15));
    const DD i = Add(kNegInv3, Mul(z, Add(kInv5, Mul(z, AddD(kNegInv7, zh * q)))));
    return Add(t, Mul(t, Mul(z, i)));
}

// 1/a for 1 < a <= 2^60.
DD Reciprocal(double a) {
    const double h = 1.0 / a;
    const DD p = TwoProd(a, h);
    return FastTwoSum(h, ((1.0 - p.hi) - p.lo) * h);
}

// ------------------------------------------------------------ fixed point

constexpr int kLimbs = kFixedLimbs;
constexpr int kBits = 32 * kLimbs;
constexpr int kOneLimb = kFixedFractionBits / 32;  // the limb of 1

struct Fixed {
    std::uint32_t w[kLimbs] = {};
};

Fixed FixedOne() {
    Fixed f;
    f.w[kOneLimb] = 1;
    return f;
}

Fixed FixedHalfPi() {
    Fixed f;
    for (int i = 0; i < kLimbs; ++i) f.w[i] = kHalfPiFixed[i];
    return f;
}

Fixed FixedSmall(std::uint32_t n) {
    Fixed f;
    f.w[0] = n;
    return f;
}

int Bit(const Fixed& f, int i) { return static_cast<int>(f.w[i / 32] >> (i % 32) & 1u); }

// The highest set bit's index, or -1 for zero.
int TopBit(const Fixed& f) {
    for (int i = kLimbs - 1; i >= 0; --i) {
        if (f.w[i] == 0) continue;
        int b = 31;
        while ((f.w[i] >> b & 1u) == 0) --b;
        return 32 * i + b;
    }
    return -1;
}

bool IsZero(const Fixed& f) { return TopBit(f) < 0; }

bool Less(const Fixed& a, const Fixed& b) {
    for (int i = kLimbs - 1; i >= 0; --i) {
        if (a.w[i] != b.w[i]) return a.w[i] < b.w[i];
    }
    return false;
}

Fixed Add(const Fixed& a, const Fixed& b) {
    Fixed r;
    std::uint64_t carry = 0;
    for (int i = 0; i < kLimbs; ++i) {
        const std::uint64_t s = static_cast<std::uint64_t>(a.w[i]) + b.w[i] + carry;
        r.w[i] = static_cast<std::uint32_t>(s);
        carry = s >> 32;
    }
    return r;
}

// a - b, a >= b.
Fixed Sub(const Fixed& a, const Fixed& b) {
    Fixed r;
    std::uint32_t borrow = 0;
    for (int i = 0; i < kLimbs; ++i) {
        const std::uint64_t d = static_cast<std::uint64_t>(a.w[i]) - b.w[i] - borrow;
        r.w[i] = static_cast<std::uint32_t>(d);
        borrow = static_cast<std::uint32_t>(d >> 32) & 1u;
    }
    return r;
}

Fixed MulSmall(const Fixed& a, std::uint32_t n) {
    Fixed r;
    std::uint64_t carry = 0;
    for (int i = 0; i < kLimbs; ++i) {
        const std::uint64_t p = static_cast<std::uint64_t>(a.w[i]) * n + carry;
        r.w[i] = static_cast<std::uint32_t>(p);
        carry = p >> 32;
    }
    return r;
}

Fixed DivSmall(const Fixed& a, std::uint32_t n) {
    Fixed r;
    std::uint64_t rest = 0;
    for (int i = kLimbs - 1; i >= 0; --i) {
        const std::uint64_t cur = rest << 32 | a.w[i];
        r.w[i] = static_cast<std::uint32_t>(cur / n);
        rest = cur % n;
    }
    return r;
}

// a·b, truncated.
Fixed Mul(const Fixed& a, const Fixed& b) {
    std::uint32_t t[2 * kLimbs] = {};
    for (int i = 0; i < kLimbs; ++i) {
        if (a.w[i] == 0) continue;
        std::uint64_t carry = 0;
        for (int j = 0; j < kLimbs; ++j) {
            const std::uint64_t cur = static_cast<std::uint64_t>(a.w[i]) * b.w[j] + t[i + j] + carry;
            t[i + j] = static_cast<std::uint32_t>(cur);
            carry = cur >> 32;
        }
        t[i + kLimbs] = static_cast<std::uint32_t>(carry);
    }
    Fixed r;
    for (int i = 0; i < kLimbs; ++i) r.w[i] = t[i + kOneLimb];
    return r;
}

// a/b, truncated (b > 0, a/b < 2^96): long division, a bit at a time.
Fixed Div(const Fixed& a, const Fixed& b) {
    Fixed q;
    std::uint32_t rest[kLimbs + 1] = {};
    for (int i = TopBit(a) + kFixedFractionBits; i >= 0; --i) {
        // rest = 2·rest + the numerator's bit i (the numerator is a·2^288).
        for (int l = kLimbs; l > 0; --l) rest[l] = rest[l] << 1 | rest[l - 1] >> 31;
        rest[0] = rest[0] << 1 | (i >= kFixedFractionBits ? static_cast<std::uint32_t>(Bit(a, i - kFixedFractionBits)) : 0u);
        bool atLeast = rest[kLimbs] != 0;
        if (!atLeast) {
            atLeast = true;
            for (int l = kLimbs - 1; l >= 0; --l) {
                if (rest[l] != b.w[l]) {
                    atLeast = rest[l] > b.w[l];
                    break;
                }
            }
        }
        if (!atLeast) continue;
        std::uint32_t borrow = 0;
        for (int l = 0; l <= kLimbs; ++l) {
            const std::uint64_t d = static_cast<std::uint64_t>(rest[l]) - (l < kLimbs ? b.w[l] : 0u) - borrow;
            rest[l] = static_cast<std::uint32_t>(d);
            borrow = static_cast<std::uint32_t>(d >> 32) & 1u;
        }
        q.w[i / 32] |= 1u << (i % 32);
    }
    return q;
}

// A normal double a >= 0 with a < 2^96 and no bit below 2^-288: exactly.
Fixed FromDouble(double a) {
    Fixed f;
    const std::uint64_t b = Bits(a);
    const std::uint64_t m = (b & 0xFFFFFFFFFFFFFu) | 0x10000000000000u;
    const int lowest = static_cast<int>(b >> 52) - 1075 + kFixedFractionBits;  // the bit of m's 1
    for (int i = 0; i < 53; ++i) {
        if ((m >> i & 1u) != 0) f.w[(lowest + i) / 32] |= 1u << ((lowest + i) % 32);
    }
    return f;
}

// The double nearest to f (ties to even).
double ToDouble(const Fixed& f) {
    const int top = TopBit(f);
    if (top < 0) return 0;
    std::uint64_t m = 0;
    for (int i = 0; i < 53; ++i) {
        const int at = top - 52 + i;
        if (at >= 0 && Bit(f, at) != 0) m |= std::uint64_t{1} << i;
    }
    int exponent = top - kFixedFractionBits;  // of the leading bit
    const int half = top - 53;
    if (half >= 0 && Bit(f, half) != 0) {
        bool sticky = false;
        for (int i = 0; i < half && !sticky; ++i) sticky = Bit(f, i) != 0;
        if (sticky || (m & 1u) != 0) {
            ++m;
            if (m >> 53 != 0) {
                m >>= 1;
                ++exponent;
            }
        }
    }
    return FromBits(static_cast<std::uint64_t>(exponent + 1023) << 52 | (m & 0xFFFFFFFFFFFFFu));
}

// The double that every value within err units of v rounds to, in y; false
// where the ends of that interval round apart (y is then v's nearest).
bool Decide(const Fixed& v, const Fixed& err, double& y) {
    y = ToDouble(v);
    if (Less(v, err)) return false;
    return ToDouble(Sub(v, err)) == y && ToDouble(Add(v, err)) == y;
}

// sin(r) and cos(r) for 0 <= r <= 0.8, by their Taylor series.
Fixed FixedSinOrCos(const Fixed& r, bool cosine) {
    const Fixed r2 = Mul(r, r);
    Fixed term = cosine ? FixedOne() : r;
    Fixed plus = term;
    Fixed minus;
    for (std::uint32_t n = cosine ? 1 : 2;; n += 2) {
        // The next term: times r²/(n·(n + 1)).
        term = DivSmall(Mul(term, r2), n * (n + 1));
        if (IsZero(term)) break;
        Fixed& sum = (n + (cosine ? 1 : 0)) % 4 == 2 ? minus : plus;
        sum = Add(sum, term);
    }
    return Sub(plus, minus);
}

// atan(w) for 0 <= w <= 0.42, by its Taylor series.
Fixed FixedAtanSeries(const Fixed& w) {
    const Fixed w2 = Mul(w, w);
    Fixed power = w;
    Fixed plus = w;
    Fixed minus;
    for (std::uint32_t n = 3;; n += 2) {
        power = Mul(power, w2);
        const Fixed term = DivSmall(power, n);
        if (IsZero(term)) break;
        Fixed& sum = n % 4 == 3 ? minus : plus;
        sum = Add(sum, term);
    }
    return Sub(plus, minus);
}

}  // namespace

// The sums below are rounded, but rounding is monotonic and the halved gaps
// are doubles, so a rounded sum below (above) one is a sum below (above) it.
bool RoundsToHi(DoubleDouble y) {
    const std::uint64_t b = Bits(y.hi) & 0x7FFFFFFFFFFFFFFFu;
    const double a = FromBits(b);
    const double halfGapUp = 0.5 * (FromBits(b + 1) - a);
    const double halfGapDown = 0.5 * (a - FromBits(b - 1));
    const double err = a * kFastRelativeError;
    const double lo = y.hi > 0 ? y.lo : -y.lo;  // away from zero: positive
    return lo + err < halfGapUp && lo - err > -halfGapDown;
}

bool FastSin(double x, DoubleDouble& y) { return FastSinCos(x, false, y); }
bool FastCos(double x, DoubleDouble& y) { return FastSinCos(x, true, y); }

bool FastAtan(double x, DoubleDouble& y) {
    const double a = std::fabs(x);
    if (!(a >= 0x1p-27 && a <= 0x1p60)) return false;
    const bool inverted = a > 1;
    const DD u = inverted ? Reciprocal(a) : DD{a, 0};
    const int j = static_cast<int>(u.hi * 64 + 0.5);
    DD v = u;
    if (j != 0) {
        const double c = j * (1.0 / 64);
        const DD n0 = TwoSum(u.hi, -c);
        const DD n = TwoSum(n0.hi, n0.lo + u.lo);
        const DD p = TwoProd(u.hi, c);
        const DD d0 = TwoSum(1.0, p.hi);
        const DD d = FastTwoSum(d0.hi, d0.lo + (p.lo + u.lo * c));
        v = Add(kAtanTable[j], AtanSmall(Div(n, d)));
    } else {
        v = AtanSmall(u);
    }
    if (inverted) v = Add(kHalfPiDD, Neg(v));
    y = x < 0 ? Neg(v) : v;
    return true;
}

namespace {

bool SlowSinCos(double x, bool cosine, double& y) {
    const double a = std::fabs(x);
    const std::uint32_t k = QuarterTurns(a);
    const Fixed whole = FromDouble(a);
    const Fixed turns = MulSmall(FixedHalfPi(), k);
    const bool rNegative = Less(whole, turns);
    const Fixed r = rNegative ? Sub(turns, whole) : Sub(whole, turns);
    const unsigned quarter = (k + (cosine ? 1u : 0u)) & 3u;
    const bool odd = (quarter & 1u) != 0;
    const Fixed v = FixedSinOrCos(r, odd);
    bool negative = (quarter & 2u) != 0;
    if (!odd && rNegative) negative = !negative;
    if (!cosine && x < 0) negative = !negative;
    const bool decided = Decide(v, FixedSmall(k + 1024), y);
    if (negative) y = -y;
    return decided;
}

}  // namespace

bool SlowSin(double x, double& y) { return SlowSinCos(x, false, y); }
bool SlowCos(double x, double& y) { return SlowSinCos(x, true, y); }

bool SlowAtan(double x, double& y) {
    const double a = std::fabs(x);
    const Fixed u = FromDouble(a);
    const Fixed one = FixedOne();
    Fixed v;
    if (a <= 0.4142) {
        v = FixedAtanSeries(u);
    } else if (a >= 2.4142) {
        v = Sub(FixedHalfPi(), FixedAtanSeries(Div(one, u)));
    } else {
        const Fixed quarterPi = DivSmall(FixedHalfPi(), 2);
        const Fixed sum = Add(u, one);
        if (a >= 1) {
            v = Add(quarterPi, FixedAtanSeries(Div(Sub(u, one), sum)));
        } else {
            v = Sub(quarterPi, FixedAtanSeries(Div(Sub(one, u), sum)));
        }
    }
    const bool decided = Decide(v, FixedSmall(4096), y);
    if (x < 0) y = -y;
    return decided;
}

}  // namespace trig_internal

namespace {

using trig_internal::DoubleDouble;

}  // namespace

double Sin(double x) {
    const double a = std::fabs(x);
    // |sin(x) - x| < |x|³/6, less than half the gap below |x| (at least
    // |x|·2^-54) for |x| < 2^-27·√6: sin(x) rounds to x (±0 and subnormals
    // among them).
    if (a < 0x1p-27) return x;
    if (!(a <= kTrigExactLimit)) {
        if (std::isnan(x) || std::isinf(x)) return x - x;
        return std::sin(x);
    }
    DoubleDouble fast;
    if (trig_internal::FastSin(x, fast) && trig_internal::RoundsToHi(fast)) return fast.hi;
    double y;
    trig_internal::SlowSin(x, y);
    return y;
}

double Cos(double x) {
    const double a = std::fabs(x);
    // 1 - cos(x) < x²/2 < 2^-55, less than half the gap below 1 (2^-54).
    if (a < 0x1p-27) return 1;
    if (!(a <= kTrigExactLimit)) {
        if (std::isnan(x) || std::isinf(x)) return x - x;
        return std::cos(x);
    }
    DoubleDouble fast;
    if (trig_internal::FastCos(x, fast) && trig_internal::RoundsToHi(fast)) return fast.hi;
    double y;
    trig_internal::SlowCos(x, y);
    return y;
}

double Atan(double x) {
    const double a = std::fabs(x);
    // |atan(x) - x| < |x|³/3, less than half the gap below |x| for
    // |x| < 2^-27·√3.
    if (a < 0x1p-27) return x;
    if (std::isnan(x)) return x + x;
    // π/2 - atan(|x|) < 1/|x| <= 2^-60, while π/2 lies 0.28 units of the last
    // place above its nearest double: atan(x) rounds to that double.
    if (a > 0x1p60) return x > 0 ? trig_internal::kHalfPi[0] : -trig_internal::kHalfPi[0];
    DoubleDouble fast;
    if (trig_internal::FastAtan(x, fast) && trig_internal::RoundsToHi(fast)) return fast.hi;
    double y;
    trig_internal::SlowAtan(x, y);
    return y;
}

}  // namespace util
