/*
 * Hands a word back byte for byte unless the flag is set, a byte is 0x80 or above and the
 * conversion succeeds.
 */
#include "font/text_word.h"

#include "font/jis_unicode.h"

namespace font {

std::string TextWordAsShiftJis(std::string_view word, bool fromUtf8) {
    if (!fromUtf8) return std::string(word);
    bool ascii = true;
    for (char c : word) {
        if (static_cast<unsigned char>(c) >= 0x80) ascii = false;
    }
    std::string converted;
    if (ascii || !Utf8ToShiftJis(word, converted)) return std::string(word);
    return converted;
}

}  // namespace font
