// The benchmarks' entry: Google Benchmark's console output, then the number
// formatters' rates side by side as ratios.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <string>

namespace {

// Keeps each benchmark's items per second (the median where repetitions are
// asked for) besides printing the usual table.
class RateKeeper : public benchmark::ConsoleReporter {
public:
    // Colours only on a terminal.
    RateKeeper() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_ColorTabular : OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            const auto rate = run.counters.find("items_per_second");
            if (rate == run.counters.end() || run.error_occurred) continue;
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (run.run_type == Run::RT_Iteration || median) rates[run.run_name.str()] = rate->second.value;
        }
    }

    std::map<std::string, double> rates;
};

void PrintRatios(const std::map<std::string, double>& rates) {
    bool header = false;
    for (const char* set : {"coordinates", "whole_range"}) {
        const auto mine = rates.find(std::string("Numbers/RealText/") + set);
        if (mine == rates.end()) continue;
        for (const char* other : {"snprintf", "to_chars", "RealText_by_expansion"}) {
            const auto theirs = rates.find(std::string("Numbers/") + other + "/" + set);
            if (theirs == rates.end() || theirs->second <= 0) continue;
            if (!header) std::printf("\nRealText, numbers per second as a multiple of the others':\n");
            header = true;
            std::printf("  %-12s RealText / %-22s %6.2f  (%.1f M/s against %.1f M/s)\n", set, other,
                        mine->second / theirs->second, mine->second / 1e6, theirs->second / 1e6);
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RateKeeper reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    PrintRatios(reporter.rates);
    return 0;
}
