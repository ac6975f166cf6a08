#include "font/jis_unicode.h"

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

#include "font/codes.h"

namespace font {

namespace {

constexpr int kCells = 94;
constexpr std::size_t kTableSize = kCells * kCells;

// Indexed by (row - 1) * 94 + (cell - 1); 0 = unassigned.
constexpr std::uint16_t kJisToUnicode[kTableSize] = {
#include "font/jis0208_table.inc"
};

// Code page 932's rows 13, 89, 90, 91 and 92, indexed by slot * 94 +
// (cell - 1); 0 = unassigned.
constexpr int kExtensionRows[] = {13, 89, 90, 91, 92};
constexpr std::size_t kExtensionSlots = sizeof kExtensionRows / sizeof kExtensionRows[0];
constexpr std::uint16_t kExtensionToUnicode[kExtensionSlots * kCells] = {
#include "font/cp932_table.inc"
};

struct Alternate {
    std::uint16_t jis;
    char32_t unicode;
};

// The Windows spellings of the six characters whose JIS spellings the
// table holds.
constexpr Alternate kAlternates[] = {
    {0x2141, 0xFF5E},  // wave dash       (standard U+301C)
    {0x2142, 0x2225},  // double vertical (standard U+2016)
    {0x215D, 0xFF0D},  // minus sign      (standard U+2212)
    {0x2171, 0xFFE0},  // cent sign       (standard U+00A2)
    {0x2172, 0xFFE1},  // pound sign      (standard U+00A3)
    {0x224C, 0xFFE2},  // not sign        (standard U+00AC)
};

constexpr std::uint16_t kGetaPair = 0x81AC;  // JIS 0x222E

// Index into kJisToUnicode, or -1 when either byte is outside 0x21..0x7E.
int IndexOfJis(std::uint16_t jis) {
    const int row = (jis >> 8) - 0x20;
    const int cell = (jis & 0xFF) - 0x20;
    if (row < 1 || row > kCells || cell < 1 || cell > kCells) return -1;
    return (row - 1) * kCells + (cell - 1);
}

struct Entry {
    char32_t unicode;
    std::uint16_t jis;
};

// Every assigned code under its standard spelling plus the six alternates,
// indexed by code point (all of them lie below U+10000); 0 = none. One pass
// over the table, no sorting: it is built at the first UTF-8 text.
std::vector<std::uint16_t> BuildInverse() {
    std::vector<std::uint16_t> inverse(0x10000, 0);
    for (std::size_t i = 0; i < kTableSize; ++i) {
        if (kJisToUnicode[i] == 0) continue;
        inverse[kJisToUnicode[i]] = static_cast<std::uint16_t>(((i / kCells + 0x21) << 8) | (i % kCells + 0x21));
    }
    for (const Alternate& a : kAlternates) inverse[a.unicode] = a.jis;
    return inverse;
}

// Index into kExtensionToUnicode, or -1 outside rows 13 and 89 to 92.
int ExtensionIndexOfJis(std::uint16_t jis) {
    const int index = IndexOfJis(jis);
    if (index < 0) return -1;
    const int row = index / kCells + 1;
    for (std::size_t slot = 0; slot < kExtensionSlots; ++slot) {
        if (kExtensionRows[slot] == row) return static_cast<int>(slot) * kCells + index % kCells;
    }
    return -1;
}

// Every character of rows 13 and 89 to 92, sorted by code point; of a code
// point given twice, the code of the lower row comes first.
std::vector<Entry> BuildExtensionInverse() {
    std::vector<Entry> entries;
    for (std::size_t i = 0; i < kExtensionSlots * kCells; ++i) {
        if (kExtensionToUnicode[i] == 0) continue;
        const int row = kExtensionRows[i / kCells];
        const auto jis = static_cast<std::uint16_t>(((row + 0x20) << 8) | (i % kCells + 0x21));
        entries.push_back({kExtensionToUnicode[i], jis});
    }
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry& a, const Entry& b) { return a.unicode < b.unicode; });
    return entries;
}

std::uint16_t Find(const std::vector<Entry>& entries, char32_t cp) {
    const auto it =
        std::lower_bound(entries.begin(), entries.end(), cp, [](const Entry& e, char32_t c) { return e.unicode < c; });
    return (it != entries.end() && it->unicode == cp) ? it->jis : 0;
}

