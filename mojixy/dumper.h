// The coordinate dumper: its settings, their sources, and the dump itself.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "font/stroke_font.h"
#include "util/text_file.h"

namespace mojixy {

// The dumper's settings for one run, with their start values.
struct DumperSettings {
    std::string fontBaseName;  // base name of the font files
    std::string dumpText;      // the text to dump, Shift-JIS
    double width = 10;         // full-width cell width, millimetres
    double height = 10;        // cell height, millimetres
    double pitch = 0;          // slant, radians
    double step = 0;           // advance after a full-width character; 0: the width
    bool configRead = false;   // a configuration file was found and read
    bool dumpTextCut = false;  // the text words made more than 255 bytes
};

// The option's number from the part of u after its first "=" (all of u when
// it holds none), or fallback when it lies outside minimum..maximum.
double DumperOptionValue(std::string_view u, double minimum, double maximum, double fallback);

// Applies one option text ("KEYWORD=value", keyword in any case).
void ApplyDumperOption(DumperSettings& settings, std::string_view optionText);

// The configuration file: "mojixy.cfg" in the program's directory, or the
// name of the last "=name" word there.
std::string DumperConfigPath(const std::vector<std::string>& words, const std::string& programDirectory);

// Applies the lines of the configuration file; false when there is none.
bool ReadDumperConfig(DumperSettings& settings, const std::vector<std::string>& words,
                      const std::string& programDirectory);

// Start values, then the configuration file, then the command-line words.
// Text words are taken from UTF-8 when textFromUtf8 is set.
void ReadDumperSettings(DumperSettings& settings, const std::vector<std::string>& words,
                        const std::string& programDirectory, bool textFromUtf8);

// The usage text.
void WriteDumperUsage(util::OutputBuffer& out);

// Writes the outline points of settings.dumpText, which ends up empty.
void DumpText(DumperSettings& settings, font::StrokeFont& font, util::OutputBuffer& out);

// The whole run; returns the exit status.
int DumperMain(const std::vector<std::string>& words, const std::string& programDirectory,
               bool textFromUtf8, util::OutputBuffer& out);

}  // namespace mojixy
