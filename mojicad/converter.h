// The converter's whole run as the host's external transformation.
#pragma once

#include <string>
#include <vector>

#include "util/text_file.h"

namespace mojicad {

// The banner, written to standard output without line end.
constexpr const char* kBanner = "MOJICAD ver 0.03 (95/10/04)";

// Runs in the current directory, which holds the host's exchange file.
// Returns the exit status.
int ConverterMain(const std::vector<std::string>& words, const std::string& programDirectory,
                  bool textFromUtf8, util::OutputBuffer& out);

}  // namespace mojicad
