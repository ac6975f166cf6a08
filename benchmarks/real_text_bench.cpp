// The 17-character number form against the two library ways of writing a
// number in that shape, on the same numbers.
#include <benchmark/benchmark.h>

#include <charconv>
#include <cstdio>
#include <vector>

#include "benchmarks/bench_support.h"
#include "util/real_text.h"
#include "util/real_text_digits.h"

namespace {

// The two calls after each format make the compiler treat the text as used and memory as changed,
// so no conversion can be dropped or merged. The buffer's 32 bytes are also the limit that
// WithSnprintf and WithToChars assume.
template <typename Format>
void FormatAll(benchmark::State& state, const std::vector<double>& numbers, Format format) {
    char text[32];
    for (auto _ : state) {
        for (double x : numbers) {
            format(x, text);
            benchmark::DoNotOptimize(text);
            benchmark::ClobberMemory();
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<long>(numbers.size()));
}

void WithRealText(double x, char* text) { util::RealText(x, text); }

// The space flag holds the sign's place for numbers not below zero: 123.45678901 gives "
// 1.2345678901E+02", 17 characters.
void WithSnprintf(double x, char* text) { std::snprintf(text, 32, "% .10E", x); }

// Unlike snprintf it writes no leading space, a small e and no terminating null.
void WithToChars(double x, char* text) {
    std::to_chars(text, text + 32, x, std::chars_format::scientific, 10);
}

// The exact expansion RealText would otherwise take its digits from.
void WithExpansion(double x, char* text) {
    // The expansion gets the magnitude only; the sign goes to WriteRealText separately.
    util::WriteRealText(x < 0, util::TwelveDigitsByExpansion(x < 0 ? -x : x), text);
}

// Holds functions rather than lists, so the numbers are not made until a benchmark asks for them.
const struct {
    const char* name;
    const std::vector<double>& (*numbers)();
} kSets[] = {{"coordinates", bench::CoordinateNumbers}, {"whole_range", bench::WholeRangeNumbers}};

const struct {
    const char* name;
    void (*format)(double, char*);
} kWays[] = {{"RealText", WithRealText},
             {"snprintf", WithSnprintf},
             {"to_chars", WithToChars},
             {"RealText_by_expansion", WithExpansion}};

// Its initializer runs at program start, so the benchmarks are registered before main runs them.
// PrintRatios in main.cpp looks rates up by these names, such as Numbers/RealText/coordinates, so
// a changed name drops its ratio.
const bool kRegistered = [] {
    for (const auto& set : kSets) {
        for (const auto& way : kWays) {
            const auto format = way.format;
            const auto numbers = set.numbers;
            benchmark::RegisterBenchmark((std::string("Numbers/") + way.name + "/" + set.name).c_str(),
                                         [format, numbers](benchmark::State& state) {
                                             FormatAll(state, numbers(), format);
                                         });
        }
    }
    return true;
}();

}  // namespace
