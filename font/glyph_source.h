// What the layout of text needs from a font, whatever its kind: the glyph of
// a character walked contour by contour into a sink, as font libraries hand
// outlines to their pens. Every font hands its points on the 1024 x 1024
// design grid (x 0 to 1022 to the right, y 0 to 1023 downward), so that one
// transform places the glyphs of every font. A contour is closed (an outline:
// its last point joins its first) or open (a stroke drawn as it runs); each
// sink decides what either means for it.
#pragma once

#include "font/codes.h"

namespace font {

enum class ContourKind { kClosed, kOpen };

class OutlineSink {
public:
    virtual ~OutlineSink() = default;
    // The first point of a contour.
    virtual void ContourStart(int x, int y) = 0;
    // Each following point, in order.
    virtual void ContourPoint(int x, int y) = 0;
    // The end of the contour: a closed one closes back to its first point.
    virtual void ContourEnd(ContourKind kind) = 0;
    // After the last contour of a present glyph (also for one without contours).
    virtual void GlyphEnd() = 0;
};

class GlyphSource {
public:
    virtual ~GlyphSource() = default;
    // Hands the glyph of code to sink, contour by contour, then GlyphEnd.
    // False, and no call to sink, when the font holds no glyph for it.
    virtual bool WalkGlyph(GlyphCode code, OutlineSink& sink) = 0;
    // The glyph of code in vertical text: the font's vertical form where it
    // has one, else the ordinary glyph.
    virtual bool WalkVerticalGlyph(GlyphCode code, OutlineSink& sink) { return WalkGlyph(code, sink); }
    // The glyph of a one-byte (half-width) character, whose code is that of
    // its full-width counterpart (GlyphCodeOfByte), for the half cell the
    // layout gives it: the grid then spans the half cell. By default the
    // full-width glyph (its vertical form in vertical text), which the half
    // cell squeezes to half its width; a font with narrow glyphs of its own
    // hands those instead.
    virtual bool WalkHalfWidthGlyph(GlyphCode code, bool vertical, OutlineSink& sink) {
        return vertical ? WalkVerticalGlyph(code, sink) : WalkGlyph(code, sink);
    }
};

}  // namespace font
