// The stroke font reader on arbitrary bytes as a font pair.
//
// Input: a flag byte, a count K and K little-endian 16-bit codes to select
// (any value: codes outside the indexes, both files, in any order), then the
// two file images. With the "compact" flag the images are built from K
// 32-bit index entries (one for each code, put where that code's entry
// lies) and two glyph data areas behind an index of absent entries, so that
// the mutations land in glyph data; otherwise the rest of the input is the
// two files as they stand, split at a 16-bit length. Flags also leave out
// either file and pick the size of the read buffer.
//
// Every selected glyph is walked to its end twice, once with SelectGlyph and
// ReadPoint and once with WalkGlyph and a sink, and both walks are compared
// with a model of the file format: the entry read from the index (0xFF for
// bytes past the end), the 10-bit values from the glyph's start, repeats in a
// row skipped, end markers handed out. A walk is bounded at 100000 ReadPoint
// calls; bytes past the end read as end markers, so a glyph never runs past
// its file by more than two points, and within an input of libFuzzer's
// length the bound is never reached (a single ReadPoint may still skip a
// long run of one repeated point, up to the end of the file).
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "font/glyph_source.h"
#include "font/stroke_font.h"
#include "fuzz/fuzz_support.h"
#include "util/run_stop.h"

namespace {

using font::GlyphCode;
using fuzz_support::Fail;

constexpr int kMaxReadPoints = 100000;
constexpr std::uint32_t kDataStart = 17674;
constexpr std::uint16_t kBufferSizes[] = {1024, 1, 2, 3, 7, 16, 1023, 4096, 65535};

struct Point {
    int x;
    int y;
    bool operator==(const Point& o) const { return x == o.x && y == o.y; }
};

// One file of the pair as the model sees it.
struct Image {
    bool present = false;
    std::string bytes;

    unsigned ByteAt(std::uint64_t position) const {
        return position < bytes.size() ? static_cast<unsigned char>(bytes[position]) : 0xFFu;
    }
    std::uint32_t Entry(std::uint32_t offset) const {
        std::uint32_t entry = 0;
        for (int i = 3; i >= 0; --i) entry = entry << 8 | ByteAt(offset + static_cast<unsigned>(i));
        return entry;
    }
};

// Where a code's index entry lies: rows 1 to 47 up to cell 51 of row 47 in
// the first file, rows 48 to 94 in the second, index rows counted from 1.
struct Place {
    bool second;
    std::uint32_t offset;
};
std::optional<Place> ModelPlace(GlyphCode code) {
    const int row = code >> 8;
    const int cell = code & 0xFF;
    if (row < 1 || row > 94 || cell < 1 || cell > 94) return std::nullopt;
    if (row == 47 && cell > 51) return std::nullopt;
    const bool second = row > 47;
    const int indexRow = second ? row - 47 : row;
    return Place{second, static_cast<std::uint32_t>(2 + 4 * ((indexRow - 1) * 94 + (cell - 1)))};
}

// The glyph's bit stream: 16-bit little-endian words from its start, each
// contributing bit 15 first.
class ModelStream {
public:
    ModelStream(const Image& image, std::uint32_t entry)
        : image_(image), start_(static_cast<std::uint32_t>(kDataStart + entry)) {}

    int Value() {
        int value = 0;
        for (int i = 0; i < 10; ++i, ++bit_) {
            const std::uint64_t word = bit_ / 16;
            const unsigned low = image_.ByteAt(start_ + 2 * word);
            const unsigned high = image_.ByteAt(start_ + 2 * word + 1);
            const unsigned w = high << 8 | low;
            value = value << 1 | static_cast<int>((w >> (15 - bit_ % 16)) & 1u);
        }
        return value;
    }

