// Sine, cosine and arc tangent of our own: each returns the exact value
// rounded to the nearest double, so that every build (glibc on Linux, the
// MinGW runtime on Windows) computes the same bits from the same argument.
// The layouts take every angle's sine and cosine, and the direction angle's
// arc tangent, from here.
//
// How (util/trig.cpp): a fast evaluation in double-double arithmetic whose
// error is bounded, and a rounding test that accepts its result only where no
// value within that bound rounds otherwise; where the test cannot decide, an
// evaluation in fixed point with 288 fraction bits decides.
#pragma once

namespace util {

// Sin and Cos are exact for |x| <= kTrigExactLimit (2^30 radians: angles of
// up to about 6e10 degrees). Beyond it they hand the argument to the C
// library (std::sin, std::cos), whose result may differ between platforms.
// Infinities and NaN give NaN.
constexpr double kTrigExactLimit = 1073741824.0;

double Sin(double x);
double Cos(double x);

// Exact for every double: atan(±0) = ±0, atan(±inf) = ±π/2 rounded
// (±1.5707963267948966), NaN gives NaN.
double Atan(double x);

}  // namespace util
