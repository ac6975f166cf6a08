/*
 * Sorts one option word of a drawing program's command line into DrawingOptions and builds the
 * matching help text. The shared text options are tried first, then the names known here; a word
 * that fits neither is left to the caller.
 */
#include "drawing/options.h"

namespace drawing {

using layout::Native;

bool ReadDrawingOption(layout::OptionWords& words, DrawingOptions& o) {
    if (layout::ReadTextOption(words, o.text)) return true;
    const std::string& name = words.name();
    if (name == "--help" || name == "-h") {
        o.help = words.flag();
    } else if (name == "--sjis") {
        o.sjis = words.flag();
    } else if (name == "-o" || name == "--output") {
        o.output = Native(words.value());
    } else if (name == "--file") {
        o.file = Native(words.value());
    } else if (name == "--exchange") {
        o.exchange = Native(words.value());
    } else if (name == "--fallback") {
        o.fallback = Native(words.value());
    } else {
        // The word was only compared by name, with no flag or value taken, so the caller can still
        // read it as its own.
        return false;
    }
    return true;
}

std::string OptionsHelp(const std::string& ownHelp) {
    // The leading std::string turns the chain into string concatenation, since two bare literals
    // cannot be added.
    return std::string("  -o, --output FILE     write FILE (replaced only when complete) instead of standard output\n") +
           layout::kTextOptionsHelp +
           "  --fallback FONT       the font of the characters that --font has no glyph for\n"
           "  --file FILE           one text line per line of FILE\n" +
           layout::kLinePitchHelp + layout::kAlignHelp + ownHelp +
           "  --sjis                text arguments and --file lines are Shift-JIS (default: UTF-8; a --file\n"
           "                        that is no UTF-8 is read as Shift-JIS, a byte-order mark is skipped)\n"
           "  --exchange FILE       draw every \"ch\" and \"cv\" record of an exchange file as mojicad -C does\n"
           "  --help                this text\n";
}

}  // namespace drawing
