// Character codes: Shift-JIS text split into characters, and each character's
// GlyphCode (row × 256 + cell of its JIS X 0208 character), by which the
// stroke font finds its glyph.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace font {

// Row × 256 + cell of a JIS X 0208 character, row and cell each 1 to 94
// (the JIS code minus 0x2020).
using GlyphCode = std::uint16_t;

// The JIS code of the full-width counterpart of each one-byte character:
// bytes 0x20 to 0x7F at indexes 0 to 95, bytes 0xA1 to 0xDF at 96 to 158.
// 0xA0 shares the entry of 0x7F (index 95), the ideographic space.
extern const std::array<std::uint16_t, 159> HalfWidthJis;

// True for 0x81 to 0x9F and 0xE0 to 0xFC, the first bytes of two-byte
// Shift-JIS characters.
bool IsLeadByte(unsigned char b);

// Shift-JIS pair (lead × 256 + trail) to its JIS X 0208 code. Pairs that are
// no JIS X 0208 character go through the same arithmetic as they stand.
std::uint16_t SjisToJis(std::uint16_t pair);

// The JIS code minus 0x2020, in 16-bit arithmetic.
GlyphCode JisToGlyphCode(std::uint16_t jis);

GlyphCode GlyphCodeOfPair(unsigned char lead, unsigned char trail);

// The code of a one-byte character's full-width counterpart. Bytes the table
// does not cover (0x00 to 0x1F, 0x80, 0xFD to 0xFF, and lead bytes asked
// about on their own) give 0x0101, the ideographic space.
GlyphCode GlyphCodeOfByte(unsigned char b);

// One character of a text: its code, and whether it took two bytes.
struct Character {
    GlyphCode code;
    bool fullWidth;
};

// The character at text[pos] (pos < text.size()); pos moves past it. A lead
// byte takes the byte after it, whatever that byte is. A lead byte as the
// last byte is a full-width character of code 0x0000, which no glyph index
// covers, so it draws nothing.
Character NextCharacter(std::string_view text, std::size_t& pos);

}  // namespace font
