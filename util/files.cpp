#include "util/files.h"

#include "platform/platform.h"

namespace util {

bool FileExists(const std::string& name) { return platform::CanOpenForReading(name); }

std::string ProgramDirectory(const std::string& programPath) {
    return platform::DirectoryOfPath(programPath);
}

}  // namespace util
