// mojidxf's run: options, the text laid out by layout/, the DXF file written.
#pragma once

#include <string>
#include <vector>

#include "util/text_file.h"

namespace mojidxf {

// args: the command line without the program name. out: standard output.
// Returns the exit status; a usage error is one line on standard error.
int DxfMain(const std::vector<std::string>& args, const std::string& programDirectory, util::OutputBuffer& out);

}  // namespace mojidxf
