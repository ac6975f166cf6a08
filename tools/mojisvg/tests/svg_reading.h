// Reading back the pictures that mojisvg writes, for the tests.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace mojisvg_test {

struct XY {
    double x = 0;
    double y = 0;
};

struct Subpath {
    std::vector<XY> points;
    bool closed = false;
};

struct Element {
    std::string name;
    std::map<std::string, std::string> attributes;
};

struct Picture {
    std::vector<Element> elements;  // in document order
    std::vector<double> viewBox;    // x, y, width, height
    std::vector<std::vector<Subpath>> paths;  // each path's subpaths
    std::vector<std::pair<XY, XY>> lines;
    bool closesSvg = false;         // the text ends with </svg>
};

// The elements of the picture by a plain scan of its tags; path data
// holding only M, L and Z commands.
Picture ReadPicture(const std::string& text);

// Numbers separated by blanks or commas.
std::vector<double> Numbers(const std::string& text);

}  // namespace mojisvg_test
