// util::Sin, util::Cos and util::Atan against the C library's std::sin,
// std::cos and std::atan, per call: items per second are calls. The
// arguments are those the programs pass: angles from -π/2 to 5π/2 (the
// direction angle, a turn), pitches from -π/3 to π/3, and for the arc
// tangent the slopes dy/dx of random directions; 1024 of each, drawn from a
// fixed seed, taken in turn.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "util/number.h"
#include "util/trig.h"

namespace {

constexpr int kArguments = 1024;

std::vector<double> Angles() {
    std::mt19937_64 g(7);
    std::uniform_real_distribution<double> angle(-util::kPi / 2, 5 * util::kPi / 2);
    std::vector<double> v;
    for (int i = 0; i < kArguments; ++i) v.push_back(angle(g));
    return v;
}

std::vector<double> Pitches() {
    std::mt19937_64 g(8);
    std::uniform_real_distribution<double> pitch(-util::kPi / 3, util::kPi / 3);
    std::vector<double> v;
    for (int i = 0; i < kArguments; ++i) v.push_back(pitch(g));
    return v;
}

std::vector<double> Slopes() {
    std::mt19937_64 g(9);
    std::uniform_real_distribution<double> component(-1, 1);
    std::vector<double> v;
    while (v.size() < kArguments) {
        const double dx = component(g);
        if (dx != 0) v.push_back(component(g) / dx);
    }
    return v;
}

template <double (*F)(double)>
void Calls(benchmark::State& state, const std::vector<double>& arguments) {
    double sum = 0;
    for (auto _ : state) {
        for (double x : arguments) sum += F(x);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<long>(arguments.size()));
}

double StdSin(double x) { return std::sin(x); }
double StdCos(double x) { return std::cos(x); }
double StdAtan(double x) { return std::atan(x); }

void TrigSinAngle(benchmark::State& state) { Calls<util::Sin>(state, Angles()); }
void TrigSinAngleStd(benchmark::State& state) { Calls<StdSin>(state, Angles()); }
void TrigCosAngle(benchmark::State& state) { Calls<util::Cos>(state, Angles()); }
void TrigCosAngleStd(benchmark::State& state) { Calls<StdCos>(state, Angles()); }
void TrigSinPitch(benchmark::State& state) { Calls<util::Sin>(state, Pitches()); }
void TrigSinPitchStd(benchmark::State& state) { Calls<StdSin>(state, Pitches()); }
void TrigAtanSlope(benchmark::State& state) { Calls<util::Atan>(state, Slopes()); }
void TrigAtanSlopeStd(benchmark::State& state) { Calls<StdAtan>(state, Slopes()); }

BENCHMARK(TrigSinAngle);
BENCHMARK(TrigSinAngleStd);
BENCHMARK(TrigCosAngle);
BENCHMARK(TrigCosAngleStd);
BENCHMARK(TrigSinPitch);
BENCHMARK(TrigSinPitchStd);
BENCHMARK(TrigAtanSlope);
BENCHMARK(TrigAtanSlopeStd);

}  // namespace
