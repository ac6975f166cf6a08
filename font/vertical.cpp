/*
 * Finds characters in a table of vertical forms and reshapes glyph outlines for vertical text.
 * VerticalCellOf takes its cell from the entry that VerticalFormOf finds by binary search. The two
 * reshaping functions never consult the table, so choosing one by an entry's kind is left to the
 * caller; both leave their argument unchanged.
 */
#include "font/vertical.h"

#include <algorithm>
#include <iterator>
#include <limits>
#include <utility>

namespace font {

namespace {

// Must stay in ascending order of code, or the binary search in VerticalFormOf misses entries.
constexpr VerticalForm kForms[] = {
#include "font/vertical_table.inc"
};

constexpr int kGridMaxX = 1022;
constexpr int kGridMaxY = 1023;
// The small kana's move to the upper right: a tenth of the em.
constexpr int kSmallMove = 102;

// Starts inverted, so a glyph without points keeps minX > maxX.
struct Box {
    int minX = std::numeric_limits<int>::max();
    int minY = std::numeric_limits<int>::max();
    int maxX = std::numeric_limits<int>::min();
    int maxY = std::numeric_limits<int>::min();
};

Box BoundsOf(const GlyphOutline& glyph) {
    Box box;
    for (const Contour& contour : glyph) {
        for (const GridPoint& p : contour) {
            box.minX = std::min(box.minX, p.x);
            box.minY = std::min(box.minY, p.y);
            box.maxX = std::max(box.maxX, p.x);
            box.maxY = std::max(box.maxY, p.y);
        }
    }
    return box;
}

}  // namespace

const VerticalForm* VerticalForms(std::size_t& count) {
    count = std::size(kForms);
    return kForms;
}

const VerticalForm* VerticalFormOf(GlyphCode code) {
    const VerticalForm* end = std::end(kForms);
    const VerticalForm* form =
        std::lower_bound(std::begin(kForms), end, code, [](const VerticalForm& f, GlyphCode c) { return f.code < c; });
    return form != end && form->code == code ? form : nullptr;
}

GlyphCode VerticalCellOf(GlyphCode code) {
    const VerticalForm* form = VerticalFormOf(code);
    return form != nullptr ? form->cell : 0;
}

GlyphOutline TurnedClockwise(const GlyphOutline& glyph) {
    GlyphOutline turned;
    turned.reserve(glyph.size());
    for (const Contour& contour : glyph) {
        Contour c;
        c.reserve(contour.size());
        for (const GridPoint& p : contour) c.push_back({std::min(kGridMaxY - p.y, kGridMaxX), p.x});
        turned.push_back(std::move(c));
    }
    return turned;
}

GlyphOutline MovedToUpperRight(const GlyphOutline& glyph) {
    const Box box = BoundsOf(glyph);
    // No points: doubling the inverted box's extremes below would overflow.
    if (box.minX > box.maxX) return glyph;
    // Wholly left of the centre line and below the middle line.
    const bool lowerLeft = 2 * box.maxX < kGridMaxY && 2 * box.minY > kGridMaxY;
    // Box x 100 to 300, y 800 to 950 gives dx 623 and dy -727, hence x 723 to 923, y 73 to 223.
    int dx = lowerLeft ? kGridMaxY - (box.minX + box.maxX) : kSmallMove;
    int dy = lowerLeft ? kGridMaxY - (box.minY + box.maxY) : -kSmallMove;
    // With maxX 1000, a small kana moves right by 22, not 102; the outer bound keeps the move from
    // reversing.
    dx = std::max(0, std::min(dx, kGridMaxX - box.maxX));
    dy = std::min(0, std::max(dy, -box.minY));
    GlyphOutline moved = glyph;
    for (Contour& contour : moved) {
        for (GridPoint& p : contour) {
            p.x += dx;
            p.y += dy;
        }
    }
    return moved;
}

}  // namespace font
