// Copy mode's workers against the single thread, in the process: the same
// records, drawn one after another by one font reader or handed to the
// pipeline with any number of workers, must give the same bytes written out
// at the same places of the output buffer, and the same stop at the same
// record: a number beyond the real type's range in the middle of a text, a
// font file that cannot be opened, a size record that overflows.
#include "mojicad/pipeline.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "exchange/records.h"
#include "font/font_writer.h"
#include "mojicad/line_records.h"
#include "mojicad/settings.h"
#include "tests/test_support.h"
#include "util/run_stop.h"
#include "util/text_file.h"

using testing_support::TempDir;

namespace {

const std::string kA = "\x82\x60";           // Ａ, a square
const std::string kB = "\x82\x61";           // Ｂ, one point
const std::string kC = "\x82\x62";           // Ｃ, not in the font
const std::string kSecondFile = "\x98\x9f";  // 弌, in the .qs2 file

// One record of the host's as copy mode hands it on: a text to draw, or a
// record to write back as it stands in its state.
struct Record {
    bool text = false;
    std::string drawText;
    layout::TextStyle style;
    exchange::RealPoint origin;
    double angle = 0;
    exchange::ExchangeState state;
};

// What was written out: the size of every write-out, the bytes, the stop.
struct Written : util::ByteSink {
    void Take(const char* data, std::size_t size) override {
        chunks.push_back(size);
        bytes.append(data, size);
    }
    std::vector<std::size_t> chunks;
    std::string bytes;
    std::string stop;  // the stop's line, empty without one
};

void Draw(const std::vector<Record>& records, util::OutputBuffer& out, font::StrokeFont& font) {
    for (const Record& r : records) {
        if (r.text) {
            mojicad::WriteTextLines(font, r.drawText, r.style, r.origin, r.angle, out);
        } else {
            exchange::WriteRecord(r.state, r.state.recordCode, out);
        }
    }
}

void Serial(const std::vector<Record>& records, const std::string& fontBase, std::size_t capacity, Written& w) {
    util::OutputBuffer out(capacity);
    out.AttachSink(w);
    unsigned char buffer[1024];
    font::StrokeFont font;
    font.SetFont(fontBase, buffer, sizeof buffer);
    try {
        Draw(records, out, font);
    } catch (const util::RunStop& stop) {
        w.stop = stop.line();
    }
    out.Flush();
}

void Piped(const std::vector<Record>& records, const std::string& fontBase, std::size_t capacity, int workers,
           Written& w) {
    util::OutputBuffer out(capacity);
    out.AttachSink(w);
    try {
        mojicad::CopyPipeline pipeline(out, fontBase, nullptr, workers);
        for (const Record& r : records) {
            if (r.text) {
                pipeline.Text(r.drawText, r.style, r.origin, r.angle);
            } else {
                pipeline.Echo(r.state, r.state.recordCode);
            }
        }
        pipeline.Finish();
    } catch (const util::RunStop& stop) {
        w.stop = stop.line();
    }
    out.Flush();
}

Record Echoed(const std::string& line) {
    Record r;
    exchange::ReadRecordLine(r.state, line);
    return r;
}

// Texts of up to 255 bytes in mixed widths and sizes, among records to
// write back; 弌 only where withSecondFile.
std::vector<Record> Records(unsigned seed, int count, bool withSecondFile) {
    std::mt19937 random(seed);
    const std::vector<std::string> echoes = {"cn3", "lg2", "1 2 3 4", "pt 5 6", "ci 1 2 3", "ci 1 2 3 4 5 6 7",
                                             "hs 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16", "cs 1 2 3 4 \"not drawn"};
    std::vector<Record> records;
    for (int i = 0; i < count; ++i) {
        if (random() % 3 == 0) {
            records.push_back(Echoed(echoes[random() % echoes.size()]));
            continue;
        }
        Record r;
        r.text = true;
        const std::size_t length = random() % 8 == 0 ? 255 : 1 + random() % 24;
        while (r.drawText.size() + 2 <= length) {
            switch (random() % 5) {
                case 0: r.drawText += kB; break;
                case 1: r.drawText += kC; break;
                case 2: r.drawText += withSecondFile ? kSecondFile : kA; break;
                case 3: r.drawText += "A"; break;
                default: r.drawText += kA; break;
            }
        }
        r.style.width = 1 + random() % 20;
        r.style.height = 1 + random() % 20;
        r.style.step = r.style.width + random() % 3;
        r.style.pitch = random() % 4 == 0 ? 0.3 : 0;
        r.style.vertical = random() % 3 == 0;
        r.origin = {static_cast<double>(random() % 10000) - 5000, static_cast<double>(random() % 10000) - 5000};
        r.angle = random() % 2 == 0 ? 0 : (random() % 628) / 100.0;
        records.push_back(r);
    }
    return records;
}

class CopyPipelineRun : public ::testing::Test {
protected:
    void SetUp() override {
        font::StrokeFontWriter w;
        w.SetGlyph(0x0321, {{{0, 0}, {682, 0}, {682, 1023}, {0, 1023}}});  // Ａ
        w.SetGlyph(0x0322, {{{341, 0}}});                                   // Ｂ
        w.SetGlyph(0x3001, {{{0, 1023}, {1022, 1023}, {511, 0}}});          // 弌
        ASSERT_TRUE(w.Write(dir_ / "fix"));
        ASSERT_TRUE(w.Write(dir_ / "half"));
        ASSERT_EQ(::unlink((dir_ / "half.qs2").c_str()), 0);
    }

