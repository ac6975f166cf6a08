// The converter's settings for one run, from its command line and font list.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace mojicad {

struct ConverterSettings {
    std::int16_t fontNumber = 0;  // usable line of the font list, from 0
    double width = 10;            // full-width cell width
    double height = 0;            // cell height; 0: the width
    double step = 0;              // advance after a full-width character; 0: the width
    double pitch = 0;             // slant, radians
    bool vertical = false;
    bool copyMode = false;        // convert the exchange file's text records
    bool echoRecords = false;     // and write the other records back
    std::string drawText;         // the command-line text, Shift-JIS
    std::string fontBaseName;     // from the font list
    bool drawTextCut = false;     // the text words made more than 255 bytes
    bool drawTextLooksUtf8 = false;  // a word taken as Shift-JIS is valid UTF-8 with non-ASCII bytes
    int copyWorkers = 1;          // threads that draw copy mode's texts (1: the converter's own)
    bool help = false;            // a word "--help", "/?" or "-?": the usage, and no exchange
};

// At most this many workers draw copy mode's texts.
constexpr int kMaxCopyWorkers = 8;
// Unless told otherwise, at most this many: the converter's own thread
// writes what they draw, and more than four draw no faster than four (on
// 2 cores, 2 draw fastest).
constexpr unsigned kDefaultCopyWorkers = 4;

// The copy-mode workers for a run: the number setting holds (the variable
// MOJICAD_THREADS; null where unset), from 1 to kMaxCopyWorkers, or where it
// holds none, one per core up to kDefaultCopyWorkers (cores as
// platform::UsableProcessors gives them; 0: unknown, taken as one).
int CopyModeWorkers(const char* setting, unsigned cores);

// NumberValue of the option text after its letter, or fallback when it lies
// outside lowest..highest.
double OptionValue(std::string_view optionText, double lowest, double highest, double fallback);

// Applies one option (the word without its "-" or "/").
void ApplyOption(ConverterSettings& settings, std::string_view optionText);

// Initial values, every word in order, then a zero height or step becomes
// the width. Text words are taken from UTF-8 when textFromUtf8 is set.
// copyWorkers comes from the environment and the machine (CopyModeWorkers).
void ReadCommandLine(ConverterSettings& settings, const std::vector<std::string>& words,
                     bool textFromUtf8);

// Sets fontBaseName from usable line fontNumber of the font list, the first
// of paths that exists: the path read, empty when none exists. A usable
// line's name ends at its first blank, or is written in double quotes and
// may then hold blanks.
std::string ReadFontList(ConverterSettings& settings, const std::vector<std::string>& paths);

}  // namespace mojicad
