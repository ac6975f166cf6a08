// Building a stroke font pair from a font face: every JIS X 0208 character of
// the chosen rows looked up by its Unicode code point, its outline flattened
// onto the grid, and both files written beside their targets under temporary
// names and renamed into place once both are complete.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "tools/mojifont/font_source.h"

namespace mojifont {

struct BuildOptions {
    std::string fontPath;
    std::string baseName;
    long faceIndex = 0;
    double tolerance = 0.5;   // grid units
    // rows[r] for JIS row r (1 to 94); index 0 unused. All rows by default.
    std::array<bool, 95> rows = AllRows();

    static std::array<bool, 95> AllRows() {
        std::array<bool, 95> all{};
        all.fill(true);
        all[0] = false;
        return all;
    }
};

struct BuildReport {
    std::string faceName;
    int written = 0;    // characters with a glyph (with or without contours)
    int lacking = 0;    // characters of the chosen rows the font does not have
    std::string firstFile;
    std::string secondFile;
    std::uintmax_t firstSize = 0;
    std::uintmax_t secondSize = 0;
};

// The code point under which the font has the JIS character: its standard
// spelling if the font has that, else its alternate spelling (for the six
// characters that have one) if the font has that; 0 if neither.
char32_t CodePointInFont(std::uint16_t jis, const std::function<bool(char32_t)>& fontHas);

// Builds options.baseName + ".qs1" and ".qs2". Throws Failure (nothing
// written, no temporary file left) when the font cannot be used or the
// files cannot be written; files already there are then left as they were.
BuildReport BuildFont(const BuildOptions& options);

// Makes an interrupt (Ctrl-C) or termination during BuildFont remove the
// temporary files before the program ends.
void InstallInterruptCleanup();

}  // namespace mojifont
