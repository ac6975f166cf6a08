// mojidemofont BASENAME: writes a small demo stroke font, BASENAME.qs1 and
// BASENAME.qs2, with block letters for the full-width digits and capital
// letters, the ideographic space as a glyph without contours, and one glyph
// in the second file (code 0x3001). Each glyph comes from a 5 x 7 bitmap;
// every horizontal run of lit pixels becomes one rectangle contour.
#include <cstdio>
#include <stdexcept>

#include "font/codes.h"
#include "font/font_writer.h"

namespace {

using Bitmap = const char* [7];

struct DemoGlyph {
    font::GlyphCode code;
    Bitmap rows;
};

// Full-width digits are row 3 from cell 16, capital letters from cell 33.
constexpr DemoGlyph kGlyphs[] = {
    {0x0310, {" ### ", "#   #", "#  ##", "# # #", "##  #", "#   #", " ### "}},
    {0x0311, {"  #  ", " ##  ", "  #  ", "  #  ", "  #  ", "  #  ", " ### "}},
    {0x0312, {" ### ", "#   #", "    #", "   # ", "  #  ", " #   ", "#####"}},
    {0x0313, {"#####", "   # ", "  #  ", "   # ", "    #", "#   #", " ### "}},
    {0x0314, {"   # ", "  ## ", " # # ", "#  # ", "#####", "   # ", "   # "}},
    {0x0315, {"#####", "#    ", "#### ", "    #", "    #", "#   #", " ### "}},
    {0x0316, {"  ## ", " #   ", "#    ", "#### ", "#   #", "#   #", " ### "}},
    {0x0317, {"#####", "    #", "   # ", "  #  ", " #   ", " #   ", " #   "}},
    {0x0318, {" ### ", "#   #", "#   #", " ### ", "#   #", "#   #", " ### "}},
    {0x0319, {" ### ", "#   #", "#   #", " ####", "    #", "   # ", " ##  "}},
    {0x0321, {" ### ", "#   #", "#   #", "#####", "#   #", "#   #", "#   #"}},
    {0x0322, {"#### ", "#   #", "#   #", "#### ", "#   #", "#   #", "#### "}},
    {0x0323, {" ### ", "#   #", "#    ", "#    ", "#    ", "#   #", " ### "}},
    {0x0324, {"###  ", "#  # ", "#   #", "#   #", "#   #", "#  # ", "###  "}},
    {0x0325, {"#####", "#    ", "#    ", "#### ", "#    ", "#    ", "#####"}},
    {0x0326, {"#####", "#    ", "#    ", "#### ", "#    ", "#    ", "#    "}},
    {0x0327, {" ### ", "#   #", "#    ", "# ###", "#   #", "#   #", " ####"}},
    {0x0328, {"#   #", "#   #", "#   #", "#####", "#   #", "#   #", "#   #"}},
    {0x0329, {" ### ", "  #  ", "  #  ", "  #  ", "  #  ", "  #  ", " ### "}},
    {0x032A, {"  ###", "   # ", "   # ", "   # ", "   # ", "#  # ", " ##  "}},
    {0x032B, {"#   #", "#  # ", "# #  ", "##   ", "# #  ", "#  # ", "#   #"}},
    {0x032C, {"#    ", "#    ", "#    ", "#    ", "#    ", "#    ", "#####"}},
    {0x032D, {"#   #", "## ##", "# # #", "# # #", "#   #", "#   #", "#   #"}},
    {0x032E, {"#   #", "#   #", "##  #", "# # #", "#  ##", "#   #", "#   #"}},
    {0x032F, {" ### ", "#   #", "#   #", "#   #", "#   #", "#   #", " ### "}},
    {0x0330, {"#### ", "#   #", "#   #", "#### ", "#    ", "#    ", "#    "}},
    {0x0331, {" ### ", "#   #", "#   #", "#   #", "# # #", "#  # ", " ## #"}},
    {0x0332, {"#### ", "#   #", "#   #", "#### ", "# #  ", "#  # ", "#   #"}},
    {0x0333, {" ####", "#    ", "#    ", " ### ", "    #", "    #", "#### "}},
    {0x0334, {"#####", "  #  ", "  #  ", "  #  ", "  #  ", "  #  ", "  #  "}},
    {0x0335, {"#   #", "#   #", "#   #", "#   #", "#   #", "#   #", " ### "}},
    {0x0336, {"#   #", "#   #", "#   #", "#   #", "#   #", " # # ", "  #  "}},
    {0x0337, {"#   #", "#   #", "#   #", "# # #", "# # #", "# # #", " # # "}},
    {0x0338, {"#   #", "#   #", " # # ", "  #  ", " # # ", "#   #", "#   #"}},
    {0x0339, {"#   #", "#   #", " # # ", "  #  ", "  #  ", "  #  ", "  #  "}},
    {0x033A, {"#####", "    #", "   # ", "  #  ", " #   ", "#    ", "#####"}},
    // The first code of the second file: a rough block form of its kanji.
    {0x3001, {"   # ", "   ##", "#####", "   # ", "   # ", "#### ", "    #"}},
};

// Pixel size and the bitmap's top left corner on the 1024 grid.
constexpr int kPixel = 128;
constexpr int kLeft = 192;
constexpr int kTop = 64;

font::GlyphOutline OutlineOf(const Bitmap& rows) {
    font::GlyphOutline outline;
    for (int row = 0; row < 7; ++row) {
        const char* line = rows[row];
        for (int col = 0; col < 5;) {
            if (line[col] != '#') {
                ++col;
                continue;
            }
            const int start = col;
            while (col < 5 && line[col] == '#') ++col;
            const int x0 = kLeft + kPixel * start;
            const int x1 = kLeft + kPixel * col;
            const int y0 = kTop + kPixel * row;
            const int y1 = y0 + kPixel;
            outline.push_back({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}});
        }
    }
    return outline;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: mojidemofont BASENAME\n");
        return 2;
    }
    font::StrokeFontWriter writer;
    try {
        for (const DemoGlyph& glyph : kGlyphs) writer.SetGlyph(glyph.code, OutlineOf(glyph.rows));
        writer.SetGlyph(0x0101, {});  // the ideographic space: no contours
    } catch (const std::invalid_argument& e) {
        std::fprintf(stderr, "mojidemofont: bad demo glyph: %s\n", e.what());
        return 1;
    }
    if (!writer.Write(argv[1])) {
        std::fprintf(stderr, "mojidemofont: cannot write %s.qs1 and %s.qs2\n", argv[1], argv[1]);
        return 1;
    }
    return 0;
}