    TempDir dir_;
};

TEST_F(CopyPipelineRun, SameBytesWrittenOutAtTheSamePlacesAndTheSameStop) {
    enum class StopKind { Overflow, SecondFile };
    struct Stop {
        std::size_t at;  // the record
        StopKind kind;
    };
    struct Case {
        const char* name;
        const char* font;
        bool secondFile;  // random texts with 弌
        std::vector<Stop> stops;
        const char* stopLine;  // the first stop's, in record order
    };
    const Case cases[] = {
        {"whole run", "fix", true, {}, ""},
        {"a text overflows in its middle", "fix", true, {{150, StopKind::Overflow}}, "Runtime error 205 at 0001:0100."},
        {"the second font file cannot be opened", "half", false, {{180, StopKind::SecondFile}},
         "half.qs2 not found at 3001"},
        {"an overflow before a missing font file", "half", false,
         {{120, StopKind::Overflow}, {200, StopKind::SecondFile}}, "Runtime error 205 at 0001:0100."},
        {"a missing font file right before an overflow", "half", false,
         {{100, StopKind::SecondFile}, {101, StopKind::Overflow}}, "half.qs2 not found at 3001"},
    };
    for (const Case& c : cases) {
        std::vector<Record> records = Records(1995, 300, c.secondFile);
        for (const Stop& stop : c.stops) {
            Record& r = records[stop.at];
            r = Record();
            r.text = true;
            if (stop.kind == StopKind::Overflow) {
                // The first character fits; the pen then leaves the real type's range.
                r.drawText = kA + kA;
                r.style.width = r.style.height = r.style.step = 1.6e38;
            } else {
                r.drawText = kA + kB + kSecondFile;
            }
        }
        for (std::size_t capacity : {std::size_t{1000}, std::size_t{1 << 16}}) {
            Written serial;
            Serial(records, dir_ / c.font, capacity, serial);
            ASSERT_EQ(serial.stop.substr(serial.stop.find_last_of('/') + 1), c.stopLine) << c.name;
            ASSERT_GT(serial.chunks.size(), 3u);
            for (int workers = 1; workers <= mojicad::kMaxCopyWorkers; ++workers) {
                SCOPED_TRACE(std::string(c.name) + ", buffer " + std::to_string(capacity) + ", " +
                             std::to_string(workers) + " workers");
                Written piped;
                Piped(records, dir_ / c.font, capacity, workers, piped);
                EXPECT_EQ(piped.stop, serial.stop);
                EXPECT_EQ(piped.chunks, serial.chunks);
                EXPECT_TRUE(piped.bytes == serial.bytes)
                    << piped.bytes.size() << " bytes, the single thread's " << serial.bytes.size();
            }
        }
    }
}

TEST(CopyModeWorkers, FromTheSettingOrTheCores) {
    struct Case {
        const char* setting;  // null: unset
        unsigned cores;
        int workers;
    };
    const Case cases[] = {
        {nullptr, 0, 1},  {nullptr, 1, 1},  {nullptr, 2, 2},  {nullptr, 4, 4},   {nullptr, 8, 4},
        {nullptr, 64, 4},
        {"1", 16, 1},     {"3", 1, 3},      {"8", 2, 8},      {"9", 2, 8},       {"123456789012", 2, 8},
        {"0", 4, 4},      {"", 4, 4},       {"2x", 4, 4},     {"-2", 4, 4},      {" 2", 4, 4},
        {"02", 4, 2},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(mojicad::CopyModeWorkers(c.setting, c.cores), c.workers)
            << (c.setting ? c.setting : "unset") << ", " << c.cores << " cores";
    }
}

}  // namespace
