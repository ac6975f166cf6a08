// The reader of line fonts in the LFF text format: single-stroke glyphs for
// engraving and plotting, in font units with y upward.
//
// The file, as UTF-8 text (LF or CR LF line ends, a byte-order mark at its
// start skipped, blanks and tabs around lines and numbers ignored):
//   # Key: value      a comment; before the first glyph, the keys Name,
//                     LetterSpacing, WordSpacing and LineSpacingFactor are
//                     taken as the font's header values
//   [4e00] 一         a glyph starts: its code point in hex (1 to 6 digits,
//                     "[#4e00]" too); the rest of the line is ignored
//   0,5;8.44,5        one stroke: points "x,y" separated by ";", an open
//                     polyline
//   1,7;2,6,A-0.2     a point with a bulge ("x,y,Ab" or "x,yAb"): the segment
//                     from the previous point to it is a circular arc of
//                     bulge b = tan(angle / 4), counterclockwise for b > 0
//   C0041             the strokes of glyph U+0041, in this place
//   (blank line)      the glyph ends
//
// Each arc is flattened into n segments of equal angle: one where the arc's
// sagitta (|b| times half its chord) is within the tolerance, else, for an
// arc of radius r and angle t, n = ceil(|t| / (2 acos(1 - tolerance / r)))
// (1 where the tolerance is at least 2r), as a segment of angle u lies at
// most r (1 - cos(u / 2)) from its arc. So no point of the arc lies farther
// than the tolerance from the segments; the last point is the arc's end
// point exactly.
//
// References are followed once the whole file is read, so a glyph may name
// one defined later; a reference to a glyph not in the font, one that closes
// a cycle, one beyond kLffMaxReferenceDepth levels, or one that would break a
// point cap is skipped and counted (UnresolvedReferences). Of a code point
// defined twice the first definition counts; the later one is skipped with
// its lines and counted (DuplicateGlyphs).
//
// A line that does not read (a bad number, NaN or infinity, a coordinate or
// bulge beyond its cap, too many points, a glyph header out of range, a
// stroke line outside a glyph) is skipped and counted (MalformedLines); the
// lines after a glyph header that does not read belong to no glyph and are
// skipped up to the glyph's end without being counted.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace font {

struct LffPoint {
    double x, y;
};

// One stroke as the font gives it: an open polyline of one point or more. A
// stroke whose last point equals its first stays as it is (it is not turned
// into a closed contour here).
using LffStroke = std::vector<LffPoint>;

// The caps that bound what a font may take, whatever the input.
// The largest text Parse takes (std::length_error beyond it).
inline constexpr std::size_t kLffMaxTextBytes = std::size_t{64} << 20;
// The most points a stroke line may give (before its arcs are flattened).
inline constexpr std::size_t kLffMaxLinePoints = 4096;
// The most segments an arc is flattened into; an arc that would need more
// (a radius beyond about 10^5 times the tolerance) gets this many, and is
// then the one case that may lie farther than the tolerance from them.
inline constexpr int kLffMaxArcSegments = 1024;
// The largest bulge in magnitude (an arc of about 358 degrees).
inline constexpr double kLffMaxBulge = 100;
// The largest coordinate in magnitude.
inline constexpr double kLffMaxCoordinate = 1e6;
// The most points of a glyph, its arcs flattened and its references
// followed, and of all glyphs together (while the file is read, each
// reference counts as one point as well).
inline constexpr std::size_t kLffMaxGlyphPoints = std::size_t{1} << 16;
inline constexpr std::size_t kLffMaxTotalPoints = std::size_t{1} << 22;
// The most levels of references below a glyph.
inline constexpr int kLffMaxReferenceDepth = 16;

class LffFont {
public:
    // Reads a font from its text. arcTolerance, in font units, must be
    // finite and positive (std::invalid_argument otherwise).
    static LffFont Parse(std::string_view text, double arcTolerance);

    // The strokes of a code point's glyph (none for a glyph such as the
    // blank), or nullptr when the font holds no glyph for it.
    const std::vector<LffStroke>* Glyph(char32_t codePoint) const;
    std::size_t GlyphCount() const { return glyphs_.size(); }
    // The code points of the font's glyphs, ascending.
    std::vector<char32_t> CodePoints() const;

    // The first "Name" of the header, empty without one.
    const std::string& Name() const { return name_; }
    // The header's numbers, empty where the header does not give them.
    std::optional<double> LetterSpacing() const { return letterSpacing_; }
    std::optional<double> WordSpacing() const { return wordSpacing_; }
    std::optional<double> LineSpacingFactor() const { return lineSpacingFactor_; }

    std::size_t MalformedLines() const { return malformedLines_; }
    std::size_t UnresolvedReferences() const { return unresolvedReferences_; }
    std::size_t DuplicateGlyphs() const { return duplicateGlyphs_; }
    // The points of all glyphs (at most kLffMaxTotalPoints).
    std::size_t TotalPoints() const { return totalPoints_; }

private:
    friend class LffParser;

    std::unordered_map<char32_t, std::vector<LffStroke>> glyphs_;
    std::string name_;
    std::optional<double> letterSpacing_;
    std::optional<double> wordSpacing_;
    std::optional<double> lineSpacingFactor_;
    std::size_t malformedLines_ = 0;
    std::size_t unresolvedReferences_ = 0;
    std::size_t duplicateGlyphs_ = 0;
    std::size_t totalPoints_ = 0;
};

}  // namespace font
