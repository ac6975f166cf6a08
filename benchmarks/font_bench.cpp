// The glyph reader: every glyph of the font, point by point.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "benchmarks/bench_support.h"
#include "font/stroke_font.h"

namespace {

// Selects every code of rows 1 to 94 and reads each present glyph to its
// end; the count of ordinary points read.
long ReadWholeFont(font::StrokeFont& font) {
    long points = 0;
    for (int row = 1; row <= 94; ++row) {
        for (int cell = 1; cell <= 94; ++cell) {
            if (font.SelectGlyph(static_cast<font::GlyphCode>(row * 256 + cell)) ==
                font::StrokeFont::kAbsentGlyph) {
                continue;
            }
            std::int16_t x;
            std::int16_t y;
            for (;;) {
                font.ReadPoint(x, y);
                if (x == font::kEndMarkerX) break;  // the end marker that ends the glyph
                do {
                    ++points;
                    font.ReadPoint(x, y);
                } while (x != font::kEndMarkerX);
            }
        }
    }
    return points;
}

void GlyphReader(benchmark::State& state) {
    unsigned char buffer[1024];
    font::StrokeFont font;
    font.SetFont(bench::FontBaseName(), buffer, sizeof buffer);
    long points = 0;
    for (auto _ : state) points += ReadWholeFont(font);
    font.CloseFont();
    state.SetItemsProcessed(points);
    state.SetLabel(bench::FontLabel() + ", points");
}
BENCHMARK(GlyphReader)->Unit(benchmark::kMillisecond);

}  // namespace
