#include "font/stroke_font.h"

#include <cstdio>
#include <utility>

#include "font/vertical.h"
#include "platform/platform.h"
#include "util/run_stop.h"

namespace font {

namespace {

constexpr GlyphCode kLastFirstFileCode = 0x2F33;
constexpr GlyphCode kSecondFileRowShift = 0x2F00;
constexpr std::size_t kMaxName = 255;
// Where the glyph index begins, after the header word.
constexpr std::uint32_t kIndexStart = 2;

std::string Hex4(GlyphCode code) {
    char text[8];
    std::snprintf(text, sizeof text, "%04X", static_cast<unsigned>(code));
    return text;
}

}  // namespace

std::optional<GlyphPlace> PlaceOfGlyph(GlyphCode code) {
    const unsigned row = code >> 8;
    const unsigned cell = code & 0xFFu;
    if (row < 1 || row > 94 || cell < 1 || cell > 94) return std::nullopt;
    if (code > kLastFirstFileCode && code < 0x3001) return std::nullopt;
    const bool second = code > kLastFirstFileCode;
    const unsigned indexRow = second ? static_cast<GlyphCode>(code - kSecondFileRowShift) >> 8 : row;
    const auto offset = static_cast<std::uint16_t>(2u + 4u * ((indexRow - 1u) * 94u + (cell - 1u)));
    return GlyphPlace{second, offset};
}

void StrokeFont::SetFont(const std::string& baseName, unsigned char* buffer, std::uint16_t size) {
    CloseFont();
    baseName_ = baseName.substr(0, kMaxName);
    for (int second = 0; second < 2; ++second) {
        FontFile& file = files_[second];
        file.name = (baseName_ + (second ? ".qs2" : ".qs1")).substr(0, kMaxName);
        file.openName.clear();
        file.reader.SetBuffer(buffer, size);
    }
}

bool StrokeFont::OpenFile(FontFile& file) {
    if (file.openName.empty()) {
        // The first opening looks the name up; the file it finds is the one
        // kept open.
        platform::File opened;
        std::string found;
        if (!platform::OpenReadIgnoringCase(file.name, opened, found)) return false;
        file.reader.Attach(std::move(opened));
        file.openName = found;
    } else if (!file.reader.Open(file.openName)) {
        return false;
    }
    file.index.resize(kGlyphDataStart - kIndexStart);
    file.reader.ReadBytes(kIndexStart, file.index.data(), file.index.size());
    return true;
}

bool StrokeFont::OpenFiles() {
    for (FontFile& file : files_) {
        if (!file.reader.IsOpen() && !OpenFile(file) && !platform::LastFailureIsMissing()) return false;
    }
    return true;
}

std::uint32_t StrokeFont::SelectGlyph(GlyphCode code) {
    const std::optional<GlyphPlace> place = PlaceOfGlyph(code);
    if (!place) return kAbsentGlyph;

    FontFile& file = files_[place->secondFile];
    streamFile_ = place->secondFile;
    if (!file.reader.IsOpen() && !OpenFile(file)) {
        // There and failing (too many open files, no permission) is no
        // missing font.
        if (!platform::LastFailureIsMissing()) util::FailIo(platform::IoOp::Open);
        throw util::RunStop(util::RunStop::Kind::FontNotFound, 0, file.name + " not found at " + Hex4(code),
                            file.name);
    }

    const unsigned char* e = file.index.data() + (place->entryOffset - kIndexStart);
    const std::uint32_t entry = static_cast<std::uint32_t>(e[0]) | static_cast<std::uint32_t>(e[1]) << 8 |
                                static_cast<std::uint32_t>(e[2]) << 16 | static_cast<std::uint32_t>(e[3]) << 24;
    if (entry == kAbsentGlyph) {
        // The bit stream goes on where reading the entry would have left it.
        file.reader.Seek(place->entryOffset + 4u);
        return entry;
    }

    // The sum is taken in 32 bits: an entry near 2^32 wraps to the file's head.
    file.reader.Seek(kGlyphDataStart + entry);
    previousWord_ = 0;
    currentWord_ = 0;
    bitCount_ = 0;
    wordsRead_ = 0;
    lastX_ = -1;
    lastY_ = -1;
    return entry;
}

std::uint16_t StrokeFont::ReadValue() {
    if (bitCount_ < 10) {
        previousWord_ = currentWord_;
        currentWord_ = ++wordsRead_ <= kMaxGlyphWords ? files_[streamFile_].reader.ReadWord() : 0xFFFF;
        bitCount_ = static_cast<std::int16_t>(bitCount_ + 16);
    }
    bitCount_ = static_cast<std::int16_t>(bitCount_ - 10);
    const std::uint32_t window = static_cast<std::uint32_t>(previousWord_) << 16 | currentWord_;
    return static_cast<std::uint16_t>((window >> bitCount_) & 0x3FFu);
}

void StrokeFont::ReadPoint(std::int16_t& x, std::int16_t& y) {
    std::int16_t nextX;
    std::int16_t nextY;
    do {
        nextX = static_cast<std::int16_t>(ReadValue());
        nextY = static_cast<std::int16_t>(ReadValue());
    } while (nextX != kEndMarkerX && nextX == lastX_ && nextY == lastY_);
    lastX_ = nextX;
    lastY_ = nextY;
    x = nextX;
    y = nextY;
}

void StrokeFont::CloseFont() {
    for (FontFile& file : files_) {
        file.reader.Close();
        file.index.clear();
    }
}

// The walk ends on every input: each contour ends at an end marker, and a
// glyph at an end marker right after one. Bytes past the end of a font file
// (or that cannot be read) read as 0xFF, so glyph data that run past the end
// give values of 1023, end markers: they close the contour under way and
// then end the glyph. A bit stream longer than kMaxGlyphWords words reads on
// as 0xFFFF words the same way, so a file that never ends cannot hold the
// walk either. ReadPoint skips repeated ordinary points, never end markers.
bool StrokeFont::WalkGlyph(GlyphCode code, OutlineSink& sink) {
    if (SelectGlyph(code) == kAbsentGlyph) return false;
    std::int16_t x;
    std::int16_t y;
    for (;;) {
        ReadPoint(x, y);
        if (x == kEndMarkerX) break;
        sink.ContourStart(x, y);
        for (;;) {
            ReadPoint(x, y);
            if (x == kEndMarkerX) break;
            sink.ContourPoint(x, y);
        }
        sink.ContourEnd(ContourKind::kClosed);
    }
    sink.GlyphEnd();
    return true;
}

bool StrokeFont::WalkVerticalGlyph(GlyphCode code, OutlineSink& sink) {
    const GlyphCode cell = VerticalCellOf(code);
    if (cell != 0 && WalkGlyph(cell, sink)) return true;
    return WalkGlyph(code, sink);
}

}  // namespace font
