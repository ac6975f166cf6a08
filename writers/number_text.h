// The text of a coordinate in the files the writers make.
#pragma once

#include <cstddef>
#include <string>

namespace writers {

// The shortest text that reads back to the same double, with a point
// whatever the locale; zero, negative zero too, is written as 0.
std::string NumberText(double x);

// Room enough for FixedText of any double.
constexpr std::size_t kFixedTextSize = 330;

// x rounded to decimals digits after the point (0 to 9; correctly rounded,
// a tie to the even digit), with a point whatever the locale, written at
// text (kFixedTextSize bytes) without terminator; returns its length. What
// rounds to zero is written without a sign. trimZeros drops the trailing
// zeros of the decimals, and the point with them ("600" for 600.000).
std::size_t FixedText(double x, int decimals, char* text, bool trimZeros = false);

}  // namespace writers
