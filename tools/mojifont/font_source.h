// One face of a TrueType, OpenType or collection file, read with FreeType:
// which characters it has, and each glyph's outline flattened onto the stroke
// font grid.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>

#include "font/font_writer.h"
#include "tools/mojifont/outline.h"

namespace mojifont {

// A failure that ends the run; what() is the message without the program
// name.
class Failure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class FontSource {
public:
    // Opens face faceIndex of the file; throws Failure when the file cannot
    // be read, is no font FreeType knows, has no such face, has no
    // scalable outlines or no Unicode character map.
    FontSource(const std::string& path, long faceIndex);
    ~FontSource();
    FontSource(const FontSource&) = delete;
    FontSource& operator=(const FontSource&) = delete;

    // Family and style, e.g. "IPAGothic Regular".
    std::string FaceName() const;
    // The em box's bottom edge in font units (see EmBoxBottom).
    double EmBoxBottom() const { return emBoxBottom_; }

    // True when the character map gives the code point a glyph other than
    // the missing-glyph glyph.
    bool Has(char32_t codePoint) const;

    // The glyph of the code point (which Has must have accepted) in grid
    // points: curves flattened within tolerance grid units, each contour
    // cleaned up by GridContour, contours that collapse dropped. A glyph
    // without outline (a space) gives no contours. Throws Failure when
    // FreeType cannot load the glyph.
    font::GlyphOutline Outline(char32_t codePoint, double tolerance) const;

private:
    struct Handles;
    std::unique_ptr<Handles> ft_;
    double emBoxBottom_ = 0;
    std::unique_ptr<GridMapping> mapping_;
};

}  // namespace mojifont
