// util::Sin, util::Cos and util::Atan against MPFR: the exact value, computed
// at 200 bits and rounded to the nearest double, must be what they return,
// bit for bit (the sign of a zero included). Rounding MPFR's 200-bit value
// once more could only go astray where the exact value lay within 2^-200 of
// the middle between two doubles, which no argument does; the hard cases are
// compared with MPFR's own correctly rounded 53-bit result too.
//
// The random sweeps are tests of their own (ctest runs them side by side):
// ten million arguments per function in all, fewer in the sanitized build
// (MOJI_TRIG_SAMPLE_DIVISOR). Each draws from a fixed seed, so a failure
// repeats; it prints the first arguments that differ.
#include "util/trig.h"

#include <mpfr.h>

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "util/trig_internal.h"

#ifndef MOJI_TRIG_SAMPLE_DIVISOR
#define MOJI_TRIG_SAMPLE_DIVISOR 1
#endif

namespace {

using util::trig_internal::DoubleDouble;

constexpr long kSampleDivisor = MOJI_TRIG_SAMPLE_DIVISOR;
constexpr double kInf = std::numeric_limits<double>::infinity();

enum class Fn { kSin, kCos, kAtan };

const char* Name(Fn f) { return f == Fn::kSin ? "sin" : f == Fn::kCos ? "cos" : "atan"; }

double Ours(Fn f, double x) {
    switch (f) {
        case Fn::kSin:
            return util::Sin(x);
        case Fn::kCos:
            return util::Cos(x);
        case Fn::kAtan:
            break;
    }
    return util::Atan(x);
}

using util::trig_internal::Bits;
using util::trig_internal::FromBits;
// x moved by n units in the last place (toward +inf for n > 0).
double Ulps(double x, int n) {
    for (; n > 0; --n) x = std::nextafter(x, kInf);
    for (; n < 0; ++n) x = std::nextafter(x, -kInf);
    return x;
}

std::string Hex(double x) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%a", x);
    return buf;
}

// The same double, a NaN being the same as any NaN.
bool Same(double a, double b) { return (std::isnan(a) && std::isnan(b)) || Bits(a) == Bits(b); }

// MPFR's values of the functions: at 200 bits, and rounded to nearest.
class Mpfr {
public:
    explicit Mpfr(mpfr_prec_t precision = 200) {
        mpfr_init2(x_, 53);
        mpfr_init2(y_, precision);
    }
    ~Mpfr() {
        mpfr_clear(x_);
        mpfr_clear(y_);
    }
    Mpfr(const Mpfr&) = delete;
    Mpfr& operator=(const Mpfr&) = delete;

    // f(x) at the working precision, left in Value().
    void Evaluate(Fn f, double x) {
        mpfr_set_d(x_, x, MPFR_RNDN);
        switch (f) {
            case Fn::kSin:
                mpfr_sin(y_, x_, MPFR_RNDN);
                break;
            case Fn::kCos:
                mpfr_cos(y_, x_, MPFR_RNDN);
                break;
            case Fn::kAtan:
                mpfr_atan(y_, x_, MPFR_RNDN);
                break;
        }
    }
    // f(x) rounded to the nearest double.
    double Rounded(Fn f, double x) {
        Evaluate(f, x);
        return mpfr_get_d(y_, MPFR_RNDN);
    }
    mpfr_t& Value() { return y_; }

private:
    mpfr_t x_;
    mpfr_t y_;
};

// ---------------------------------------------------------------- tables

// Each table entry is hi = the double nearest to the value, lo = the double
// nearest to what hi leaves.
void ExpectNearestDoubleDouble(const mpfr_t exact, DoubleDouble entry, const std::string& what) {
    mpfr_t rest;
    mpfr_init2(rest, 400);
    const double hi = mpfr_get_d(exact, MPFR_RNDN);
    mpfr_sub_d(rest, exact, hi, MPFR_RNDN);
    const double lo = mpfr_get_d(rest, MPFR_RNDN);
    mpfr_clear(rest);
    EXPECT_EQ(Hex(entry.hi), Hex(hi)) << what;
    EXPECT_EQ(Hex(entry.lo), Hex(lo)) << what;
}

