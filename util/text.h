// Texts: byte strings of at most 255 bytes, Shift-JIS where they hold Japanese.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace util {

constexpr std::size_t kMaxText = 255;

// Appends more to text, keeping at most the first 255 bytes.
inline void AppendText(std::string& text, std::string_view more) {
    if (text.size() >= kMaxText) return;
    text.append(more.substr(0, kMaxText - text.size()));
}

// Joins a text word: the word alone when text is empty, else one blank and
// the word; kept to 255 bytes.
inline void JoinWord(std::string& text, std::string_view word) {
    if (!text.empty()) AppendText(text, " ");
    AppendText(text, word);
}

// A file name as a configuration line or an option writes it. A name that
// begins with a double quote is what stands between it and the next double
// quote (the rest of the text when no second one follows), so that it may
// hold blanks; otherwise it is the text up to its first blank where
// endsAtBlank is set, else the whole text.
inline std::string_view NameInText(std::string_view text, bool endsAtBlank) {
    if (!text.empty() && text[0] == '"') {
        const std::string_view rest = text.substr(1);
        return rest.substr(0, rest.find('"'));
    }
    return endsAtBlank ? text.substr(0, text.find(' ')) : text;
}

// Removes a UTF-8 byte-order mark from the start of bytes; true when there
// was one.
inline bool DropByteOrderMark(std::string& bytes) {
    if (bytes.compare(0, 3, "\xEF\xBB\xBF") != 0) return false;
    bytes.erase(0, 3);
    return true;
}

// Appends the UTF-8 form of the code point cp (at most U+10FFFF).
inline void AppendUtf8(char32_t cp, std::string& out) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | cp >> 6);
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | cp >> 12);
        out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | cp >> 18);
        out += static_cast<char>(0x80 | (cp >> 12 & 0x3F));
        out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// True when text is valid UTF-8 (shortest forms only, no surrogates, at most
// U+10FFFF) and holds at least one non-ASCII byte: what an editor of today
// saves, as opposed to Shift-JIS bytes, which are seldom valid UTF-8.
inline bool IsUtf8WithNonAscii(std::string_view text) {
    bool nonAscii = false;
    std::size_t i = 0;
    while (i < text.size()) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            ++i;
            continue;
        }
        nonAscii = true;
        std::size_t length;
        unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
        if (c >= 0xC2 && c <= 0xDF) {
            length = 2;
        } else if (c >= 0xE0 && c <= 0xEF) {
            length = 3;
            if (c == 0xE0) low = 0xA0;
            if (c == 0xED) high = 0x9F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            length = 4;
            if (c == 0xF0) low = 0x90;
            if (c == 0xF4) high = 0x8F;
        } else {
            return false;
        }
        if (i + length > text.size()) return false;
        for (std::size_t k = 1; k < length; ++k) {
            const unsigned char b = static_cast<unsigned char>(text[i + k]);
            if (b < (k == 1 ? low : 0x80) || b > (k == 1 ? high : 0xBF)) return false;
        }
        i += length;
    }
    return nonAscii;
}

}  // namespace util
