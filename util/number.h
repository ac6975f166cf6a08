// Upper-casing of option text and reading real numbers from text.
#pragma once

#include <string>
#include <string_view>

namespace util {

// Angles are radians inside the programs; options give degrees.
constexpr double kPi = 3.14159265358979323846;

// Every byte from "a" to "z" lowered by 0x20, except the second byte of a
// Shift-JIS character (after a lead byte 0x81..0x9F or 0xE0..0xFC), so that
// a Japanese name keeps its characters; all other bytes stay.
std::string UpperCase(std::string_view text);

// The decimal number that the whole text spells (leading blanks, optional
// sign, mantissa, optional exponent -63..63), or 0 if it is no valid number
// or lies beyond the real type's range.
double TextToReal(std::string_view text);

// An option value: "$" and a hexadecimal run, or the longest front part made
// of an optional "-" and the bytes ".0123456789", read with TextToReal.
double NumberValue(std::string_view text);

}  // namespace util
