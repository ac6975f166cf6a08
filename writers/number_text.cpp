#include "writers/number_text.h"

#include <charconv>

namespace writers {

std::string NumberText(double x) {
    if (x == 0) return "0";
    char text[32];
    const std::to_chars_result result = std::to_chars(text, text + sizeof text, x);
    return std::string(text, result.ptr);
}

}  // namespace writers
