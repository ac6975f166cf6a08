// Small inputs shared by the tests.
#pragma once

#include <string>

#include "util/real_text.h"

namespace mojisvg_test {

// One point line as the dumper writes it.
inline std::string PointLine(double x, double y) {
    return util::RealText(x) + " " + util::RealText(y) + "\r\n";
}

// Two glyphs as the dumper writes them: a square with a square hole, then a
// triangle; each contour repeats its first point and ends with an empty
// line, each glyph ends with one more.
inline std::string DumperOutput() {
    return PointLine(0, 0) + PointLine(4, 0) + PointLine(4, 4) + PointLine(0, 4) + PointLine(0, 0) +
           "\r\n" +
           PointLine(1, 1) + PointLine(1, 3) + PointLine(3, 3) + PointLine(3, 1) + PointLine(1, 1) +
           "\r\n\r\n" +
           PointLine(5, 0) + PointLine(7, 0) + PointLine(6, 2.5) + PointLine(5, 0) + "\r\n\r\n";
}

// An exchange file: a header, settings, a text record, three line records
// in different spellings (one ended by CR alone), a report and the end.
inline std::string ExchangeFile() {
    return "hd\r\n"
           "hs 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1\r\n"
           "cn1\r\n"
           "ch 100 50 1 0 \"AB\r\n"
           " 1.0000000000E+01  2.0000000000E+01  3.0000000000E+01  4.0000000000E+01\r\n"
           "-5 0 0 0\r"
           "  1.5 -2.5 3 4\r\n"
           "he converted\r\n"
           "hq\r\n";
}

}  // namespace mojisvg_test
