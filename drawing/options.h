// The options every drawing program reads alike: the text options, where the
// drawing goes (-o), where the text comes from (TEXT operands, --file,
// --exchange), how it is coded (--sjis), and --help. A program hands each
// option word to ReadDrawingOption first and reads only its own options
// itself.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "layout/text_options.h"

namespace drawing {

struct DrawingOptions {
    layout::TextOptions text;           // --font to --line-pitch, --align, --valign
    std::optional<std::string> output;  // -o, --output: else standard output
    std::optional<std::string> file;    // --file: one text line per line
    bool sjis = false;                  // --sjis
    bool help = false;                  // --help, -h
    std::optional<std::string> exchange;  // --exchange
    std::optional<std::string> fallback;  // --fallback: the font of what --font lacks
    std::vector<std::string> texts;       // the TEXT operands, once the words are through
};

// Reads the option at which words stands into options when it is one of
// these (taking its value); false, with nothing read, for any other option.
// A usage error for a value the option refuses. The operands are the
// program's to take (words.operands()) once the words are through.
bool ReadDrawingOption(layout::OptionWords& words, DrawingOptions& options);

// The lines of the usage text that tell these options, with the program's
// own option lines (ownHelp) after the text options and before --sjis.
std::string OptionsHelp(const std::string& ownHelp);

}  // namespace drawing
