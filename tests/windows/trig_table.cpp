// util::Sin, util::Cos and util::Atan on a fixed set of about 100,000
// arguments, written to FILE as the bit patterns of the doubles in
// hexadecimal, one argument a line:
//
//   x sin(x) cos(x) atan(x)
//
// with "-" for sin and cos beyond util::kTrigExactLimit, where the C library
// answers. Built for Linux and, cross-built by scripts/test-windows.sh, for
// Windows; tests/windows_e2e_test.cpp runs both and compares the files byte
// for byte. The arguments come from a fixed pseudo-random sequence (splitmix64)
// and plain double arithmetic, so that both builds make the same ones.
//
//   trig_table FILE
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "util/number.h"
#include "util/trig.h"
#include "util/trig_internal.h"

namespace {

using util::trig_internal::Bits;
using util::trig_internal::FromBits;
class Sequence {
public:
    std::uint64_t Next() {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15u);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
        return z ^ (z >> 31);
    }
    // Uniform in [lo, hi): 53 random bits scaled (exact but for the last
    // multiplication and sum, the same on every IEEE machine).
    double Uniform(double lo, double hi) { return lo + static_cast<double>(Next() >> 11) * 0x1p-53 * (hi - lo); }

private:
    std::uint64_t state_ = 20240615;
};

void Hex(std::string& line, double x) {
    static const char kDigits[] = "0123456789abcdef";
    const std::uint64_t b = Bits(x);
    for (int shift = 60; shift >= 0; shift -= 4) line += kDigits[b >> shift & 0xFu];
}

std::vector<double> Arguments() {
    std::vector<double> args;
    // Multiples of π/2 and their neighbours, and angles in whole degrees as
    // the programs turn them into radians.
    for (double x : {0.0, -0.0, 4.9406564584124654e-324, -4.9406564584124654e-324}) args.push_back(x);
    for (int k = -64; k <= 64; ++k) {
        if (k == 0) continue;
        double x = k * (util::kPi / 2);
        for (int i = 0; i < 3; ++i) x = FromBits(Bits(x) - 1);
        for (int i = 0; i < 7; ++i, x = FromBits(Bits(x) + 1)) args.push_back(x);
    }
    for (int degrees = -1080; degrees <= 1080; ++degrees) args.push_back(degrees * util::kPi / 180);
    Sequence s;
    for (int i = 0; i < 30000; ++i) args.push_back(s.Uniform(-8, 8));
    for (int i = 0; i < 20000; ++i) args.push_back(s.Uniform(-1e6, 1e6));
    // Every binade from 2^-30 to 2^30, random signs and significands.
    for (int i = 0; i < 20000; ++i) {
        const std::uint64_t e = static_cast<std::uint64_t>(1023 - 30 + static_cast<int>(s.Next() % 61));
        args.push_back(FromBits((s.Next() & 0x800FFFFFFFFFFFFFu) | e << 52));
    }
    // Any bit pattern but NaN's.
    while (args.size() < 100000) {
        const double x = FromBits(s.Next());
        if (x == x) args.push_back(x);
    }
    return args;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: trig_table FILE\n");
        return 2;
    }
    std::FILE* out = std::fopen(argv[1], "wb");
    if (out == nullptr) {
        std::fprintf(stderr, "trig_table: cannot write %s\n", argv[1]);
        return 1;
    }
    std::string text;
    for (double x : Arguments()) {
        Hex(text, x);
        const bool exact = x >= -util::kTrigExactLimit && x <= util::kTrigExactLimit;
        text += ' ';
        if (exact) {
            Hex(text, util::Sin(x));
        } else {
            text += '-';
        }
        text += ' ';
        if (exact) {
            Hex(text, util::Cos(x));
        } else {
            text += '-';
        }
        text += ' ';
        Hex(text, util::Atan(x));
        text += '\n';
    }
    const bool written = std::fwrite(text.data(), 1, text.size(), out) == text.size();
    if (std::fclose(out) != 0 || !written) {
        std::fprintf(stderr, "trig_table: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
