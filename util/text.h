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

}  // namespace util
