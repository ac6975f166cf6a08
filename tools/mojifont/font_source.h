// One face of a TrueType, OpenType or collection file, read with FreeType:
// which characters it has, and each glyph's outline flattened onto the stroke
// font grid.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "font/font_writer.h"
#include "tools/mojifont/outline.h"

namespace mojifont {

// A failure that ends the run; what() is the message without the program
// name.
class Failure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The whole of a font file, read through the platform layer (whose names
// mean the same whatever the system's code page): FreeType and HarfBuzz read
// the font from these bytes. Throws Failure with the system's reason when it
// cannot be opened or read.
std::vector<char> ReadFontFile(const std::string& path);

// One axis value of a variable font: the axis tag (up to four characters,
// as the font names it, e.g. "wght") and a value in the axis's own units.
struct Variation {
    std::string tag;
    double value = 0;
};

// One face of a font file as --list-faces shows it.
struct FaceEntry {
    long index = 0;
    std::string family;
    std::string style;
};

class FontSource {
public:
    // Opens face faceIndex of the file, set to the given axis values (the
    // other axes at their defaults; none given: the default instance);
    // throws Failure when the file cannot be read, is no font FreeType
    // knows, is damaged or truncated, has no such face, has no scalable
    // outlines or no Unicode character map, or when the variations do not
    // fit the font (no variations at all, an axis it lacks, a value out of
    // the axis's range).
    FontSource(const std::string& path, long faceIndex, const std::vector<Variation>& variations = {});
    ~FontSource();
    FontSource(const FontSource&) = delete;
    FontSource& operator=(const FontSource&) = delete;

    // Every face of the file, in order (one for a file that is no
    // collection). Throws Failure as the constructor does.
    static std::vector<FaceEntry> ListFaces(const std::string& path);

    // Family and style, e.g. "IPAGothic Regular", and the axis values
    // asked for, e.g. "(wght=700)".
    std::string FaceName() const;
    // The em box's bottom edge in font units (see EmBoxBottom).
    double EmBoxBottom() const { return emBoxBottom_; }

    // True when the character map gives the code point a glyph other than
    // the missing-glyph glyph.
    bool Has(char32_t codePoint) const;

    // The glyph of the code point (which Has must have accepted) in grid
    // points: curves flattened within tolerance grid units, each contour
    // cleaned up by GridContour, contours that collapse dropped. A glyph
    // without outline (a space) gives no contours. With centred, the
    // glyph's advance width is centred in the em: its outline moves right
    // by half of what the advance falls short of the em (left where it is
    // wider), so that a narrow glyph stands in the middle of a full-width
    // cell. Throws Failure when FreeType cannot load the glyph.
    font::GlyphOutline Outline(char32_t codePoint, double tolerance, bool centred = false) const;
    // The same for a glyph by its index in the font (a glyph that no
    // character maps to, such as a vertical form), uncentred.
    font::GlyphOutline OutlineOfGlyph(unsigned glyphIndex, double tolerance) const;

private:
    // what names the glyph in messages.
    font::GlyphOutline LoadOutline(unsigned index, const std::string& what, double tolerance, bool centred) const;

    struct Handles;
    std::unique_ptr<Handles> ft_;
    std::string variationName_;
    double emBoxBottom_ = 0;
    std::unique_ptr<GridMapping> mapping_;
};

}  // namespace mojifont
