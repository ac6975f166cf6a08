// What the benchmarks share: fixed, seeded inputs and the font to read.
#pragma once

#include <string>
#include <vector>

namespace bench {

// Coordinates of the magnitudes the programs write: grid points scaled into
// cells of 0.5 to 100, moved by pen advances and origins up to 10^4, turned.
const std::vector<double>& CoordinateNumbers();
// Magnitudes spread over the whole real range, 2^-128 to 2^127, either sign.
const std::vector<double>& WholeRangeNumbers();

// The font's base name: $MOJI_BENCH_FONT if set, else GOTHIC in the build's
// bin directory when it has been built, else a synthetic font written once
// into a temporary directory.
const std::string& FontBaseName();
// "GOTHIC", "synthetic" or the last component of the name given, for the
// benchmarks' labels.
const std::string& FontLabel();

// A Shift-JIS text of kanji, kana and ASCII, about three quarters
// full-width, that the benchmark font holds (and so does GOTHIC).
std::string MixedText(int characters, unsigned seed);

// A path in a temporary directory of this process, removed at exit.
std::string TempPath(const std::string& name);

}  // namespace bench
