// File checks, the program's own directory and the places where the
// programs look for their fonts and configuration files.
#pragma once

#include <string>
#include <vector>

namespace util {

// True if name is not empty and opens for reading (a directory does not).
bool FileExists(const std::string& name);

// The directory part of the program's own path, ending in its separator;
// empty when there is none. Configuration files are looked up there.
std::string ProgramDirectory(const std::string& programPath);

// The folders of an installed layout, computed from the program's
// directory (each ends in its separator; empty where the program's
// directory is unknown or platform::LooksInInstalledFolders() is false):
// - the fonts' folder: share/moji/ in the folder above the program's
//   ("<prefix>/share/moji/" for a program in "<prefix>/bin/");
// - the system's configuration folder: "/etc/moji/" for a program in
//   "/usr/bin/", otherwise etc/moji/ in the folder above the program's.
std::string InstalledFontFolder(const std::string& programDirectory);
std::string SystemConfigurationFolder(const std::string& programDirectory);

// The folders where a configuration file is looked up, in order: the
// program's directory (empty when unknown: the current directory), then,
// where the platform has installed layouts, the user's folder "moji/" in
// platform::UserConfigurationHome() and the system's configuration folder.
std::vector<std::string> ConfigurationFolders(const std::string& programDirectory);

// The names under which the configuration file name is looked up, in
// order: name in each folder; a name with a directory part, and an empty
// one, in the first folder alone.
std::vector<std::string> ConfigurationPaths(const std::string& name, const std::vector<std::string>& folders);

// Names for a hint: "a", "a or b", "a, b or c".
std::string ListOfPlaces(const std::vector<std::string>& names);

// The base name under which a font's files are opened: baseName itself,
// unless it holds no directory part and its ".qs1" file is not found in the
// current directory: then the first of the program's directory and the
// installed fonts' folder where it is found, followed by the name. So a
// configuration file can name a font that lies beside the program, or in
// the installed layout's fonts' folder, wherever that is.
std::string LocateFontBase(const std::string& baseName, const std::string& programDirectory);

// The hint on standard error for a font file that did not open: the full
// names tried. fileName is the name as opened; besideProgramTried tells
// that a name without a directory was looked up beside the program (and in
// the installed fonts' folder) too.
std::string FontNotFoundHint(const std::string& fileName, const std::string& programDirectory,
                             bool besideProgramTried);

}  // namespace util
