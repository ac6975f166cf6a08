// The line font reader on arbitrary text.
//
// The first byte picks the arc tolerance (10^-1 to 10^-6 font units), the
// rest is the font. Checked: every glyph listed is present, its strokes are
// not empty, every point is finite and within reach of the coordinate cap
// (an arc strays from its chord by at most its radius, which the bulge cap
// bounds), the glyph and total point caps hold and the total is the sum of
// the glyphs' points. And where every stroke fits on a line and every point
// within the coordinate cap, the font written back as plain points (no arcs,
// no references) reads again to the same glyphs, without a skipped line.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "font/lff.h"
#include "fuzz/fuzz_support.h"

namespace {

// A bound no point of an arc can pass: its chord is at most 2 sqrt(2)
// times the coordinate cap long; with a bulge b within 1 the arc strays at
// most half the chord from it, beyond 1 its radius is at most b / 2 times
// the chord, and no point lies farther than twice that from its start.
constexpr double kReach = font::kLffMaxCoordinate * (1 + 2 * 1.5 * font::kLffMaxBulge);

// The font as plain points, each number in a form that reads back to itself.
std::string WrittenBack(const font::LffFont& font, bool& writable) {
    std::string text;
    char number[80];
    writable = true;
    for (const char32_t code : font.CodePoints()) {
        std::snprintf(number, sizeof number, "[%04X]\n", static_cast<unsigned>(code));
        text += number;
        for (const font::LffStroke& stroke : *font.Glyph(code)) {
            if (stroke.size() > font::kLffMaxLinePoints) writable = false;
            for (std::size_t i = 0; i < stroke.size(); ++i) {
                const font::LffPoint& p = stroke[i];
                if (std::fabs(p.x) > font::kLffMaxCoordinate || std::fabs(p.y) > font::kLffMaxCoordinate) {
                    writable = false;
                }
                std::snprintf(number, sizeof number, "%s%.17g,%.17g", i ? ";" : "", p.x, p.y);
                text += number;
            }
            text += '\n';
        }
        text += '\n';
    }
    return text;
}

bool SameGlyphs(const font::LffFont& a, const font::LffFont& b) {
    if (a.CodePoints() != b.CodePoints()) return false;
    for (const char32_t code : a.CodePoints()) {
        const auto& x = *a.Glyph(code);
        const auto& y = *b.Glyph(code);
        if (x.size() != y.size()) return false;
        for (std::size_t i = 0; i < x.size(); ++i) {
            if (x[i].size() != y[i].size()) return false;
            for (std::size_t j = 0; j < x[i].size(); ++j) {
                if (x[i][j].x != y[i][j].x || x[i][j].y != y[i][j].y) return false;
            }
        }
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const double tolerance = std::pow(10.0, -1.0 - data[0] % 6);
    const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
    const font::LffFont font = font::LffFont::Parse(text, tolerance);

    const auto codes = font.CodePoints();
    FUZZ_CHECK(codes.size() == font.GlyphCount(), "%zu code points of %zu glyphs", codes.size(), font.GlyphCount());
    std::size_t total = 0;
    for (const char32_t code : codes) {
        const auto* strokes = font.Glyph(code);
        FUZZ_CHECK(strokes != nullptr, "U+%04X listed but absent", static_cast<unsigned>(code));
        std::size_t points = 0;
        for (const font::LffStroke& stroke : *strokes) {
            FUZZ_CHECK(!stroke.empty(), "an empty stroke in U+%04X", static_cast<unsigned>(code));
            for (const font::LffPoint& p : stroke) {
                FUZZ_CHECK(std::isfinite(p.x) && std::isfinite(p.y) && std::fabs(p.x) <= kReach &&
                               std::fabs(p.y) <= kReach,
                           "point %.17g,%.17g in U+%04X", p.x, p.y, static_cast<unsigned>(code));
            }
            points += stroke.size();
        }
        FUZZ_CHECK(points <= font::kLffMaxGlyphPoints, "%zu points in U+%04X", points, static_cast<unsigned>(code));
        total += points;
    }
    FUZZ_CHECK(total == font.TotalPoints() && total <= font::kLffMaxTotalPoints, "%zu points, %zu counted", total,
               font.TotalPoints());

    bool writable = false;
    const std::string again = WrittenBack(font, writable);
    if (writable) {
        const font::LffFont reread = font::LffFont::Parse(again, tolerance);
        FUZZ_CHECK(reread.MalformedLines() == 0 && reread.UnresolvedReferences() == 0 && reread.DuplicateGlyphs() == 0,
                   "written back: %zu malformed, %zu unresolved, %zu duplicates", reread.MalformedLines(),
                   reread.UnresolvedReferences(), reread.DuplicateGlyphs());
        FUZZ_CHECK(SameGlyphs(font, reread), "written back, the glyphs differ");
    }
    return 0;
}
