// The one walk over a glyph's contours that both programs share; what they do
// with the points is up to the sink they hand in.
#pragma once

#include "font/codes.h"
#include "font/stroke_font.h"

namespace font {

class OutlineSink {
public:
    virtual ~OutlineSink() = default;
    // The first point of a contour.
    virtual void ContourStart(int x, int y) = 0;
    // Each following ordinary point, in order.
    virtual void ContourPoint(int x, int y) = 0;
    // The contour closes back to its first point.
    virtual void ContourEnd() = 0;
    // After the last contour of a present glyph (also for one without contours).
    virtual void GlyphEnd() = 0;
};

// Selects code and hands its contours to sink. False, and no call to sink,
// when the font holds no glyph for the code. End markers are not handed on.
bool WalkGlyph(StrokeFont& font, GlyphCode code, OutlineSink& sink);

}  // namespace font
