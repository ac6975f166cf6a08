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
    platform::File file;
    std::string found;
    return platform::OpenReadIgnoringCase(base + ".qs1", file, found);
}

}  // namespace

std::string LocateFontBase(const std::string& baseName, const std::string& programDirectory) {
    if (baseName.empty() || platform::HasDirectoryPart(baseName) || programDirectory.empty()) return baseName;
    // A file that is there and fails to open is the one meant: its error
    // is reported, not another one looked for.
    if (FirstFontFileOpens(baseName) || !platform::LastFailureIsMissing()) return baseName;
    const std::string beside = programDirectory + baseName;
    if (FirstFontFileOpens(beside)) return beside;
    return baseName;
}

std::string FontNotFoundHint(const std::string& fileName, const std::string& programDirectory,
                             bool besideProgramTried) {
    if (platform::HasDirectoryPart(fileName)) return "font file " + fileName + " not found";
    std::string hint = "font file " + fileName + " not found in the current directory (" +
                       platform::CurrentDirectory() + ")";
    if (besideProgramTried && !programDirectory.empty()) {
        hint += " nor in the program's directory (" + programDirectory +
                "); a name without a directory is looked up in the current directory, then in the "
                "program's directory";
    }
    return hint;
}

}  // namespace util
