/*
 * Turns the text of a picture back into values that tests can compare. ReadPicture finds the tags
 * with a regular expression and keeps each match with its attributes; from svg, path and line
 * elements it also fills the view box, the subpaths and the line ends. The numbers in them are
 * read with strtod, by ReadPathData, Numbers and Attribute. Path data or a number list that cannot
 * be read throws std::runtime_error, so a test never goes on with half a picture.
 */
#include "tools/mojisvg/tests/svg_reading.h"

#include <cctype>
#include <cstdlib>
#include <regex>
#include <stdexcept>

namespace mojisvg_test {

namespace {

std::vector<Subpath> ReadPathData(const std::string& d) {
    std::vector<Subpath> subpaths;
    std::size_t i = 0;
    char command = 0;
    while (i < d.size()) {
        const char c = d[i];
        if (c == ' ' || c == ',') {
            ++i;
            continue;
        }
        // An 'e' belongs to a number's exponent, so it is no command; a stray one falls through to
        // strtod and ends as an error below.
        if (std::isalpha(static_cast<unsigned char>(c)) && c != 'e' && c != 'E') {
            command = c;
            ++i;
            if (command == 'Z') {
                if (subpaths.empty()) throw std::runtime_error("Z without a subpath");
                subpaths.back().closed = true;
            } else if (command == 'M') {
                subpaths.emplace_back();
            } else if (command != 'L') {
                throw std::runtime_error(std::string("unexpected path command ") + c);
            }
            continue;
        }
        if (command != 'M' && command != 'L') throw std::runtime_error("number outside M or L");
        // Only M starts a subpath, so "M 0 0 Z L 1 1" stops here at the first 1.
        if (subpaths.empty() || subpaths.back().closed) throw std::runtime_error("point after Z");
        char* end = nullptr;
        XY p;
        p.x = std::strtod(d.c_str() + i, &end);
        const char* next = end;
        while (*next == ' ' || *next == ',') ++next;
        p.y = std::strtod(next, &end);
        // Covers an unreadable x too: strtod then leaves end where it began, and the second call
        // stops at the same place.
        if (end == next) throw std::runtime_error("path point without y");
        subpaths.back().points.push_back(p);
        i = static_cast<std::size_t>(end - d.c_str());
    }
    return subpaths;
}

double Attribute(const Element& e, const char* name) {
    auto it = e.attributes.find(name);
    if (it == e.attributes.end()) throw std::runtime_error(std::string("missing attribute ") + name);
    return std::strtod(it->second.c_str(), nullptr);
}

}  // namespace

std::vector<double> Numbers(const std::string& text) {
    std::vector<double> numbers;
    const char* p = text.c_str();
    while (true) {
        while (*p == ' ' || *p == ',') ++p;
        if (*p == '\0') break;
        char* end = nullptr;
        numbers.push_back(std::strtod(p, &end));
        if (end == p) throw std::runtime_error("not a number list: " + text);
        p = end;
    }
    return numbers;
}

Picture ReadPicture(const std::string& text) {
    Picture picture;
    const std::regex tag(R"re(<([A-Za-z][\w-]*)((?:\s+[\w-]+="[^"]*")*)\s*/?>)re");
    // The delimiter re is needed here: the pattern itself ends in )", which would close a plain
    // raw string early.
    const std::regex attribute(R"re(([\w-]+)="([^"]*)")re");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), tag); it != std::sregex_iterator(); ++it) {
        Element e;
        e.name = (*it)[1];
        const std::string attributes = (*it)[2];
        for (auto a = std::sregex_iterator(attributes.begin(), attributes.end(), attribute);
             a != std::sregex_iterator(); ++a) {
            e.attributes[(*a)[1]] = (*a)[2];
        }
        // A missing viewBox or d reads as an empty string and gives an empty list, while a line
        // without one of its coordinates throws in Attribute.
        if (e.name == "svg") picture.viewBox = Numbers(e.attributes["viewBox"]);
        if (e.name == "path") picture.paths.push_back(ReadPathData(e.attributes["d"]));
        if (e.name == "line") {
            picture.lines.push_back({{Attribute(e, "x1"), Attribute(e, "y1")},
                                     {Attribute(e, "x2"), Attribute(e, "y2")}});
        }
        picture.elements.push_back(std::move(e));
    }
    const std::string closing = "</svg>\n";
    // The size is tested first, since the subtraction would wrap for a text shorter than the
    // closing tag.
    picture.closesSvg = text.size() >= closing.size() &&
                        text.compare(text.size() - closing.size(), closing.size(), closing) == 0;
    return picture;
}

}  // namespace mojisvg_test
