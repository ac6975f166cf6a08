/*
 * Turns the words of the command line into the settings of one run, then takes the font's base
 * name from the font list. ReadCommandLine resets the settings, passes option words to
 * ApplyOption, which checks their numbers with OptionValue, and joins the other words into the
 * text to draw. ReadFontList compares with fontNumber, so it has to run after ReadCommandLine.
 */
#include "mojicad/settings.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "font/text_word.h"
#include "platform/platform.h"
#include "util/number.h"
#include "util/ordered_map.h"
#include "util/text.h"
#include "util/text_file.h"

namespace mojicad {

using util::kPi;

// Skips the option's letter, so optionText must not be empty. A number out of range gives the
// fallback, not the nearer bound: a width of 2000 becomes 10, not 1000.
double OptionValue(std::string_view optionText, double lowest, double highest, double fallback) {
    double v = util::NumberValue(optionText.substr(1));
    if (v < lowest || v > highest) v = fallback;
    return v;
}

void ApplyOption(ConverterSettings& settings, std::string_view optionText) {
    const std::string u = util::UpperCase(optionText);
    if (u.empty()) return;
    switch (u[0]) {
        case 'F':
            settings.fontNumber = static_cast<std::int16_t>(std::trunc(OptionValue(u, 0, 20, 0)));
            break;
        case 'W':
            settings.width = OptionValue(u, 0.01, 1000, 10);
            break;
        case 'H':
            settings.height = OptionValue(u, 0.01, 1000, 10);
            break;
        case 'P':
            // Given in degrees, kept in radians: 45 becomes about 0.785.
            settings.pitch = OptionValue(u, -60, 60, 0) * kPi / 180;
            break;
        case 'S':
            settings.step = OptionValue(u, 0, 1000, 10);
            break;
        case 'D':
            settings.vertical = std::trunc(OptionValue(u, 0, 1, 0)) == 1;
            break;
        case 'C':
            settings.copyMode = true;
            settings.echoRecords = std::trunc(OptionValue(u, 0, 1, 0)) == 1;
            break;
        default:
            break;
    }
}

void ReadCommandLine(ConverterSettings& settings, const std::vector<std::string>& words,
                     bool textFromUtf8) {
    settings = ConverterSettings();
    for (const std::string& word : words) {
        if (word == "--help" || word == "/?" || word == "-?") {
            settings.help = true;
        } else if (word[0] == '-' || word[0] == '/') {
            ApplyOption(settings, std::string_view(word).substr(1));
        } else if (word[0] != '=') {
            const std::string shiftJis = font::TextWordAsShiftJis(platform::TextOfWord(word), textFromUtf8);
            if (!textFromUtf8 && util::IsUtf8WithNonAscii(shiftJis)) settings.drawTextLooksUtf8 = true;
            // Tested before the word is joined: the 1 stands for the separator a second or later
            // word needs.
            if (settings.drawText.size() + (settings.drawText.empty() ? 0 : 1) + shiftJis.size() > util::kMaxText) {
                settings.drawTextCut = true;
            }
            util::JoinWord(settings.drawText, shiftJis);
        }
    }
    // Done after the last word, so that the order of the options does not matter: a width of 20
    // with no height or step gives 20 for all three.
    if (settings.height == 0) settings.height = settings.width;
    if (settings.step == 0) settings.step = settings.width;
    settings.copyWorkers = CopyModeWorkers(std::getenv("MOJICAD_THREADS"), platform::UsableProcessors());
}

int CopyModeWorkers(const char* setting, unsigned cores) {
    return util::WorkerCount(setting, std::min(cores, kDefaultCopyWorkers), kMaxCopyWorkers);
}

std::string ReadFontList(ConverterSettings& settings, const std::vector<std::string>& paths) {
    util::TextFileReader list;
    const std::string path = list.OpenFirstConfiguration(paths);
    if (path.empty()) return path;
    int counter = 0;
    while (!list.AtEnd()) {
        std::string line = list.ReadLine();
        // Lines that are empty or begin with a blank do not count towards fontNumber.
        if (line.empty() || line[0] == ' ') continue;
        if (counter == settings.fontNumber) {
            // A name in double quotes may hold blanks.
            settings.fontBaseName = std::string(util::NameInText(line, true));
            break;
        }
        ++counter;
    }
    list.Close();
    return path;
}

}  // namespace mojicad
