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

}  // namespace util
