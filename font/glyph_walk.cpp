#include "font/glyph_walk.h"

#include <cstdint>

namespace font {

// The walk ends on every input: each contour ends at an end marker, and a
// glyph at an end marker right after one. Bytes past the end of a font file
// (or that cannot be read) read as 0xFF, so glyph data that run past the end
// give values of 1023, end markers: they close the contour under way and
// then end the glyph. A bit stream longer than kMaxGlyphWords words reads on
// as 0xFFFF words the same way, so a file that never ends cannot hold the
// walk either. ReadPoint skips repeated ordinary points, never end markers.
bool WalkGlyph(StrokeFont& font, GlyphCode code, OutlineSink& sink) {
    if (font.SelectGlyph(code) == StrokeFont::kAbsentGlyph) return false;
    std::int16_t x;
    std::int16_t y;
    for (;;) {
        font.ReadPoint(x, y);
        if (x == kEndMarkerX) break;
        sink.ContourStart(x, y);
        for (;;) {
            font.ReadPoint(x, y);
            if (x == kEndMarkerX) break;
            sink.ContourPoint(x, y);
        }
        sink.ContourEnd();
    }
    sink.GlyphEnd();
    return true;
}

}  // namespace font
