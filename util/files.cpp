#include "util/files.h"

#include "platform/platform.h"

namespace util {

bool FileExists(const std::string& name) { return platform::CanOpenForReading(name); }

std::string ProgramDirectory(const std::string& programPath) {
    return platform::DirectoryOfPath(programPath);
}

std::string LocateFontBase(const std::string& baseName, const std::string& programDirectory) {
    if (baseName.empty() || platform::HasDirectoryPart(baseName) || programDirectory.empty()) return baseName;
    if (FileExists(platform::FindFileIgnoringCase(baseName + ".qs1"))) return baseName;
    const std::string beside = programDirectory + baseName;
    if (FileExists(platform::FindFileIgnoringCase(beside + ".qs1"))) return beside;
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