TEST(TrigTables, EntriesAreTheNearestDoubleDoubles) {
    using namespace util::trig_internal;
    mpfr_t a, v, rest;
    mpfr_inits2(400, a, v, rest, static_cast<mpfr_ptr>(nullptr));
    for (int j = 0; j < kSinCosEntries; ++j) {
        mpfr_set_si(a, j, MPFR_RNDN);
        mpfr_div_ui(a, a, 64, MPFR_RNDN);
        mpfr_sin(v, a, MPFR_RNDN);
        ExpectNearestDoubleDouble(v, kSinCosTable[j].sin, "sin(" + std::to_string(j) + "/64)");
        mpfr_cos(v, a, MPFR_RNDN);
        ExpectNearestDoubleDouble(v, kSinCosTable[j].cos, "cos(" + std::to_string(j) + "/64)");
    }
    for (int j = 0; j < kAtanEntries; ++j) {
        mpfr_set_si(a, j, MPFR_RNDN);
        mpfr_div_ui(a, a, 64, MPFR_RNDN);
        mpfr_atan(v, a, MPFR_RNDN);
        ExpectNearestDoubleDouble(v, kAtanTable[j], "atan(" + std::to_string(j) + "/64)");
    }
    // π/2 in three parts, each the nearest double to what the others leave.
    mpfr_const_pi(v, MPFR_RNDN);
    mpfr_div_ui(v, v, 2, MPFR_RNDN);
    mpfr_set(rest, v, MPFR_RNDN);
    for (int i = 0; i < 3; ++i) {
        const double part = mpfr_get_d(rest, MPFR_RNDN);
        EXPECT_EQ(Hex(kHalfPi[i]), Hex(part)) << "part " << i << " of pi/2";
        mpfr_sub_d(rest, rest, part, MPFR_RNDN);
    }
    EXPECT_LT(std::fabs(mpfr_get_d(rest, MPFR_RNDN)), 0x1p-160);
    // π/2 in fixed point: floor(π/2 · 2^288), a limb at a time from the lowest.
    mpfr_mul_2ui(v, v, kFixedFractionBits, MPFR_RNDN);
    mpfr_floor(v, v);
    for (int i = 0; i < kFixedLimbs; ++i) {
        mpfr_div_2ui(a, v, 32, MPFR_RNDN);
        mpfr_floor(a, a);
        mpfr_mul_2ui(rest, a, 32, MPFR_RNDN);
        mpfr_sub(rest, v, rest, MPFR_RNDN);
        EXPECT_EQ(kHalfPiFixed[i], mpfr_get_ui(rest, MPFR_RNDN)) << "limb " << i << " of pi/2";
        mpfr_set(v, a, MPFR_RNDN);
    }
    EXPECT_TRUE(mpfr_zero_p(v)) << "pi/2 has more limbs";
    mpfr_clears(a, v, rest, static_cast<mpfr_ptr>(nullptr));
}

// ---------------------------------------------------------------- hard cases

struct HardCase {
    Fn fn;
    double x;
    std::string why;
};

// The doubles nearest to k·π/2 and up to three units on either side, and
// the same of -x.
void AddAround(std::vector<HardCase>& cases, Fn fn, double x, const std::string& why) {
    for (int n = -3; n <= 3; ++n) {
        cases.push_back({fn, Ulps(x, n), why + (n == 0 ? "" : " " + std::to_string(n) + " ulp")});
        cases.push_back({fn, -Ulps(x, n), "-(" + why + (n == 0 ? "" : " " + std::to_string(n) + " ulp") + ")"});
    }
}

