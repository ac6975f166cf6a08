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
    std::string configRead;    // the configuration file found and read; empty: none
    bool dumpTextCut = false;  // the text words made more than 255 bytes
    bool dumpTextLooksUtf8 = false;  // a word taken as Shift-JIS is valid UTF-8 with non-ASCII bytes
};

// The option's number from the part of u after its first "=" (all of u when
// it holds none), or fallback when it lies outside minimum..maximum.
double DumperOptionValue(std::string_view u, double minimum, double maximum, double fallback);

// Applies one option text ("KEYWORD=value", keyword in any case).
void ApplyDumperOption(DumperSettings& settings, std::string_view optionText);

// The names under which the configuration file is looked up, in order:
// "mojixy.cfg", or the name of the last "=name" word, in each of the
// configuration folders (util::ConfigurationFolders, the program's directory
// first); a name with a directory part only in the first folder, put in
// front of it.
std::vector<std::string> DumperConfigPaths(const std::vector<std::string>& words,
                                           const std::vector<std::string>& configFolders);

// Applies the lines of the first configuration file found: its name, empty
// when there is none.
std::string ReadDumperConfig(DumperSettings& settings, const std::vector<std::string>& words,
                             const std::vector<std::string>& configFolders);

// Start values, then the configuration file, then the command-line words.
// Text words are taken from UTF-8 when textFromUtf8 is set.
void ReadDumperSettings(DumperSettings& settings, const std::vector<std::string>& words,
                        const std::vector<std::string>& configFolders, bool textFromUtf8);

// The usage text.
void WriteDumperUsage(util::OutputBuffer& out);

// Writes the outline points of settings.dumpText, which ends up empty.
void DumpText(DumperSettings& settings, font::GlyphSource& font, util::OutputBuffer& out);

// The whole run; returns the exit status.
int DumperMain(const std::vector<std::string>& words, const std::string& programDirectory,
               bool textFromUtf8, util::OutputBuffer& out);

}  // namespace mojixy
