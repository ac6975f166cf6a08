// The stroke font reader: glyph outlines from the font file pair, point by
// point. Base name + ".qs1" holds rows 1 to 47 (up to code 0x2F33), base name
// + ".qs2" rows 48 to 94. Each file: a header word (never read), a glyph
// index of 4418 32-bit little-endian entries from offset 2, and the glyph data
// area from offset 17674. A glyph's bit stream is a run of 10-bit values, most
// significant bit first, over the 16-bit words from the glyph's start; values
// pair up as points x, y, and x = 1023 is an end marker.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "font/binary_reader.h"
#include "font/codes.h"
#include "font/glyph_source.h"

namespace font {

// The x of an end marker; ordinary points have x 0 to 1022, y 0 to 1023.
constexpr std::int16_t kEndMarkerX = 1023;
// Where the glyph data area of a font file begins.
constexpr std::uint32_t kGlyphDataStart = 17674;
// Entries per glyph index: 47 index rows of 94 cells.
constexpr int kIndexEntries = 47 * 94;
// The most words a glyph's bit stream takes (32 MiB, far beyond any real
// glyph); the words after them read as 0xFFFF, as bytes past the end of a
// file do, so that a "file" that never ends (a link to /dev/zero) ends each
// glyph all the same.
constexpr std::uint32_t kMaxGlyphWords = 1u << 24;

// Where a code's index entry lies: which file of the pair, and the entry's
// byte offset in that file. Empty for codes that no index covers: row or
// cell outside 1 to 94, and 0x2F34 to 0x2F5E (row 47 after the last
// first-level kanji).
struct GlyphPlace {
    bool secondFile;          // the ".qs2" file
    std::uint16_t entryOffset;
};
std::optional<GlyphPlace> PlaceOfGlyph(GlyphCode code);

// The stroke font: closed contours, its vertical forms in rows 14 and 15
// (font/vertical.h).
class StrokeFont : public GlyphSource {
public:
    // The entry value of a glyph the font does not hold.
    static constexpr std::uint32_t kAbsentGlyph = 0xFFFFFFFF;

    // Remembers the base name (its first 255 bytes) and lends buffer and size
    // to the reader for all later reads; no code is selected, and files of an
    // earlier font are closed. Opens nothing: the names of both files are
    // formed here, and each is looked up once, at the first code that needs
    // its file.
    void SetFont(const std::string& baseName, unsigned char* buffer, std::uint16_t size);

    // Opens the file holding code if it is not open yet, and returns the
    // code's index entry; kAbsentGlyph means no glyph, anything else that the
    // glyph's points are ready for ReadPoint. Codes that no index covers give
    // kAbsentGlyph and touch neither a file nor the selection.
    // A font file that cannot be opened throws util::RunStop (FontNotFound,
    // status 0) with the line "<file> not found at XXXX".
    // Each file, once open, stays open until CloseFont, with its glyph index
    // read whole at its opening; a selection then reads nothing, and the
    // first point of a glyph is one read of the buffer's size at its start.
    // After an absent entry the bit stream goes on from the bytes that
    // follow that entry in its file, as if the entry had been read from
    // there.
    std::uint32_t SelectGlyph(GlyphCode code);

    // The next point of the selected glyph, x first. A point that repeats the
    // one handed out last is skipped, except for end markers.
    void ReadPoint(std::int16_t& x, std::int16_t& y);

    // Selects code and hands its contours, all closed, to sink; end markers
    // are not handed on.
    bool WalkGlyph(GlyphCode code, OutlineSink& sink) override;
    // The vertical form of code where the font holds one (rows 14 and 15),
    // else its ordinary glyph: a font without vertical forms draws vertical
    // text as it always did.
    bool WalkVerticalGlyph(GlyphCode code, OutlineSink& sink) override;

    // Opens both files now rather than at their first code, so that a
    // reader that must not fail later (a worker's) fails here: false when a
    // file is there and would not open (too many open files, no permission).
    // A missing file is left to its first code, which reports it.
    bool OpenFiles();

    // Closes the font files that are open, if any; no code is selected after
    // it, and the next code opens its file again (by the name found before).
    void CloseFont();

private:
    // One file of the pair. Both readers share the lent buffer: the one that
    // the bit stream switches to is always moved first, which discards what
    // the buffer held for the other.
    struct FontFile {
        BinaryReader reader;
        std::string name;                  // as formed
        std::string openName;              // the name found to open it; empty until found
        std::vector<unsigned char> index;  // bytes 2 to 17673, read at the opening
    };

    // Opens the file and reads its index; false when it does not open.
    bool OpenFile(FontFile& file);
    std::uint16_t ReadValue();

    std::string baseName_;
    FontFile files_[2];    // ".qs1" and ".qs2"
    int streamFile_ = 0;   // the file the bit stream reads from
    std::uint16_t previousWord_ = 0;
    std::uint16_t currentWord_ = 0;
    std::int16_t bitCount_ = 0;
    std::uint32_t wordsRead_ = 0;  // of the selected glyph's bit stream
    std::int16_t lastX_ = -1;
    std::int16_t lastY_ = -1;
};

}  // namespace font