std::vector<HardCase> HardCases() {
    std::vector<HardCase> cases;
    const double pi = 3.14159265358979323846;
    // The double nearest to k·π/2 (from MPFR).
    Mpfr exact(400);
    const auto quarterTurns = [&](long k) {
        mpfr_const_pi(exact.Value(), MPFR_RNDN);
        mpfr_mul_si(exact.Value(), exact.Value(), k, MPFR_RNDN);
        mpfr_div_ui(exact.Value(), exact.Value(), 2, MPFR_RNDN);
        return mpfr_get_d(exact.Value(), MPFR_RNDN);
    };
    std::vector<long> ks;
    for (long k = 1; k <= 8; ++k) ks.push_back(k);
    for (long k : {10L, 16L, 100L, 1000L, 4095L, 65536L, 123456L, 636619L, 636620L, 1000000L, 68356700L,
                   683565275L}) {
        ks.push_back(k);
    }
    for (Fn fn : {Fn::kSin, Fn::kCos, Fn::kAtan}) {
        for (long k : ks) AddAround(cases, fn, quarterTurns(k), std::to_string(k) + "*pi/2");
        AddAround(cases, fn, pi / 3, "pi/3");
        AddAround(cases, fn, pi / 6, "pi/6");
        AddAround(cases, fn, pi / 4, "pi/4");
        AddAround(cases, fn, 2 * pi / 3, "2pi/3");
        AddAround(cases, fn, 1, "1");
        AddAround(cases, fn, 0.5, "0.5");
        AddAround(cases, fn, 0x1p-27, "2^-27, where the shortcut ends");
        AddAround(cases, fn, 0x1p-30, "2^-30");
        AddAround(cases, fn, 1.0 / 128, "1/128, between two table entries");
        AddAround(cases, fn, 51.0 / 64, "51/64");
        for (double z : {0.0, 4.9406564584124654e-324, 2.2250738585072014e-308, 1e-300, 1e-20}) {
            cases.push_back({fn, z, "tiny " + Hex(z)});
            cases.push_back({fn, -z, "tiny " + Hex(-z)});
        }
        // Degrees as the programs turn them into radians.
        for (int degrees : {-90, -60, -45, -30, -20, -15, 15, 20, 30, 45, 60, 90, 180, 270, 360, 450, 720}) {
            cases.push_back({fn, degrees * pi / 180, std::to_string(degrees) + " degrees"});
        }
    }
    for (Fn fn : {Fn::kSin, Fn::kCos}) {
        AddAround(cases, fn, 1e6, "1e6");
        // The exact limit and below: beyond it the C library answers.
        for (int n = -3; n <= 0; ++n) {
            cases.push_back({fn, Ulps(util::kTrigExactLimit, n), "the exact limit " + std::to_string(n) + " ulp"});
            cases.push_back({fn, -Ulps(util::kTrigExactLimit, n), "-(the exact limit " + std::to_string(n) + " ulp)"});
        }
    }
    // atan: the ends of its ranges, very small and very large arguments.
    for (double x : {0.4142, 2.4142, 2.0, 8.0, 1e6, 0x1p53, 0x1p60, 1e300, DBL_MAX, 3e-300}) {
        AddAround(cases, Fn::kAtan, x, "atan " + Hex(x));
    }
    for (double x : {kInf, -kInf}) {
        for (Fn fn : {Fn::kSin, Fn::kCos, Fn::kAtan}) cases.push_back({fn, x, Hex(x)});
    }
    return cases;
}

TEST(TrigHardCases, AgreeWithMpfr) {
    Mpfr at200;
    Mpfr at53(53);
    int differing = 0;
    for (const HardCase& c : HardCases()) {
        const double ours = Ours(c.fn, c.x);
        const double expected = at200.Rounded(c.fn, c.x);
        EXPECT_TRUE(Same(ours, expected)) << Name(c.fn) << "(" << Hex(c.x) << ") [" << c.why << "]: " << Hex(ours)
                                          << ", exact " << Hex(expected);
        // MPFR's own correct rounding to 53 bits (normal results: MPFR's
        // exponent range is not the double's).
        const double direct = at53.Rounded(c.fn, c.x);
        if (std::fabs(direct) >= DBL_MIN) {
            EXPECT_TRUE(Same(ours, direct)) << Name(c.fn) << "(" << Hex(c.x) << ") [" << c.why << "]";
        }
        if (!Same(ours, expected)) ++differing;
    }
    EXPECT_EQ(differing, 0);
}

