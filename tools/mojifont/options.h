// The command line of mojifont.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include "tools/mojifont/builder.h"

namespace mojifont {

// A command line that cannot be used; what() says why, in one line.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct Command {
    bool help = false;
    bool listFaces = false;  // list the faces of build.fontPath, build nothing
    bool quiet = false;      // no report, no progress; warnings and errors still
    bool listMissing = false;  // every character the font lacks, not the first kMissingListed
    BuildOptions build;
};

// The characters the font lacks that the report lists without --list-missing.
constexpr std::size_t kMissingListed = 20;

// The arguments after the program name. Throws UsageError.
Command ParseCommandLine(const std::vector<std::string>& args);

// The text that --help writes.
std::string UsageText();

}  // namespace mojifont