    // The next point handed out: repeats of the last one skipped, end
    // markers never.
    Point Next() {
        for (;;) {
            Point p{Value(), 0};
            p.y = Value();
            if (p.x != 1023 && p == last_) continue;
            last_ = p;
            return p;
        }
    }

private:
    const Image& image_;
    std::uint64_t start_;
    std::uint64_t bit_ = 0;
    Point last_{-1, -1};
};

struct Case {
    std::vector<GlyphCode> codes;
    Image images[2];
    std::uint16_t bufferSize = 1024;
};

// The points ReadPoint hands out for a present glyph, up to the glyph's end
// or the bound.
std::vector<Point> ModelWalk(const Image& image, std::uint32_t entry) {
    ModelStream stream(image, entry);
    std::vector<Point> points;
    bool inContour = false;
    while (static_cast<int>(points.size()) < kMaxReadPoints) {
        const Point p = stream.Next();
        points.push_back(p);
        if (p.x == 1023) {
            if (!inContour) break;
            inContour = false;
        } else {
            inContour = true;
        }
    }
    return points;
}

bool Parse(const std::uint8_t* data, std::size_t size, Case& c) {
    std::size_t pos = 0;
    auto take = [&](std::size_t n, std::uint64_t& value) {
        if (size - pos < n) return false;
        value = 0;
        for (std::size_t i = n; i-- > 0;) value = value << 8 | data[pos + i];
        pos += n;
        return true;
    };
    std::uint64_t flags = 0;
    std::uint64_t count = 0;
    if (!take(1, flags) || !take(1, count)) return false;
    for (std::uint64_t i = 0; i < count; ++i) {
        std::uint64_t code = 0;
        if (!take(2, code)) break;
        c.codes.push_back(static_cast<GlyphCode>(code));
    }
    c.bufferSize = kBufferSizes[(flags >> 3) % (sizeof kBufferSizes / sizeof kBufferSizes[0])];
    const bool compact = flags & 1;
    c.images[0].present = !(flags & 2);
    c.images[1].present = !(flags & 4);

    std::vector<std::uint32_t> entries;
    if (compact) {
        for (std::size_t i = 0; i < c.codes.size(); ++i) {
            std::uint64_t entry = 0;
            if (!take(4, entry)) break;
            entries.push_back(static_cast<std::uint32_t>(entry));
        }
    }
    std::uint64_t firstLength = 0;
    take(2, firstLength);
    const std::size_t rest = size - pos;
    const std::size_t first = firstLength < rest ? static_cast<std::size_t>(firstLength) : rest;
    const std::string parts[2] = {std::string(reinterpret_cast<const char*>(data) + pos, first),
                                  std::string(reinterpret_cast<const char*>(data) + pos + first,
                                              rest - first)};
    for (int side = 0; side < 2; ++side) {
        std::string& bytes = c.images[side].bytes;
        if (!compact) {
            bytes = parts[side];
            continue;
        }
        bytes.assign(kDataStart, '\xFF');
        bytes[0] = bytes[1] = 0;
        bytes += parts[side];
    }
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const std::optional<Place> place = ModelPlace(c.codes[i]);
        if (!place) continue;
        std::string& bytes = c.images[place->second].bytes;
        for (int b = 0; b < 4; ++b) bytes[place->offset + b] = static_cast<char>(entries[i] >> (8 * b));
    }
    return true;
}

std::string NotFoundLine(const std::string& base, bool second, GlyphCode code) {
    char hex[8];
    std::snprintf(hex, sizeof hex, "%04X", static_cast<unsigned>(code));
    return base + (second ? ".qs2" : ".qs1") + " not found at " + hex;
}

// What a selection must give: the stop for a missing file, the absent
// entry, or the entry and its points.
struct Expected {
    bool notFound = false;
    bool absent = true;
    std::uint32_t entry = font::StrokeFont::kAbsentGlyph;
    std::vector<Point> points;
};

Expected Expect(const Case& c, GlyphCode code) {
    Expected e;
    const std::optional<Place> place = ModelPlace(code);
    if (!place) return e;
    const Image& image = c.images[place->second];
    if (!image.present) {
        e.notFound = true;
        return e;
    }
    e.entry = image.Entry(place->offset);
    e.absent = e.entry == font::StrokeFont::kAbsentGlyph;
    if (!e.absent) e.points = ModelWalk(image, e.entry);
    return e;
}

void CheckStop(const util::RunStop& stop, const std::string& base, GlyphCode code) {
    const bool second = ModelPlace(code)->second;
    FUZZ_CHECK(stop.kind() == util::RunStop::Kind::FontNotFound && stop.status() == 0,
               "code %04X: a missing file must stop the run with status 0", code);
    FUZZ_CHECK(stop.line() == NotFoundLine(base, second, code), "code %04X: not-found line \"%s\"",
               code, stop.line().c_str());
    FUZZ_CHECK(stop.fileName() == base + (second ? ".qs2" : ".qs1"), "code %04X: file name %s", code,
               stop.fileName().c_str());
}

// SelectGlyph and ReadPoint, glyph after glyph on one reader.
void WalkByPoints(const Case& c, const std::string& base, std::vector<Expected>& expected) {
    std::vector<unsigned char> buffer(c.bufferSize);
    font::StrokeFont font;
    font.SetFont(base, buffer.data(), c.bufferSize);
    for (std::size_t i = 0; i < c.codes.size(); ++i) {
        const GlyphCode code = c.codes[i];
        const Expected& e = expected[i];
        std::uint32_t entry = 0;
        try {
            entry = font.SelectGlyph(code);
        } catch (const util::RunStop& stop) {
            FUZZ_CHECK(e.notFound, "code %04X: unexpected stop \"%s\"", code, stop.line().c_str());
            CheckStop(stop, base, code);
            return;  // the program ends here
        }
        FUZZ_CHECK(!e.notFound, "code %04X: its file is missing, yet it selected", code);
        FUZZ_CHECK(entry == e.entry, "code %04X: entry %08X, expected %08X", code, entry, e.entry);
        for (std::size_t k = 0; k < e.points.size(); ++k) {
            std::int16_t x = -1;
            std::int16_t y = -1;
            font.ReadPoint(x, y);
            FUZZ_CHECK(x == e.points[k].x && y == e.points[k].y,
                       "code %04X point %zu: (%d, %d), expected (%d, %d)", code, k, x, y,
                       e.points[k].x, e.points[k].y);
        }
    }
    font.CloseFont();
    // After CloseFont nothing is selected: the first code opens its file again.
    if (!c.codes.empty() && !expected[0].notFound) {
        FUZZ_CHECK(font.SelectGlyph(c.codes[0]) == expected[0].entry, "code %04X after CloseFont",
                   c.codes[0]);
        font.CloseFont();
    }
}

