// mojifont [options] FONTFILE BASENAME: builds a stroke font pair from a
// TrueType or OpenType font. See UsageText for the options.
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "tools/mojifont/builder.h"
#include "tools/mojifont/options.h"

namespace {

// The progress line, rewritten in place on a terminal.
int progressWidth = 0;

void ShowProgress(int rowsDone, int rowsChosen) {
    char line[80];
    progressWidth = std::snprintf(line, sizeof line, "mojifont: %d of %d rows done", rowsDone, rowsChosen);
    std::fprintf(stderr, "\r%s", line);
    std::fflush(stderr);
}

void ClearProgress() {
    if (progressWidth == 0) return;
    std::fprintf(stderr, "\r%*s\r", progressWidth, "");
    std::fflush(stderr);
    progressWidth = 0;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace mojifont;
    Command command;
    try {
        command = ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const UsageError& e) {
        std::fprintf(stderr, "mojifont: %s (mojifont --help tells more)\n", e.what());
        return 2;
    }
    if (command.help) {
        std::fputs(UsageText().c_str(), stdout);
        return 0;
    }
    if (command.listFaces) {
        try {
            for (const FaceEntry& face : FontSource::ListFaces(command.build.fontPath)) {
                std::printf("%ld\t%s\t%s\n", face.index, face.family.c_str(), face.style.c_str());
            }
            return 0;
        } catch (const std::exception& e) {
            std::fprintf(stderr, "mojifont: %s\n", e.what());
        }
        return 1;
    }
    if (!command.quiet && platform::StandardErrorIsTerminal()) command.build.progress = ShowProgress;
    InstallInterruptCleanup();
    try {
        const BuildReport r = BuildFont(command.build);
        ClearProgress();
        if (!command.quiet) {
            for (const CharacterName& c : r.missing) {
                std::fprintf(stderr, "mojifont: not in the font: %s\n", DescribeCharacter(c).c_str());
            }
        }
        for (const SkippedGlyph& s : r.skipped) {
            std::fprintf(stderr, "mojifont: warning: %s left out: %s\n", DescribeCharacter(s.character).c_str(),
                         s.reason.c_str());
        }
        if (command.quiet) return 0;
        std::string counts = std::to_string(r.written) + " characters written";
        if (r.narrow > 0) counts += " (" + std::to_string(r.narrow) + " full-width forms from narrow glyphs)";
        counts += ", " + std::to_string(r.lacking) + " not in the font";
        if (!r.skipped.empty()) counts += ", " + std::to_string(r.skipped.size()) + " left out (glyphs unreadable)";
        std::fprintf(stderr, "mojifont: %s: %s\n", r.faceName.c_str(), counts.c_str());
        std::fprintf(stderr, "mojifont: %s: %ju bytes\n", r.firstFile.c_str(), r.firstSize);
        std::fprintf(stderr, "mojifont: %s: %ju bytes\n", r.secondFile.c_str(), r.secondSize);
        return 0;
    } catch (const Failure& e) {
        ClearProgress();
        std::fprintf(stderr, "mojifont: %s\n", e.what());
    } catch (const std::exception& e) {
        ClearProgress();
        std::fprintf(stderr, "mojifont: %s\n", e.what());
    }
    return 1;
}
