/*
 * Works out where fonts and configuration files may lie and finds a font among those places. The
 * folders of an installed layout are computed from the program's directory as plain text, and an
 * empty string stands for "no such folder" throughout. The two Locate functions try the name as
 * given first, then folder by folder, and go on only while the failure is that the file is
 * missing. When nothing is found they return the name unchanged, and the hint functions then put
 * the places into words, so a change to the search order has to be made in both.
 */
#include "util/files.h"

#include "platform/platform.h"

namespace util {

bool FileExists(const std::string& name) { return platform::CanOpenForReading(name); }

std::string ProgramDirectory(const std::string& programPath) {
    return platform::DirectoryOfPath(programPath);
}

namespace {

// True when the ".qs1" file of base opens, found ignoring case: one opening,
// the search's own.
bool FirstFontFileOpens(const std::string& base) {
    // Neither the file nor the name found is handed out; only the success counts. Where
    // LocateFontBase asks platform::LastFailureIsMissing(), it does so before the next opening, as
    // the answer concerns the latest failure.
    platform::File file;
    std::string found;
    return platform::OpenReadIgnoringCase(base + ".qs1", file, found);
}

// The folder above the program's, ending in its separator: "<prefix>/" for
// "<prefix>/bin/". Only where the program's directory is known.
std::string FolderAbove(const std::string& programDirectory) {
    // Without its final separator the program's own folder becomes the last part, which
    // DirectoryOfPath cuts off: "/usr/local/bin/" gives "/usr/local/bin", then "/usr/local/". The
    // directory must not be empty, which HasInstalledFolders has checked for both callers.
    const std::string inner = programDirectory.substr(0, programDirectory.size() - 1);
    const std::string above = platform::DirectoryOfPath(inner);
    const std::string last = inner.substr(above.size());
    // Cutting off such a last part would not lead upwards: "../" would become the current
    // directory instead of "../../". The step up is appended instead.
    if (last.empty() || last == "." || last == "..") return programDirectory + "../";
    return above;
}

bool HasInstalledFolders(const std::string& programDirectory) {
    return !programDirectory.empty() && platform::LooksInInstalledFolders();
}

}  // namespace

std::string InstalledFontFolder(const std::string& programDirectory) {
    if (!HasInstalledFolders(programDirectory)) return std::string();
    return FolderAbove(programDirectory) + "share/moji/";
}

std::string SystemConfigurationFolder(const std::string& programDirectory) {
    if (!HasInstalledFolders(programDirectory)) return std::string();
    // The package's programs: /usr/etc is no place for configuration.
    if (programDirectory == "/usr/bin/") return "/etc/moji/";
    // The test above is for that exact text, so "/usr/local/bin/" comes here and gives
    // "/usr/local/etc/moji/".
    return FolderAbove(programDirectory) + "etc/moji/";
}

std::vector<std::string> ConfigurationFolders(const std::string& programDirectory) {
    // Kept even when empty: an empty folder joined with a name is the bare name, which means the
    // current directory.
    std::vector<std::string> folders = {programDirectory};
    if (!platform::LooksInInstalledFolders()) return folders;
    const std::string user = platform::UserConfigurationHome();
    if (!user.empty()) folders.push_back(user + "moji/");
    const std::string system = SystemConfigurationFolder(programDirectory);
    if (!system.empty()) folders.push_back(system);
    return folders;
}

std::vector<std::string> ConfigurationPaths(const std::string& name, const std::vector<std::string>& folders) {
    std::vector<std::string> paths;
    for (const std::string& folder : folders) {
        paths.push_back(folder + name);
        // Tested after the first path is added, so such a name still gets one entry. With the
        // folders "/usr/bin/" and "/etc/moji/", "a.cfg" gives two paths and "sub/a.cfg" only
        // "/usr/bin/sub/a.cfg".
        if (name.empty() || platform::HasDirectoryPart(name)) break;
    }
    return paths;
}

std::string ListOfPlaces(const std::vector<std::string>& names) {
    std::string list;
    for (std::size_t i = 0; i < names.size(); ++i) {
        // The last name gets " or ", those between a comma; with two names the second is already
        // the last, hence "a or b".
        if (i > 0) list += i + 1 == names.size() ? " or " : ", ";
        list += names[i];
    }
    return list;
}

std::string LocateFontBase(const std::string& baseName, const std::string& programDirectory) {
    if (baseName.empty() || platform::HasDirectoryPart(baseName) || programDirectory.empty()) return baseName;
    // A file that is there and fails to open is the one meant: its error
    // is reported, not another one looked for.
    if (FirstFontFileOpens(baseName) || !platform::LastFailureIsMissing()) return baseName;
    const std::string beside = programDirectory + baseName;
    if (FirstFontFileOpens(beside)) return beside;
    const std::string installed = InstalledFontFolder(programDirectory);
    if (installed.empty() || !platform::LastFailureIsMissing()) return baseName;
    if (FirstFontFileOpens(installed + baseName)) return installed + baseName;
    return baseName;
}

bool IsLineFontName(const std::string& name) {
    // A shorter name cannot hold the extension, and size() - 4 would wrap.
    if (name.size() < 4) return false;
    std::string extension = name.substr(name.size() - 4);
    // Only A to Z are lowered, so the result does not depend on the locale.
    for (char& c : extension) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return extension == ".lff";
}

std::string LocateLineFont(const std::string& name, const std::string& programDirectory) {
    // Tells three cases apart: the file opens, is missing, or is there but fails to open. Only a
    // missing one lets the search go on.
    const auto probe = [](const std::string& path) {
        return platform::ProbeForReading(platform::FindFileIgnoringCase(path));
    };
    if (name.empty() || platform::HasDirectoryPart(name) || probe(name) != platform::Probe::Missing) {
        return platform::FindFileIgnoringCase(name);
    }
    std::vector<std::string> folders;
    if (!programDirectory.empty()) {
        folders.push_back(programDirectory);
        folders.push_back(InstalledFontFolder(programDirectory));
    }
    folders.push_back(platform::SystemLineFontFolder());
    for (const std::string& folder : folders) {
        // An empty entry means that the platform or layout has no such folder; joined with the
        // name it would probe the current directory a second time.
        if (folder.empty()) continue;
        const platform::Probe found = probe(folder + name);
        if (found == platform::Probe::Opens) return platform::FindFileIgnoringCase(folder + name);
        // The full path is returned so that opening it meets the same error, rather than a
        // misleading "not found" for the bare name.
        if (found == platform::Probe::Fails) return folder + name;
    }
    return name;
}

std::string LineFontNotFoundHint(const std::string& name, const std::string& programDirectory) {
    if (platform::HasDirectoryPart(name)) return "line font " + name + " not found";
    // The places follow the order of LocateLineFont. The current directory is always among them,
    // so places[0] exists and the others follow with "nor in".
    std::vector<std::string> places{"the current directory (" + platform::CurrentDirectory() + ")"};
    if (!programDirectory.empty()) {
        places.push_back("the program's directory (" + programDirectory + ")");
        const std::string installed = InstalledFontFolder(programDirectory);
        if (!installed.empty()) places.push_back("the installed fonts' folder (" + installed + ")");
    }
    const std::string system = platform::SystemLineFontFolder();
    if (!system.empty()) places.push_back(system + " (Debian's librecad-data)");
    std::string hint = "line font " + name + " not found in " + places[0];
    for (std::size_t i = 1; i < places.size(); ++i) hint += " nor in " + places[i];
    return hint;
}

std::string FontNotFoundHint(const std::string& fileName, const std::string& programDirectory,
                             bool besideProgramTried) {
    if (platform::HasDirectoryPart(fileName)) return "font file " + fileName + " not found";
    std::string hint = "font file " + fileName + " not found in the current directory (" +
                       platform::CurrentDirectory() + ")";
    // The further places are named only if they were really tried. Both the list and the
    // explanation after the semicolon leave out the installed folder when there is none.
    if (besideProgramTried && !programDirectory.empty()) {
        const std::string installed = InstalledFontFolder(programDirectory);
        hint += " nor in the program's directory (" + programDirectory + ")";
        if (!installed.empty()) hint += " nor in the installed fonts' folder (" + installed + ")";
        hint += "; a name without a directory is looked up in the current directory, then in the program's directory";
        if (!installed.empty()) hint += ", then in the installed fonts' folder";
    }
    return hint;
}

}  // namespace util