TEST(TrigHardCases, SpecialValues) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        Fn fn;
        double x;
        double expected;
    };
    const Case cases[] = {
        {Fn::kSin, 0.0, 0.0},
        {Fn::kSin, -0.0, -0.0},
        {Fn::kCos, 0.0, 1.0},
        {Fn::kCos, -0.0, 1.0},
        {Fn::kAtan, 0.0, 0.0},
        {Fn::kAtan, -0.0, -0.0},
        {Fn::kSin, 4.9406564584124654e-324, 4.9406564584124654e-324},
        {Fn::kAtan, -4.9406564584124654e-324, -4.9406564584124654e-324},
        {Fn::kAtan, kInf, 1.5707963267948966},
        {Fn::kAtan, -kInf, -1.5707963267948966},
        {Fn::kAtan, DBL_MAX, 1.5707963267948966},
        {Fn::kAtan, 1.0, 0.78539816339744828},
        {Fn::kSin, kInf, nan},
        {Fn::kSin, -kInf, nan},
        {Fn::kCos, kInf, nan},
        {Fn::kSin, nan, nan},
        {Fn::kCos, nan, nan},
        {Fn::kAtan, nan, nan},
        // The exact sine of the double nearest to π, not the C library's
        // on every platform.
        {Fn::kSin, 3.141592653589793, 1.2246467991473532e-16},
        {Fn::kCos, 1.5707963267948966, 6.123233995736766e-17},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(Same(Ours(c.fn, c.x), c.expected))
            << Name(c.fn) << "(" << Hex(c.x) << ") = " << Hex(Ours(c.fn, c.x)) << ", not " << Hex(c.expected);
    }
}

// Beyond the exact limit the C library answers, as util/trig.h says.
TEST(TrigHardCases, BeyondTheExactLimitTheLibraryAnswers) {
    for (double x : {Ulps(util::kTrigExactLimit, 1), 1e10, -1e15, 1e300}) {
        EXPECT_TRUE(Same(util::Sin(x), std::sin(x))) << Hex(x);
        EXPECT_TRUE(Same(util::Cos(x), std::cos(x))) << Hex(x);
    }
}

// ---------------------------------------------------------------- sweeps

// A source of arguments.
using Draw = std::function<double(std::mt19937_64&)>;

Draw Uniform(double lo, double hi) {
    return [=](std::mt19937_64& g) { return std::uniform_real_distribution<double>(lo, hi)(g); };
}

// Random bit patterns: any double with |x| <= limit (NaN never).
Draw BitPatternsUpTo(double limit) {
    return [=](std::mt19937_64& g) {
        while (true) {
            const double x = FromBits(g());
            if (std::fabs(x) <= limit) return x;
        }
    };
}

// Random sign and significand with a binary exponent in [lowest, highest]:
// every binade alike.
Draw Binades(int lowest, int highest) {
    return [=](std::mt19937_64& g) {
        const std::uint64_t e = static_cast<std::uint64_t>(lowest + static_cast<int>(g() % (highest - lowest + 1)) + 1023);
        return FromBits((g() & 0x800FFFFFFFFFFFFFu) | e << 52);
    };
}

// Compares count arguments of draw with MPFR; prints the first that differ.
void Sweep(Fn fn, const Draw& draw, long count, std::uint64_t seed) {
    count /= kSampleDivisor;
    std::mt19937_64 g(seed);
    Mpfr exact;
    long differing = 0;
    for (long i = 0; i < count; ++i) {
        const double x = draw(g);
        const double ours = Ours(fn, x);
        const double expected = exact.Rounded(fn, x);
        if (Same(ours, expected)) continue;
        if (++differing <= 10) {
            ADD_FAILURE() << Name(fn) << "(" << Hex(x) << ") = " << Hex(ours) << ", exact " << Hex(expected);
        }
    }
    EXPECT_EQ(differing, 0) << "of " << count << " arguments";
    std::printf("[ trig ] %s: %ld arguments, %ld differ\n", Name(fn), count, differing);
}

