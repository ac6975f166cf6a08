// Font files made from installed fonts for the mojifont tests: a collection
// of two fonts, a variable font with one axis, damaged copies. They work on
// the table directory of a TrueType font (one face, the "sfnt" layout).
#pragma once

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace sfnt_edit {

inline std::uint32_t Get(const std::string& b, std::size_t at, int bytes) {
    if (at + static_cast<std::size_t>(bytes) > b.size()) throw std::out_of_range("sfnt_edit: read past the end");
    std::uint32_t v = 0;
    for (int i = 0; i < bytes; ++i) v = v << 8 | static_cast<unsigned char>(b[at + i]);
    return v;
}

inline void Put(std::string& b, std::size_t at, int bytes, std::uint32_t v) {
    for (int i = bytes - 1; i >= 0; --i, v >>= 8) b.at(at + i) = static_cast<char>(v & 0xFF);
}

inline void Append(std::string& b, int bytes, std::uint32_t v) {
    b.append(static_cast<std::size_t>(bytes), '\0');
    Put(b, b.size() - bytes, bytes, v);
}

struct Table {
    std::string tag;
    std::uint32_t offset;  // in the file
    std::uint32_t length;
};

// The table directory of the font that starts at base.
inline std::vector<Table> Tables(const std::string& file, std::size_t base = 0) {
    std::vector<Table> tables;
    const std::uint32_t count = Get(file, base + 4, 2);
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::size_t r = base + 12 + 16 * i;
        tables.push_back({file.substr(r, 4), Get(file, r + 8, 4), Get(file, r + 12, 4)});
    }
    return tables;
}

inline Table Find(const std::string& file, const std::string& tag) {
    for (const Table& t : Tables(file)) {
        if (t.tag == tag) return t;
    }
    throw std::runtime_error("sfnt_edit: no '" + tag + "' table");
}

// A collection ("ttcf", version 1) of the fonts, each a whole TrueType file:
// each is copied after the header, 4-byte aligned, its table offsets moved
// along.
inline std::string Collection(const std::vector<std::string>& fonts) {
    std::string out;
    out += "ttcf";
    Append(out, 4, 0x00010000);
    Append(out, 4, static_cast<std::uint32_t>(fonts.size()));
    out.append(4 * fonts.size(), '\0');
    for (std::size_t i = 0; i < fonts.size(); ++i) {
        while (out.size() % 4 != 0) out += '\0';
        const auto base = static_cast<std::uint32_t>(out.size());
        Put(out, 12 + 4 * i, 4, base);
        std::string font = fonts[i];
        const std::uint32_t count = Get(font, 4, 2);
        for (std::uint32_t t = 0; t < count; ++t) Put(font, 12 + 16 * t + 8, 4, Get(font, 12 + 16 * t + 8, 4) + base);
        out += font;
    }
    return out;
}

