// File checks and the program's own directory.
#pragma once

#include <string>

namespace util {

// True if name is not empty and opens for reading (a directory does not).
bool FileExists(const std::string& name);

// The directory part of the program's own path, ending in its separator;
// empty when there is none. Configuration files are looked up there.
std::string ProgramDirectory(const std::string& programPath);

}  // namespace util
