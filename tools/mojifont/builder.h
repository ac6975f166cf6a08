// Building a stroke font pair from a font face: every JIS X 0208 character of
// the chosen rows looked up by its Unicode code point, its outline flattened
// onto the grid, and both files written beside their targets under temporary
// names and renamed into place once both are complete.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tools/mojifont/font_source.h"

namespace mojifont {

struct BuildOptions {
    std::string fontPath;
    std::string baseName;
    long faceIndex = 0;
    std::vector<Variation> variations;  // none: the default instance
    double tolerance = 0.5;   // grid units
    // rows[r] for JIS row r (1 to 94); index 0 unused. All rows by default.
    std::array<bool, 95> rows = AllRows();
    // The vertical forms in rows 14 and 15 (where those rows are chosen).
    bool verticalForms = true;

    static std::array<bool, 95> AllRows() {
        std::array<bool, 95> all{};
        all.fill(true);
        all[0] = false;
        return all;
    }

    // Called as the build reaches each row that has characters to fill:
    // the number of chosen rows before it, and of all chosen rows.
    std::function<void(int rowsDone, int rowsChosen)> progress;
};

// A character of the chosen rows, by its JIS code and the Unicode code point
// it stands for.
struct CharacterName {
    std::uint16_t jis = 0;
    char32_t codePoint = 0;
};

// A character whose glyph FreeType could not load: left absent.
struct SkippedGlyph {
    CharacterName character;
    std::string reason;
};

struct BuildReport {
    std::string faceName;
    int written = 0;    // characters with a glyph (with or without contours)
    int lacking = 0;    // characters of the chosen rows the font does not have
    int narrow = 0;     // of those written: full-width forms drawn from their narrow glyphs
    int vertical = 0;   // vertical forms written in rows 14 and 15
    std::vector<CharacterName> missing;   // the lacking ones, in code order
    std::vector<SkippedGlyph> skipped;    // not counted as written nor as lacking
    std::string firstFile;
    std::string secondFile;
    std::uintmax_t firstSize = 0;
    std::uintmax_t secondSize = 0;
};

// The code point under which the font has the JIS character: its standard
// spelling if the font has that, else its alternate spelling (for the six
// characters that have one) if the font has that; 0 if neither.
char32_t CodePointInFont(std::uint16_t jis, const std::function<bool(char32_t)>& fontHas);

// The narrow character whose glyph stands in, centred in the cell, for a
// full-width form that the font lacks: U+0021 to U+007E for U+FF01 to
// U+FF5E, U+00AF MACRON for U+FFE3 and U+00A5 YEN SIGN for U+FFE5 (the
// full-width forms of the single-byte characters); 0 for any other code
// point.
char32_t NarrowCounterpart(char32_t fullWidth);

// A character for messages: "JIS 3441 Shift-JIS 8ABF U+6F22 漢" (the
// character itself in UTF-8).
std::string DescribeCharacter(const CharacterName& character);

// Builds options.baseName + ".qs1" and ".qs2". A glyph that FreeType cannot
// load is left absent and listed in the report's skipped. Throws Failure
// (nothing written, no temporary file left) when the font cannot be used
// (also when not one of its glyphs loads) or the files cannot be written;
// files already there are then left as they were.
BuildReport BuildFont(const BuildOptions& options);

// Makes an interrupt (Ctrl-C) or termination during BuildFont remove the
// temporary files before the program ends.
void InstallInterruptCleanup();

}  // namespace mojifont
