#include "font/glyph_walk.h"

#include <cstdint>

namespace font {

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
