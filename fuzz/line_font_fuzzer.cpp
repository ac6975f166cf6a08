// The line font as a glyph source on arbitrary font text: the codes of
// eighteen rows walked. Checked: a code the font lacks gives false and no
// call; a present one hands as many contours as its glyph has strokes,
// each a start, points and an open end, then one GlyphEnd; every point
// lies on the grid (x 0..1022, y 0..1023) and none repeats the one before
// it; the point walked is the stroke's first point mapped. The vertical
// walk of each code (a form turned or moved) and the half-width walk of
// every byte, in either direction, keep the same promises.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "font/line_font.h"
#include "fuzz/fuzz_support.h"

namespace {

class Checker : public font::OutlineSink {
public:
    void ContourStart(int x, int y) override {
        FUZZ_CHECK(!inContour_ && !ended_, "a contour starts inside another or after the glyph");
        inContour_ = true;
        ++contours;
        Point(x, y);
        if (contours == 1) first = {x, y};
    }
    void ContourPoint(int x, int y) override {
        FUZZ_CHECK(inContour_, "a point outside a contour");
        FUZZ_CHECK(x != lastX_ || y != lastY_, "point %d,%d repeats the one before it", x, y);
        Point(x, y);
    }
    void ContourEnd(font::ContourKind kind) override {
        FUZZ_CHECK(inContour_ && kind == font::ContourKind::kOpen, "an end outside a contour or a closed one");
        inContour_ = false;
    }
    void GlyphEnd() override {
        FUZZ_CHECK(!inContour_ && !ended_, "the glyph ends inside a contour or twice");
        ended_ = true;
    }
    bool Called() const { return contours > 0 || ended_; }
    bool Ended() const { return ended_; }

    std::size_t contours = 0;
    font::LineFontGridPoint first{-1, -1};

private:
    void Point(int x, int y) {
        FUZZ_CHECK(x >= 0 && x <= 1022 && y >= 0 && y <= 1023, "point %d,%d off the grid", x, y);
        lastX_ = x;
        lastY_ = y;
    }
    bool inContour_ = false;
    bool ended_ = false;
    int lastX_ = -1;
    int lastY_ = -1;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string error;
    std::optional<font::LineFont> font = font::LineFont::FromText(text, error);
    FUZZ_CHECK(font.has_value(), "a small text refused: %s", error.c_str());
    // The rows of symbols, Latin letters, kana and code page 932's row 13,
    // and the first row of each block of kanji: every kind of lookup, at a
    // fifth of the cost of all 94 rows.
    for (const int row : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 48, 89}) {
        for (int cell = 1; cell <= 94; ++cell) {
            const auto code = static_cast<font::GlyphCode>(row << 8 | cell);
            Checker checker;
            const char32_t cp = font->CodePointOf(code);
            const bool present = font->WalkGlyph(code, checker);
            FUZZ_CHECK(present == (cp != 0), "code %04X: walk %d, code point U+%04X", code, present,
                       static_cast<unsigned>(cp));
            if (!present) {
                FUZZ_CHECK(!checker.Called(), "code %04X absent, yet the sink was called", code);
                continue;
            }
            const auto& strokes = *font->Font().Glyph(cp);
            FUZZ_CHECK(checker.Ended() && checker.contours == strokes.size(), "code %04X: %zu contours of %zu strokes",
                       code, checker.contours, strokes.size());
            if (!strokes.empty()) {
                const font::LineFontGridPoint p = font::LineFontToGrid(strokes.front().front());
                FUZZ_CHECK(p.x == checker.first.x && p.y == checker.first.y, "code %04X: first point moved", code);
            }
            Checker vertical;
            FUZZ_CHECK(font->WalkVerticalGlyph(code, vertical) && vertical.Ended() &&
                           vertical.contours == strokes.size(),
                       "code %04X: vertical walk of %zu contours", code, vertical.contours);
        }
    }
    for (int b = 0x20; b <= 0xDF; ++b) {
        const font::GlyphCode code = font::GlyphCodeOfByte(static_cast<unsigned char>(b));
        for (const bool vertical : {false, true}) {
            Checker checker;
            const bool present = font->WalkHalfWidthGlyph(code, vertical, checker);
            FUZZ_CHECK(present == checker.Ended() && (present || !checker.Called()),
                       "byte %02X: half-width walk %d, ended %d", b, present, checker.Ended());
        }
    }
    return 0;
}