// The font with tables added (or replaced), laid out anew.
inline std::string WithTables(const std::string& file, std::vector<std::pair<std::string, std::string>> added) {
    std::vector<std::pair<std::string, std::string>> tables;
    for (const Table& t : Tables(file)) {
        bool replaced = false;
        for (const auto& a : added) replaced = replaced || a.first == t.tag;
        if (!replaced) tables.push_back({t.tag, file.substr(t.offset, t.length)});
    }
    for (auto& a : added) tables.push_back(std::move(a));
    std::sort(tables.begin(), tables.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
    const auto count = static_cast<std::uint32_t>(tables.size());
    std::uint32_t power = 1;
    std::uint32_t log2 = 0;
    while (power * 2 <= count) power *= 2, ++log2;
    std::string out;
    Append(out, 4, Get(file, 0, 4));
    Append(out, 2, count);
    Append(out, 2, power * 16);
    Append(out, 2, log2);
    Append(out, 2, count * 16 - power * 16);
    out.append(16 * count, '\0');
    for (std::uint32_t i = 0; i < count; ++i) {
        while (out.size() % 4 != 0) out += '\0';
        const std::string& data = tables[i].second;
        std::string padded = data;
        while (padded.size() % 4 != 0) padded += '\0';
        std::uint32_t sum = 0;
        for (std::size_t k = 0; k < padded.size(); k += 4) sum += Get(padded, k, 4);
        const std::size_t r = 12 + 16 * i;
        out.replace(r, 4, tables[i].first);
        Put(out, r + 4, 4, sum);
        Put(out, r + 8, 4, static_cast<std::uint32_t>(out.size()));
        Put(out, r + 12, 4, static_cast<std::uint32_t>(data.size()));
        out += data;
    }
    return out;
}

// Where the glyph's data lies in the file: offset and length ('loca').
inline std::pair<std::uint32_t, std::uint32_t> GlyphData(const std::string& file, std::uint32_t glyph) {
    const Table head = Find(file, "head");
    const Table loca = Find(file, "loca");
    const Table glyf = Find(file, "glyf");
    const bool longOffsets = Get(file, head.offset + 50, 2) != 0;
    const auto at = [&](std::uint32_t g) {
        return longOffsets ? Get(file, loca.offset + 4 * g, 4) : 2 * Get(file, loca.offset + 2 * g, 2);
    };
    return {glyf.offset + at(glyph), at(glyph + 1) - at(glyph)};
}

// Damages the glyph so that FreeType refuses to load it: its contour count
// made far larger than its data holds. A glyph without data stays as it is.
inline void DamageGlyph(std::string& file, std::uint32_t glyph) {
    const auto data = GlyphData(file, glyph);
    if (data.second >= 10) Put(file, data.first, 2, 0x7FFF);
}

// A 'fvar' table of one axis, tag from minimum over default to maximum, no
// named instances.
inline std::string FvarTable(const std::string& tag, double minimum, double def, double maximum) {
    std::string t;
    Append(t, 2, 1);   // version 1.0
    Append(t, 2, 0);
    Append(t, 2, 16);  // the axes follow the header
    Append(t, 2, 2);
    Append(t, 2, 1);   // one axis
    Append(t, 2, 20);
    Append(t, 2, 0);   // no instances
    Append(t, 2, 8);
    t += tag;
    for (double v : {minimum, def, maximum}) {
        Append(t, 4, static_cast<std::uint32_t>(static_cast<std::int32_t>(v * 65536)));
    }
    Append(t, 2, 0);
    Append(t, 2, 256);
    return t;
}

// A 'gvar' table for a font of glyphCount glyphs and one axis: the glyph
// (a simple one of points outline points) moves right by dx font units at
// the axis's maximum (its advance stays); every other glyph stays as it is.
inline std::string GvarTable(std::uint32_t glyphCount, std::uint32_t glyph, std::uint32_t points, int dx) {
    // The glyph's variation data: one tuple, peak at +1, for all points
    // (the four phantom points after the outline's).
    std::string deltas;
    deltas += '\0';  // private point numbers: all points
    const std::uint32_t all = points + 4;
    for (std::uint32_t done = 0; done < points;) {  // x: dx, as 16-bit words
        const std::uint32_t run = std::min<std::uint32_t>(64, points - done);
        Append(deltas, 1, 0x40 | (run - 1));
        for (std::uint32_t k = 0; k < run; ++k) Append(deltas, 2, static_cast<std::uint16_t>(dx));
        done += run;
    }
    Append(deltas, 1, 0x80 | 3);  // x of the phantom points: 0
    for (std::uint32_t done = 0; done < all;) {  // y: all 0
        const std::uint32_t run = std::min<std::uint32_t>(64, all - done);
        Append(deltas, 1, 0x80 | (run - 1));
        done += run;
    }
    std::string data;
    Append(data, 2, 1);   // one tuple, no shared point numbers
    Append(data, 2, 10);  // its serialized data follows the tuple header
    Append(data, 2, static_cast<std::uint32_t>(deltas.size()));
    Append(data, 2, 0x8000 | 0x2000);  // embedded peak, private point numbers
    Append(data, 2, 0x4000);           // peak: +1.0
    data += deltas;

    std::string t;
    Append(t, 2, 1);  // version 1.0
    Append(t, 2, 0);
    Append(t, 2, 1);  // one axis
    Append(t, 2, 0);  // no shared tuples
    const std::uint32_t headerSize = 20 + 4 * (glyphCount + 1);
    Append(t, 4, headerSize);
    Append(t, 2, glyphCount);
    Append(t, 2, 1);  // 32-bit offsets
    Append(t, 4, headerSize);
    for (std::uint32_t g = 0; g <= glyphCount; ++g) {
        Append(t, 4, g <= glyph ? 0 : static_cast<std::uint32_t>(data.size()));
    }
    t += data;
    return t;
}

}  // namespace sfnt_edit
