// File checks and the program's own directory.
#pragma once

#include <string>

namespace util {

// True if name is not empty and opens for reading (a directory does not).
bool FileExists(const std::string& name);

// The directory part of the program's own path, ending in its separator;
// empty when there is none. Configuration files are looked up there.
std::string ProgramDirectory(const std::string& programPath);

// The base name under which a font's files are opened: baseName itself,
// unless it holds no directory part, its ".qs1" file is not found in the
// current directory and is found in the program's directory: then that
// directory followed by the name. So a configuration file can name a font
// that lies beside the program wherever that is.
std::string LocateFontBase(const std::string& baseName, const std::string& programDirectory);

// The hint on standard error for a font file that did not open: the full
// names tried. fileName is the name as opened; besideProgramTried tells
// that a name without a directory was looked up beside the program too.
std::string FontNotFoundHint(const std::string& fileName, const std::string& programDirectory,
                             bool besideProgramTried);

}  // namespace util
