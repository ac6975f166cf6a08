// Text words from the command line in the texts' own encoding, Shift-JIS.
#pragma once

#include <string>
#include <string_view>

namespace font {

// A word typed where the locale's character set is UTF-8 arrives in UTF-8:
// when fromUtf8 is set and the word is valid UTF-8 holding a non-ASCII byte,
// it is converted to Shift-JIS by code page 932 (font/jis_unicode.h: ① is
// 0x8740, 髙 the NEC-selected 0xEEE0; a character code page 932 cannot hold
// becomes the geta mark). Anything else is taken as Shift-JIS bytes unchanged.
std::string TextWordAsShiftJis(std::string_view word, bool fromUtf8);

}  // namespace font
