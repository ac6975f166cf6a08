#include "util/option_number.h"

#include <charconv>
#include <cmath>
#include <system_error>

namespace util {

std::optional<double> OptionNumber(std::string_view word) {
    // A "+" as the sign of a number that says none; from_chars knows "-" alone.
    if (!word.empty() && word.front() == '+') {
        word.remove_prefix(1);
        if (!word.empty() && word.front() == '-') return std::nullopt;
    }
    if (word.empty()) return std::nullopt;
    double value = 0;
    const char* end = word.data() + word.size();
    const std::from_chars_result result = std::from_chars(word.data(), end, value);
    if (result.ec != std::errc() || result.ptr != end || !std::isfinite(value)) return std::nullopt;
    return value;
}

}  // namespace util
