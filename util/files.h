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

// True for a font name that ends in ".lff" (in any case): a line font's file,
// named with its extension, where a stroke font is named by its base name.
bool IsLineFontName(const std::string& name);

// The file of a line font, looked up as LocateFontBase looks up a stroke
// font's (the name as it stands, then for a name without a directory beside
// the program and in the installed fonts' folder), then in the system's
// line fonts (platform::SystemLineFontFolder). The name itself where it is
// in none of them, or where a file there fails to open for another reason
// than its absence (that error is the one to report).
std::string LocateLineFont(const std::string& name, const std::string& programDirectory);

// The hint for a line font that is in none of those places.
std::string LineFontNotFoundHint(const std::string& name, const std::string& programDirectory);

// The hint on standard error for a font file that did not open: the full
// names tried. fileName is the name as opened; besideProgramTried tells
// that a name without a directory was looked up beside the program (and in
// the installed fonts' folder) too.
std::string FontNotFoundHint(const std::string& fileName, const std::string& programDirectory,
                             bool besideProgramTried);

}  // namespace util
