// The number an option of the tools gives: a whole word read as a decimal
// (or exponent) number, the same whatever the locale.
#pragma once

#include <optional>
#include <string_view>

namespace util {

// The finite number the whole word spells: an optional "-" or "+", digits
// with an optional point, an optional exponent ("1", "-0.5", "+2", ".5",
// "2e3"). Empty for an empty word, a word with anything before or after the
// number (blanks, a second sign, "7x"), hexadecimal, "inf" and "nan", and a
// number beyond the range of a double.
std::optional<double> OptionNumber(std::string_view word);

}  // namespace util