// Per function ten million in all.
TEST(TrigSweep, SinUniformToEight) { Sweep(Fn::kSin, Uniform(-8, 8), 4000000, 11); }
TEST(TrigSweep, SinUniformToAMillion) { Sweep(Fn::kSin, Uniform(-1e6, 1e6), 2000000, 12); }
TEST(TrigSweep, SinBitPatterns) { Sweep(Fn::kSin, BitPatternsUpTo(util::kTrigExactLimit), 2000000, 13); }
TEST(TrigSweep, SinBinades) { Sweep(Fn::kSin, Binades(-30, 29), 2000000, 14); }
TEST(TrigSweep, CosUniformToEight) { Sweep(Fn::kCos, Uniform(-8, 8), 4000000, 21); }
TEST(TrigSweep, CosUniformToAMillion) { Sweep(Fn::kCos, Uniform(-1e6, 1e6), 2000000, 22); }
TEST(TrigSweep, CosBitPatterns) { Sweep(Fn::kCos, BitPatternsUpTo(util::kTrigExactLimit), 2000000, 23); }
TEST(TrigSweep, CosBinades) { Sweep(Fn::kCos, Binades(-30, 29), 2000000, 24); }
TEST(TrigSweep, AtanBitPatterns) { Sweep(Fn::kAtan, BitPatternsUpTo(DBL_MAX), 4000000, 31); }
TEST(TrigSweep, AtanUniformToEight) { Sweep(Fn::kAtan, Uniform(-8, 8), 2000000, 32); }
TEST(TrigSweep, AtanUniformToAMillion) { Sweep(Fn::kAtan, Uniform(-1e6, 1e6), 1000000, 33); }
TEST(TrigSweep, AtanBinades) { Sweep(Fn::kAtan, Binades(-30, 64), 3000000, 34); }

// ---------------------------------------------------------------- the parts

// The fast evaluation's relative error, measured: it must stay far below
// the bound that the rounding test allows for (kFastRelativeError / 2).
TEST(TrigParts, FastErrorIsFarBelowTheRoundingTestsBound) {
    using util::trig_internal::kFastRelativeError;
    const struct {
        Fn fn;
        bool (*fast)(double, DoubleDouble&);
        Draw draw;
    } cases[] = {
        {Fn::kSin, util::trig_internal::FastSin, Uniform(-8, 8)},
        {Fn::kSin, util::trig_internal::FastSin, Binades(-27, 29)},
        {Fn::kCos, util::trig_internal::FastCos, Uniform(-8, 8)},
        {Fn::kCos, util::trig_internal::FastCos, Binades(-27, 29)},
        {Fn::kAtan, util::trig_internal::FastAtan, Uniform(-8, 8)},
        {Fn::kAtan, util::trig_internal::FastAtan, Binades(-27, 59)},
    };
    Mpfr exact(250);
    mpfr_t got;
    mpfr_init2(got, 250);
    std::mt19937_64 g(41);
    for (const auto& c : cases) {
        double worst = 0;
        double worstAt = 0;
        long evaluated = 0;
        for (long i = 0; i < 300000 / kSampleDivisor; ++i) {
            const double x = c.draw(g);
            DoubleDouble y;
            if (!c.fast(x, y)) continue;
            ++evaluated;
            exact.Evaluate(c.fn, x);
            mpfr_set_d(got, y.hi, MPFR_RNDN);
            mpfr_add_d(got, got, y.lo, MPFR_RNDN);
            mpfr_sub(got, got, exact.Value(), MPFR_RNDN);
            mpfr_div(got, got, exact.Value(), MPFR_RNDN);
            const double error = std::fabs(mpfr_get_d(got, MPFR_RNDN));
            if (error > worst) {
                worst = error;
                worstAt = x;
            }
        }
        EXPECT_GT(evaluated, 250000 / kSampleDivisor) << Name(c.fn);
        EXPECT_LT(worst, kFastRelativeError * 0x1p-20) << Name(c.fn) << ": 2^" << std::log2(worst) << " at "
                                                       << Hex(worstAt);
        std::printf("[ trig ] fast %s: worst relative error 2^%.1f\n", Name(c.fn), std::log2(worst));
    }
    mpfr_clear(got);
}

