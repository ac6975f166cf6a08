// mojiplot's run: options, the text laid out by layout/ glyph by glyph, each
// glyph's paths ordered and written as G-code, HPGL or SVG for a machine.
#pragma once

#include <string>
#include <vector>

#include "util/text_file.h"

namespace mojiplot {

// args: the command line without the program name. out: standard output.
// Returns the exit status; a usage error is one line on standard error.
int PlotMain(const std::vector<std::string>& args, const std::string& programDirectory, util::OutputBuffer& out);

}  // namespace mojiplot