// Decodes one UTF-8 sequence starting at in[pos]. On success stores the
// code point, advances pos and returns true.
bool DecodeUtf8(std::string_view in, std::size_t& pos, char32_t& cp) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(in[i]); };
    const unsigned char b0 = byte(pos);
    if (b0 < 0x80) {
        cp = b0;
        ++pos;
        return true;
    }
    int len;
    char32_t value;
    char32_t min;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        len = 2;
        value = b0 & 0x1F;
        min = 0x80;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        len = 3;
        value = b0 & 0x0F;
        min = 0x800;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        len = 4;
        value = b0 & 0x07;
        min = 0x10000;
    } else {
        return false;  // continuation byte, C0/C1 overlong lead, or F5..FF
    }
    if (in.size() - pos < static_cast<std::size_t>(len)) return false;
    for (int k = 1; k < len; ++k) {
        const unsigned char b = byte(pos + k);
        if ((b & 0xC0) != 0x80) return false;
        value = (value << 6) | (b & 0x3F);
    }
    if (value < min || value > 0x10FFFF) return false;
    if (value >= 0xD800 && value <= 0xDFFF) return false;
    cp = value;
    pos += len;
    return true;
}

}  // namespace

char32_t UnicodeOfJis(std::uint16_t jis) {
    const int index = IndexOfJis(jis);
    return index < 0 ? 0 : kJisToUnicode[index];
}

char32_t AlternateUnicodeOfJis(std::uint16_t jis) {
    for (const Alternate& a : kAlternates) {
        if (a.jis == jis) return a.unicode;
    }
    return 0;
}

std::uint16_t JisOfUnicode(char32_t cp) {
    static const std::vector<std::uint16_t> inverse = BuildInverse();
    return cp < inverse.size() ? inverse[cp] : 0;
}

char32_t UnicodeOfExtensionJis(std::uint16_t jis) {
    const int index = ExtensionIndexOfJis(jis);
    return index < 0 ? 0 : kExtensionToUnicode[index];
}

std::uint16_t CodePage932JisOfUnicode(char32_t cp) {
    if (const std::uint16_t jis = JisOfUnicode(cp); jis != 0) return jis;
    static const std::vector<Entry> inverse = BuildExtensionInverse();
    return Find(inverse, cp);
}

std::uint16_t ShiftJisOfJis(std::uint16_t jis) {
    if (IndexOfJis(jis) < 0) return 0;
    const int rowByte = jis >> 8;
    const int cellByte = jis & 0xFF;
    const int lead = ((rowByte + 1) >> 1) + (rowByte <= 0x5E ? 0x70 : 0xB0);
    int trail;
    if (rowByte & 1) {
        trail = cellByte + (cellByte < 0x60 ? 0x1F : 0x20);
    } else {
        trail = cellByte + 0x7E;
    }
    return static_cast<std::uint16_t>((lead << 8) | trail);
}

bool Utf8ToShiftJis(std::string_view in, std::string& out) {
    std::string result;
    result.reserve(in.size());
    const auto putPair = [&result](std::uint16_t pair) {
        result.push_back(static_cast<char>(pair >> 8));
        result.push_back(static_cast<char>(pair & 0xFF));
    };
    std::size_t pos = 0;
    while (pos < in.size()) {
        char32_t cp;
        if (!DecodeUtf8(in, pos, cp)) return false;
        if (cp < 0x80) {
            result.push_back(static_cast<char>(cp));
        } else if (cp >= 0xFF61 && cp <= 0xFF9F) {
            result.push_back(static_cast<char>(cp - 0xFF61 + 0xA1));
        } else if (cp == 0x00A5) {
            result.push_back('\x5C');
        } else if (cp == 0x203E) {
            result.push_back('\x7E');
        } else if (const std::uint16_t jis = CodePage932JisOfUnicode(cp); jis != 0) {
            putPair(ShiftJisOfJis(jis));
        } else {
            putPair(kGetaPair);
        }
    }
    out = std::move(result);
    return true;
}

char32_t UnicodeOfHalfWidth(std::uint16_t code) {
    const auto jis = static_cast<std::uint16_t>(code + 0x2020);
    const auto* begin = HalfWidthJis.begin();
    const std::size_t i = static_cast<std::size_t>(std::find(begin, HalfWidthJis.end(), jis) - begin);
    // Bytes 0x20 to 0x7F, then 0xA1 to 0xDF; the first match of the space
    // is 0x20's.
    if (i < 95) {
        const auto byte = static_cast<char32_t>(0x20 + i);
        if (byte == 0x5C) return 0x00A5;
        if (byte == 0x7E) return 0x203E;
        return byte;
    }
    if (i > 95 && i < HalfWidthJis.size()) return static_cast<char32_t>(0xFF61 + (i - 96));
    return 0;
}

}  // namespace font