// The rounding test takes hi only where hi + lo lies, with the bound to
// spare on either side, within half the gap to the neighbour on that side;
// the gap below a power of two is half the one above it.
TEST(TrigParts, RoundingTestKeepsTheBoundFromTheMiddles) {
    using util::trig_internal::kFastRelativeError;
    using util::trig_internal::RoundsToHi;
    const double e = kFastRelativeError;  // 2^-75
    const struct {
        double hi;
        double lo;
        bool takesHi;
    } cases[] = {
        {1.5, 0, true},
        {1.5, 0x1p-53 - 0x1p-73, true},   // lo + 1.5e < 2^-53, half the gap above
        {1.5, 0x1p-53 - 0x1p-76, false},  // lo + 1.5e > 2^-53
        {1.5, -(0x1p-53 - 0x1p-73), true},
        {1.5, -(0x1p-53 - 0x1p-76), false},
        {1.5, 2 * 1.5 * e - 0x1p-53, true},  // the band ends short of the middle below
        {1.5, 1.5 * e - 0x1p-53, false},     // the band ends on it
        {-1.5, 0x1p-53 - 0x1p-73, true},
        {-1.5, 0x1p-53 - 0x1p-76, false},
        // 1: the gap below is 2^-53, the one above 2^-52.
        {1.0, -0x1p-54 + 0x1p-72, true},
        {1.0, -0x1p-54 + 0x1p-77, false},
        {1.0, 0x1p-54, true},
        {1.0, 0x1p-53 - 0x1p-72, true},
        {1.0, 0x1p-53 - 0x1p-77, false},
        {-1.0, 0x1p-54 - 0x1p-72, true},  // toward zero
        {-1.0, 0x1p-54 - 0x1p-77, false},
        {-1.0, -0x1p-54, true},           // away from zero
        // Small results: the bound scales with them.
        {0x1p-60, 0x1p-113 - 0x1p-133, true},
        {0x1p-60, 0x1p-113 - 0x1p-136, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RoundsToHi({c.hi, c.lo}), c.takesHi) << Hex(c.hi) << " + " << Hex(c.lo);
    }
}

// The fixed-point evaluation on its own (the public functions reach it a
// few times in ten million): decided, and exact.
TEST(TrigParts, FixedPointEvaluationIsExact) {
    const struct {
        Fn fn;
        bool (*slow)(double, double&);
        Draw draw;
    } cases[] = {
        {Fn::kSin, util::trig_internal::SlowSin, Uniform(-8, 8)},
        {Fn::kSin, util::trig_internal::SlowSin, Binades(-27, 29)},
        {Fn::kCos, util::trig_internal::SlowCos, Uniform(-8, 8)},
        {Fn::kCos, util::trig_internal::SlowCos, Binades(-27, 29)},
        {Fn::kAtan, util::trig_internal::SlowAtan, Uniform(-8, 8)},
        {Fn::kAtan, util::trig_internal::SlowAtan, Binades(-27, 59)},
    };
    Mpfr exact;
    std::mt19937_64 g(42);
    for (const auto& c : cases) {
        int differing = 0;
        int undecided = 0;
        std::vector<double> arguments;
        for (long i = 0; i < 30000 / kSampleDivisor; ++i) arguments.push_back(c.draw(g));
        // And the hard cases in its domain.
        for (const HardCase& h : HardCases()) {
            const double a = std::fabs(h.x);
            const double limit = c.fn == Fn::kAtan ? 0x1p60 : util::kTrigExactLimit;
            if (h.fn == c.fn && a >= 0x1p-27 && a <= limit) arguments.push_back(h.x);
        }
        for (double x : arguments) {
            double y;
            if (!c.slow(x, y)) ++undecided;
            const double expected = exact.Rounded(c.fn, x);
            if (Same(y, expected)) continue;
            if (++differing <= 10) ADD_FAILURE() << Name(c.fn) << "(" << Hex(x) << ") = " << Hex(y) << ", exact " << Hex(expected);
        }
        EXPECT_EQ(differing, 0) << Name(c.fn);
        EXPECT_EQ(undecided, 0) << Name(c.fn);
    }
}

}  // namespace
