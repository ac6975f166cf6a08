// The 17-character text form in which every real number is written.
#pragma once

#include <string>

namespace util {

constexpr int kRealTextSize = 17;

// The real type's range: values of larger magnitude do not exist, values
// closer to zero are zero.
constexpr double kRealMax = 1.7014118346046923e38;    // 2^127
constexpr double kRealMin = 2.9387358770557188e-39;   // 2^-128

// Writes exactly 17 bytes at out: sign blank or "-", d.dddddddddd, "E", sign,
// two exponent digits. The digits are the exact value rounded half up to 11
// significant digits. |x| below kRealMin writes as zero. x must be finite and
// at most kRealMax in magnitude.
void RealText(double x, char* out);

// The same as a string.
std::string RealText(double x);

}  // namespace util
