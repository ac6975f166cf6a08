// Writing the font file pair: the mirror of the stroke font reader, for tests
// and font builders. Glyphs are given as contours of grid points and stored
// as the reader expects them: header word 0, the 4418-entry glyph index
// (0xFFFFFFFF where no glyph is), the glyph data area from offset 17674.
//
// Argument errors (a code that no glyph index covers, a point off the grid,
// an empty contour, a value above 1023) throw std::invalid_argument; a file
// that cannot be written makes Write return false.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "font/codes.h"

namespace font {

// A point on the design grid: x 0 to 1022 to the right, y 0 to 1023 downward.
struct GridPoint {
    int x;
    int y;
};

inline bool operator==(const GridPoint& a, const GridPoint& b) { return a.x == b.x && a.y == b.y; }
inline bool operator!=(const GridPoint& a, const GridPoint& b) { return !(a == b); }

// A closed contour: one or more points, the last one joining the first.
using Contour = std::vector<GridPoint>;
using GlyphOutline = std::vector<Contour>;

// Packs 10-bit values (0 to 1023), most significant bit first, into 16-bit
// words stored low byte first; the last word is padded with zero bits.
std::vector<unsigned char> PackTenBitValues(const std::vector<std::uint16_t>& values);

// A glyph's bit stream: each contour's points followed by the end marker
// (1023, 0), and a second end marker after the last contour. Points are
// stored as given, repeats included (the reader skips repeats in a row).
std::vector<unsigned char> EncodeGlyph(const GlyphOutline& glyph);

class StrokeFontWriter {
public:
    // The glyph for code, replacing whatever was set for it before.
    void SetGlyph(GlyphCode code, const GlyphOutline& glyph);
    // Raw bytes as the glyph's data, stored as they are.
    void SetGlyphData(GlyphCode code, std::vector<unsigned char> data);
    // A raw index entry for code, with no data of its own (damaged fonts).
    void SetIndexEntry(GlyphCode code, std::uint32_t entry);

    // Writes baseName + ".qs1" and baseName + ".qs2"; false if either cannot
    // be created or written completely.
    bool Write(const std::string& baseName) const;

    // The bytes of the ".qs1" file (secondFile false) or the ".qs2" file.
    std::vector<unsigned char> FileImage(bool secondFile) const;

private:
    struct Slot {
        bool rawEntry = false;
        std::uint32_t entry = 0;  // only with rawEntry
        std::vector<unsigned char> data;
    };

    Slot& SlotFor(GlyphCode code);

    std::map<GlyphCode, Slot> slots_;
};

}  // namespace font
