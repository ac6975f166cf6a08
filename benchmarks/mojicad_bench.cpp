// The converter's hot paths: laying a text out into line records, reading
// exchange records, writing line records.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "benchmarks/bench_support.h"
#include "exchange/records.h"
#include "exchange/session.h"
#include "font/glyph_source.h"
#include "font/stroke_font.h"
#include "mojicad/line_records.h"
#include "mojicad/settings.h"
#include "platform/platform.h"
#include "util/number.h"

namespace {

using util::kPi;

// Output sent here costs no disk writing, so the benchmarks mostly time the forming of records.
// Aborting keeps a benchmark from running without its output.
platform::File DevNull() {
    platform::File file;
    if (!file.Create("/dev/null")) std::abort();
    return file;
}

// Counts the segments LayoutText draws: one per ordinary point of a present
// glyph (each contour is closed).
class SegmentCounter : public font::OutlineSink {
public:
    // The start counts too: a closed contour of n points has n segments, the last one leading back
    // to the start.
    void ContourStart(int, int) override { ++segments; }
    void ContourPoint(int, int) override { ++segments; }
    void ContourEnd(font::ContourKind) override {}
    void GlyphEnd() override {}
    long segments = 0;
};

// Walks the glyphs in the text's order without laying them out; NextCharacter moves pos on, which
// ends the loop.
long SegmentsOf(font::StrokeFont& font, const std::string& text) {
    SegmentCounter counter;
    std::size_t pos = 0;
    while (pos < text.size()) font.WalkGlyph(font::NextCharacter(text, pos).code, counter);
    return counter.segments;
}

// state.range(0): 0 horizontal, 1 vertical. Both with a pitch of 15 degrees
// and a direction that is not an axis.
void Layout(benchmark::State& state) {
    const bool vertical = state.range(0) != 0;
    unsigned char buffer[1024];
    font::StrokeFont font;
    font.SetFont(bench::FontBaseName(), buffer, sizeof buffer);
    mojicad::ConverterSettings settings;
    settings.width = 3.5;
    settings.height = 5;
    settings.step = 4;
    settings.pitch = 15 * kPi / 180;
    settings.vertical = vertical;
    exchange::ExchangeState exchangeState;
    exchange::ExchangeSession session;
    session.outgoing().Attach(DevNull());
    mojicad::Converter converter{settings, exchangeState, session, font};
    const std::string text = bench::MixedText(100, 7);
    // Counted once ahead of the timed loop, since every iteration lays out the same text.
    const long segments = SegmentsOf(font, text);
    const exchange::RealPoint origin{1234.5, -678.25};
    // In radians: 0.3 is about 17 degrees, and the vertical direction is 0.1 past three quarters
    // of a turn.
    const double angle = vertical ? 3 * kPi / 2 + 0.1 : 0.3;
    for (auto _ : state) {
        // Set again for each pass, so that every layout starts from the full text whatever the
        // previous one left there.
        settings.drawText = text;
        mojicad::LayoutText(converter, origin, angle);
    }
    // Writes out what is still buffered, after the timing has ended and while the session is still
    // alive.
    session.outgoing().Flush();
    font.CloseFont();
    state.SetItemsProcessed(state.iterations() * segments);
    state.SetLabel(std::string(vertical ? "vertical" : "horizontal") + ", " + bench::FontLabel() + ", segments");
}
BENCHMARK(Layout)->Arg(0)->Arg(1);

// A copy-mode exchange file of mixed records: mostly line records, text
// records with Japanese text, size tables and text types.
std::string RecordsFile() {
    // Written on the first call only. The stream is closed when the lambda returns, so the file is
    // complete before a reader can open it. Binary mode keeps the \r\n endings as they are spelled
    // here.
    static const std::string path = [] {
        const std::string name = bench::TempPath("records.txt");
        std::ofstream out(name, std::ios::binary);
        out << "hk 1\r\nhs 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1\r\nlg0\r\n"
               "hcw 2 3 4 5 6 7 8 9 10 12\r\nhch 2 3 4 5 6 7 8 9 10 12\r\nhcd 0 0 0.5 0.5 0.5 0.5 1 1 1 1\r\n";
        // Gives 10000 line records, 1000 cn records and 1000 ch records. The cn number runs
        // through 1 to 10, matching the ten values in each size table: i = 120 writes cn3. Each ch
        // follows five records after a cn, with i as the seed, so the texts differ but are the
        // same in every run.
        for (int i = 0; i < 10000; ++i) {
            out << " 1.2345678901E+02  4.5678901234E+01  1.2400000000E+02 -4.5600000000E+01\r\n";
            if (i % 10 == 0) out << "cn" << (i / 10 % 10 + 1) << "\r\n";
            if (i % 10 == 5) {
                out << "ch " << i << " " << i * 0.5 << " 1 0 \"" << bench::MixedText(12, i) << "\r\n";
            }
        }
        return name;
    }();
    return path;
}

void ReadRecords(benchmark::State& state) {
    // Fetched before the loop, so that writing the file is not timed.
    const std::string path = RecordsFile();
    exchange::ExchangeState exchangeState;
    long records = 0;
    for (auto _ : state) {
        util::TextFileReader reader;
        reader.Open(path);
        for (;;) {
            exchange::ReadRecord(exchangeState, reader);
            // The end of the file arrives as a record code of its own; testing it before the count
            // keeps it out of the total.
            if (exchangeState.recordCode == exchange::code::kEndOfFile) break;
            ++records;
        }
        reader.Close();
    }
    // The count already runs over all iterations, so it is not multiplied by them as in the other
    // benchmarks here.
    state.SetItemsProcessed(records);
    state.SetLabel("records");
}
BENCHMARK(ReadRecords)->Unit(benchmark::kMillisecond);

void WriteLineRecords(benchmark::State& state) {
    const std::vector<double>& numbers = bench::CoordinateNumbers();
    util::OutputBuffer out;
    out.Attach(DevNull());
    for (auto _ : state) {
        // Takes four numbers as one record, 1024 records from the 4096 numbers. The bound admits
        // only whole groups of four.
        for (std::size_t i = 0; i + 4 <= numbers.size(); i += 4) {
            exchange::WriteLineRecord(numbers[i], numbers[i + 1], numbers[i + 2], numbers[i + 3], out);
        }
    }
    out.Flush();
    state.SetItemsProcessed(state.iterations() * static_cast<long>(numbers.size() / 4));
    state.SetLabel("line records");
}
BENCHMARK(WriteLineRecords);

}  // namespace