struct Guard {};

// Records the calls WalkGlyph makes, and checks their order.
class RecordingSink : public font::OutlineSink {
public:
    void ContourStart(int x, int y) override {
        Count();
        FUZZ_CHECK(!inContour_ && !ended_, "ContourStart inside a contour or after GlyphEnd");
        inContour_ = true;
        points.push_back({x, y});
    }
    void ContourPoint(int x, int y) override {
        Count();
        FUZZ_CHECK(inContour_, "ContourPoint outside a contour");
        points.push_back({x, y});
    }
    void ContourEnd(font::ContourKind kind) override {
        Count();
        FUZZ_CHECK(inContour_, "ContourEnd outside a contour");
        FUZZ_CHECK(kind == font::ContourKind::kClosed, "an open contour from a stroke font");
        inContour_ = false;
        points.push_back({1023, -1});
    }
    void GlyphEnd() override {
        Count();
        FUZZ_CHECK(!inContour_ && !ended_, "GlyphEnd inside a contour or twice");
        ended_ = true;
    }

    std::vector<Point> points;  // contour ends as (1023, -1)
    bool ended() const { return ended_; }

private:
    void Count() {
        if (++calls_ > kMaxReadPoints) throw Guard();
    }
    int calls_ = 0;
    bool inContour_ = false;
    bool ended_ = false;
};

// WalkGlyph with a sink, on a second reader.
void WalkBySink(const Case& c, const std::string& base, std::vector<Expected>& expected) {
    std::vector<unsigned char> buffer(c.bufferSize);
    font::StrokeFont font;
    font.SetFont(base, buffer.data(), c.bufferSize);
    for (std::size_t i = 0; i < c.codes.size(); ++i) {
        const GlyphCode code = c.codes[i];
        const Expected& e = expected[i];
        RecordingSink sink;
        bool walked = false;
        try {
            walked = font.WalkGlyph(code, sink);
        } catch (const util::RunStop& stop) {
            FUZZ_CHECK(e.notFound, "code %04X: unexpected stop \"%s\"", code, stop.line().c_str());
            FUZZ_CHECK(sink.points.empty(), "code %04X: points before the stop", code);
            CheckStop(stop, base, code);
            return;
        } catch (const Guard&) {
            continue;  // beyond the bound: compared no further
        }
        FUZZ_CHECK(!e.notFound, "code %04X: its file is missing, yet it walked", code);
        FUZZ_CHECK(walked == !e.absent, "code %04X: WalkGlyph gave %d", code, walked);
        if (!walked) {
            FUZZ_CHECK(sink.points.empty() && !sink.ended(), "code %04X: sink called for an absent glyph",
                       code);
            continue;
        }
        FUZZ_CHECK(sink.ended(), "code %04X: no GlyphEnd", code);
        if (static_cast<int>(e.points.size()) == kMaxReadPoints) continue;
        // The model's points without the glyph's final end marker are what
        // the sink must have seen.
        std::vector<Point> model(e.points.begin(), e.points.end() - 1);
        for (Point& p : model) {
            if (p.x == 1023) p.y = -1;
        }
        FUZZ_CHECK(sink.points.size() == model.size(), "code %04X: %zu sink calls, expected %zu", code,
                   sink.points.size(), model.size());
        for (std::size_t k = 0; k < model.size(); ++k) {
            FUZZ_CHECK(sink.points[k] == model[k], "code %04X sink point %zu: (%d, %d), expected (%d, %d)",
                       code, k, sink.points[k].x, sink.points[k].y, model[k].x, model[k].y);
        }
    }
    font.CloseFont();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Case c;
    if (!Parse(data, size, c)) return 0;
    const std::string base = fuzz_support::WorkDirectory() + "/F";
    for (int side = 0; side < 2; ++side) {
        const std::string name = base + (side ? ".qs2" : ".qs1");
        if (c.images[side].present) {
            fuzz_support::WriteBytes(name, c.images[side].bytes);
        } else {
            fuzz_support::RemovePath(name);
        }
    }
    std::vector<Expected> expected;
    for (GlyphCode code : c.codes) expected.push_back(Expect(c, code));
    WalkByPoints(c, base, expected);
    WalkBySink(c, base, expected);
    return 0;
}
