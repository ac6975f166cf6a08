/*
 * Collects glyphs in slots_ by code and lays them out as the images of the two font files.
 * SetGlyph packs its contours through EncodeGlyph and PackTenBitValues, while SetGlyphData and
 * SetIndexEntry store what they are given. FileImage walks the slots in code order, appends the
 * data belonging to the wanted file and fills in the index entries. Write does this once for each
 * file.
 */
#include "font/font_writer.h"

#include <stdexcept>

#include "font/stroke_font.h"
#include "platform/platform.h"

namespace font {

namespace {

constexpr std::uint16_t kEndMarker[] = {1023, 0};

void PutWord(std::vector<unsigned char>& bytes, std::size_t offset, std::uint16_t word) {
    bytes[offset] = static_cast<unsigned char>(word & 0xFFu);
    bytes[offset + 1] = static_cast<unsigned char>(word >> 8);
}

bool WriteFile(const std::string& name, const std::vector<unsigned char>& bytes) {
    platform::File file;
    if (!file.Create(name)) return false;
    const bool written = file.WriteAll(bytes.data(), bytes.size());
    // Close comes first so that it runs even after a failed write, and its own failure counts too.
    return file.Close() && written;
}

}  // namespace

std::vector<unsigned char> PackTenBitValues(const std::vector<std::uint16_t>& values) {
    std::vector<unsigned char> bytes;
    std::uint32_t pending = 0;  // bits not yet stored, at the low end
    int pendingBits = 0;
    for (std::uint16_t value : values) {
        if (value > 1023) throw std::invalid_argument("10-bit value above 1023");
        // At most 14 bits are left over from earlier values, so 24 bits are the most pending ever
        // holds. For 1023 then 0, the 20 bits give the word 0xFFC0, stored as C0 FF, and 4 zero
        // bits remain for the padded last word.
        pending = pending << 10 | value;
        pendingBits += 10;
        while (pendingBits >= 16) {
            pendingBits -= 16;
            const auto word = static_cast<std::uint16_t>(pending >> pendingBits);
            bytes.push_back(static_cast<unsigned char>(word & 0xFFu));
            bytes.push_back(static_cast<unsigned char>(word >> 8));
            pending &= (1u << pendingBits) - 1u;
        }
    }
    if (pendingBits > 0) {
        const auto word = static_cast<std::uint16_t>(pending << (16 - pendingBits));
        bytes.push_back(static_cast<unsigned char>(word & 0xFFu));
        bytes.push_back(static_cast<unsigned char>(word >> 8));
    }
    return bytes;
}

std::vector<unsigned char> EncodeGlyph(const GlyphOutline& glyph) {
    std::vector<std::uint16_t> values;
    for (const Contour& contour : glyph) {
        // An empty contour would put two end markers in a row, which is how the end of the whole
        // glyph is written.
        if (contour.empty()) throw std::invalid_argument("empty contour");
        for (const GridPoint& p : contour) {
            if (p.x < 0 || p.x >= kEndMarkerX || p.y < 0 || p.y > 1023) {
                throw std::invalid_argument("point off the design grid");
            }
            values.push_back(static_cast<std::uint16_t>(p.x));
            values.push_back(static_cast<std::uint16_t>(p.y));
        }
        values.insert(values.end(), std::begin(kEndMarker), std::end(kEndMarker));
    }
    values.insert(values.end(), std::begin(kEndMarker), std::end(kEndMarker));
    return PackTenBitValues(values);
}

StrokeFontWriter::Slot& StrokeFontWriter::SlotFor(GlyphCode code) {
    if (!PlaceOfGlyph(code)) throw std::invalid_argument("code outside the glyph indexes");
    Slot& slot = slots_[code];
    // Clears any raw entry or data set earlier, so the last setter called for a code decides
    // alone.
    slot = Slot();
    return slot;
}

void StrokeFontWriter::SetGlyph(GlyphCode code, const GlyphOutline& glyph) {
    // Encoded before the slot is touched: if a point is refused, the glyph set earlier survives.
    std::vector<unsigned char> data = EncodeGlyph(glyph);
    SlotFor(code).data = std::move(data);
}

void StrokeFontWriter::SetGlyphData(GlyphCode code, std::vector<unsigned char> data) {
    SlotFor(code).data = std::move(data);
}

void StrokeFontWriter::SetIndexEntry(GlyphCode code, std::uint32_t entry) {
    Slot& slot = SlotFor(code);
    slot.rawEntry = true;
    slot.entry = entry;
}

std::vector<unsigned char> StrokeFontWriter::FileImage(bool secondFile) const {
    // The 0xFF fill marks every index entry as absent until a slot overwrites it.
    std::vector<unsigned char> bytes(kGlyphDataStart, 0xFF);
    PutWord(bytes, 0, 0);  // header word
    for (const auto& [code, slot] : slots_) {
        // Dereferenced without a test because SlotFor admits only codes that have a place.
        const GlyphPlace place = *PlaceOfGlyph(code);
        if (place.secondFile != secondFile) continue;
        std::uint32_t entry = slot.entry;
        if (!slot.rawEntry) {
            // Taken before the data is appended, so it is the glyph's start relative to the data
            // area: 0 for the first, 12 for the next if the first took 12 bytes.
            entry = static_cast<std::uint32_t>(bytes.size() - kGlyphDataStart);
            bytes.insert(bytes.end(), slot.data.begin(), slot.data.end());
        }
        PutWord(bytes, place.entryOffset, static_cast<std::uint16_t>(entry & 0xFFFFu));
        PutWord(bytes, place.entryOffset + 2u, static_cast<std::uint16_t>(entry >> 16));
    }
    return bytes;
}

bool StrokeFontWriter::Write(const std::string& baseName) const {
    const bool first = WriteFile(baseName + ".qs1", FileImage(false));
    // Kept apart from the return expression so that the second file is attempted even when the
    // first fails.
    const bool second = WriteFile(baseName + ".qs2", FileImage(true));
    return first && second;
}

}  // namespace font
