/*
 * Draws characters from a stroke font: a glyph code becomes a code point, that glyph's strokes
 * become points on the design grid, and these go to the sink as open contours. The code point is
 * looked up first, so a missing glyph returns false before the sink is called. Vertical forms are
 * made on the grid from the horizontal glyph, and half-width ones from the narrow glyph, about a
 * centre that the constructor works out once for the whole font.
 */
#include "font/line_font.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "font/jis_unicode.h"
#include "font/vertical.h"
#include "platform/platform.h"
#include "util/run_stop.h"

namespace font {

namespace {

// Rounds and clamps a grid coordinate; clamping first keeps a far point
// (coordinates reach 10^6 font units and more on an arc) within int.
int GridCoordinate(double value, int last) {
    return static_cast<int>(std::lround(std::clamp(value, 0.0, static_cast<double>(last))));
}

// The fallback of a full-width form or the ideographic space; 0 for others.
char32_t NarrowForm(char32_t cp) {
    // Full-width A, U+FF21, gives 0xFF21 - 0xFF01 + 0x21 = 0x41, the ASCII A.
    if (cp >= 0xFF01 && cp <= 0xFF5E) return cp - 0xFF01 + 0x21;
    if (cp == 0x3000) return 0x20;
    return 0;
}

// The strokes of a glyph as grid points, each point by map.
template <typename Map>
GlyphOutline OnGrid(const std::vector<LffStroke>& strokes, Map map) {
    GlyphOutline grid;
    for (const LffStroke& stroke : strokes) {
        // An empty stroke would make an empty contour, and Hand takes the front of each contour
        // without a test.
        if (stroke.empty()) continue;
        Contour& contour = grid.emplace_back();
        for (const LffPoint& p : stroke) {
            const LineFontGridPoint g = map(p);
            contour.push_back({g.x, g.y});
        }
    }
    return grid;
}

// Hands each contour on as an open one, a point equal to the one before it
// dropped, then GlyphEnd.
void Hand(const GlyphOutline& grid, OutlineSink& sink) {
    for (const Contour& contour : grid) {
        GridPoint last = contour.front();
        sink.ContourStart(last.x, last.y);
        for (std::size_t i = 1; i < contour.size(); ++i) {
            const GridPoint& p = contour[i];
            // Rounding can bring neighbouring points together. The comparison is with the last
            // point handed on, so a stroke that shrinks to one grid point gives just a start and
            // an end.
            if (p.x == last.x && p.y == last.y) continue;
            sink.ContourPoint(p.x, p.y);
            last = p;
        }
        sink.ContourEnd(ContourKind::kOpen);
    }
    sink.GlyphEnd();
}

// The centre of the narrow body: of the x extent of all the glyphs that the
// one-byte characters draw (their strokes, the blank's none); 0 without any.
double NarrowCentreOf(const LffFont& font) {
    double low = 0, high = 0;
    bool any = false;
    for (unsigned b = 0x21; b <= 0xDF; ++b) {
        const char32_t cp = UnicodeOfHalfWidth(GlyphCodeOfByte(static_cast<unsigned char>(b)));
        const std::vector<LffStroke>* glyph = cp != 0 && cp != 0x20 ? font.Glyph(cp) : nullptr;
        if (glyph == nullptr) continue;
        for (const LffStroke& stroke : *glyph) {
            for (const LffPoint& p : stroke) {
                // The first point sets both bounds; starting from 0 would stretch the extent to 0
                // in a font whose glyphs lie wholly to one side of it.
                low = any ? std::min(low, p.x) : p.x;
                high = any ? std::max(high, p.x) : p.x;
                any = true;
            }
        }
    }
    return (low + high) / 2;
}

}  // namespace

LineFontGridPoint LineFontToGrid(LffPoint p) {
    return {GridCoordinate(kLineFontOffsetX + kLineFontScale * p.x, 1022),
            GridCoordinate(kLineFontOffsetY - kLineFontScale * p.y, 1023)};
}

// The centre is taken from font_, as the parameter has been moved from by then. Members are
// initialised in the order of their declaration, so font_ must be declared before narrowCentre_.
LineFont::LineFont(LffFont font) : font_(std::move(font)), narrowCentre_(NarrowCentreOf(font_)) {}

std::optional<LineFont> LineFont::FromText(std::string_view text, std::string& error) {
    // Tested here so that the caller gets a message, where Parse would throw std::length_error.
    if (text.size() > kLffMaxTextBytes) {
        error = "line font text beyond 64 MiB";
        return std::nullopt;
    }
    return LineFont(LffFont::Parse(text, kLineFontArcTolerance));
}

LineFont LineFont::Load(const std::string& path) {
    platform::File file;
    if (!file.OpenRead(path)) util::FailIo(platform::IoOp::Open);
    std::string text;
    std::vector<char> chunk(1 << 16);
    for (;;) {
        const long n = file.Read(chunk.data(), chunk.size());
        if (n < 0) util::FailIo(platform::IoOp::Read);
        if (n == 0) break;
        // Tested before the append, so that text stays within the limit that Parse accepts.
        if (text.size() + static_cast<std::size_t>(n) > kLffMaxTextBytes) {
            throw util::RunStop(util::RunStop::Kind::RuntimeError, kLineFontTooLarge,
                                util::RuntimeErrorLine(kLineFontTooLarge, util::PlaceOf(platform::IoOp::Read)))
                .WithReason("beyond 64 MiB, too large for a line font");
        }
        text.append(chunk.data(), static_cast<std::size_t>(n));
    }
    if (!file.Close()) util::FailIo(platform::IoOp::Close);
    return LineFont(LffFont::Parse(text, kLineFontArcTolerance));
}

// Only a RunStop becomes a message; other exceptions, such as std::bad_alloc, pass on to the
// caller.
std::optional<LineFont> LineFont::Open(const std::string& path, std::string& error) {
    try {
        return Load(path);
    } catch (const util::RunStop& stop) {
        error = "cannot read " + path + ": " + stop.reason();
        return std::nullopt;
    }
}

char32_t LineFont::CodePointOf(GlyphCode code) const {
    const auto jis = static_cast<std::uint16_t>(code + 0x2020);
    char32_t primary = UnicodeOfJis(jis);
    if (primary == 0) primary = UnicodeOfExtensionJis(jis);
    // Both spellings are tried as they are before either is narrowed. For JIS 0x2141 that means
    // U+301C, then U+FF5E, then the narrow form of U+FF5E, 0x7E. A result other than 0 has a glyph
    // in the font, so the walks dereference Glyph(cp) without a test.
    const char32_t candidates[] = {primary, AlternateUnicodeOfJis(jis)};
    for (const char32_t cp : candidates) {
        if (cp != 0 && font_.Glyph(cp) != nullptr) return cp;
    }
    for (const char32_t cp : candidates) {
        const char32_t narrow = NarrowForm(cp);
        if (narrow != 0 && font_.Glyph(narrow) != nullptr) return narrow;
    }
    return 0;
}

bool LineFont::WalkGlyph(GlyphCode code, OutlineSink& sink) {
    const char32_t cp = CodePointOf(code);
    if (cp == 0) return false;
    Hand(OnGrid(*font_.Glyph(cp), LineFontToGrid), sink);
    return true;
}

bool LineFont::WalkVerticalGlyph(GlyphCode code, OutlineSink& sink) {
    const VerticalForm* form = VerticalFormOf(code);
    if (form == nullptr || form->kind == VerticalKind::Upright) return WalkGlyph(code, sink);
    const char32_t cp = CodePointOf(code);
    if (cp == 0) return false;
    const GlyphOutline horizontal = OnGrid(*font_.Glyph(cp), LineFontToGrid);
    Hand(form->kind == VerticalKind::Turned ? TurnedClockwise(horizontal) : MovedToUpperRight(horizontal), sink);
    return true;
}

bool LineFont::WalkHalfWidthGlyph(GlyphCode code, bool vertical, OutlineSink& sink) {
    const char32_t cp = vertical ? 0 : UnicodeOfHalfWidth(code);
    const std::vector<LffStroke>* glyph = cp != 0 ? font_.Glyph(cp) : nullptr;
    // Vertical text and characters without a narrow glyph go to the base class. The call is
    // qualified because a plain one would come straight back here.
    if (glyph == nullptr) return GlyphSource::WalkHalfWidthGlyph(code, vertical, sink);
    // Narrowed where a point would lie farther from the centre than the
    // half cell's edges.
    double reach = 0;
    for (const LffStroke& stroke : *glyph) {
        for (const LffPoint& p : stroke) reach = std::max(reach, std::abs(p.x - narrowCentre_) * kLineFontHalfScale);
    }
    // If the farthest point would lie 1.25 times kLineFontHalfCentre from the middle, the scale is
    // divided by 1.25 and the point lands on the edge. Only x is narrowed; heights stay those of
    // the ordinary glyphs.
    const double scale = reach > kLineFontHalfCentre ? kLineFontHalfScale * kLineFontHalfCentre / reach
                                                     : kLineFontHalfScale;
    const double centre = narrowCentre_;
    Hand(OnGrid(*glyph,
                [scale, centre](LffPoint p) {
                    return LineFontGridPoint{GridCoordinate(kLineFontHalfCentre + scale * (p.x - centre), 1022),
                                             LineFontToGrid(p).y};
                }),
         sink);
    return true;
}

}  // namespace font
