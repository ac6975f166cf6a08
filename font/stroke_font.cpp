#include "font/stroke_font.h"

#include <cstdio>

#include "platform/platform.h"
#include "util/run_stop.h"

namespace font {

namespace {

constexpr GlyphCode kLastFirstFileCode = 0x2F33;
constexpr GlyphCode kSecondFileRowShift = 0x2F00;
constexpr std::size_t kMaxName = 255;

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
    baseName_ = baseName.substr(0, kMaxName);
    for (int second = 0; second < 2; ++second) {
        fileNames_[second] = (baseName_ + (second ? ".qs2" : ".qs1")).substr(0, kMaxName);
        openNames_[second] = platform::FindFileIgnoringCase(fileNames_[second]);
    }
    reader_.SetBuffer(buffer, size);
    codeSelected_ = false;
}

std::uint32_t StrokeFont::SelectGlyph(GlyphCode code) {
    const std::optional<GlyphPlace> place = PlaceOfGlyph(code);
    if (!place) return kAbsentGlyph;

    if (!codeSelected_ || secondFileOpen_ != place->secondFile) {
        const std::string& name = fileNames_[place->secondFile];
        if (codeSelected_) reader_.Close();
        codeSelected_ = false;
        if (!reader_.Open(openNames_[place->secondFile])) {
            throw util::RunStop(util::RunStop::Kind::FontNotFound, 0, name + " not found at " + Hex4(code),
                                name);
        }
        secondFileOpen_ = place->secondFile;
    }
    codeSelected_ = true;

    reader_.Seek(place->entryOffset);
    const std::uint32_t low = reader_.ReadWord();
    const std::uint32_t high = reader_.ReadWord();
    const std::uint32_t entry = high << 16 | low;
    if (entry == kAbsentGlyph) return entry;

    reader_.Seek(kGlyphDataStart + entry);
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
        currentWord_ = ++wordsRead_ <= kMaxGlyphWords ? reader_.ReadWord() : 0xFFFF;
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
    reader_.Close();
    codeSelected_ = false;
}

}  // namespace font
