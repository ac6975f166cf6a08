// mojifont [options] FONTFILE BASENAME: builds a stroke font pair from a
// TrueType or OpenType font. See UsageText for the options.
#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <exception>
#include <new>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "tools/mojifont/builder.h"
#include "tools/mojifont/options.h"
#include "util/program.h"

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

// One message line on standard error, in the encoding of names (the paths
// in it are so): a Windows console shows it in Unicode.
void Say(const std::string& message) { platform::WriteStandardError("mojifont: " + message); }

// A character named for a message: its UTF-8 spelling in the names' encoding.
std::string Shown(const mojifont::CharacterName& c) {
    return platform::Utf8ToTextEncoding(mojifont::DescribeCharacter(c));
}

}  // namespace

int Run(int argc, char** argv) {
    using namespace mojifont;
    Command command;
    try {
        // Names and numbers alone: every argument as the platform layer takes
        // names (on Windows they arrive in UTF-8).
        std::vector<std::string> args = platform::Arguments(argc, argv);
        for (std::string& arg : args) arg = platform::Utf8ToTextEncoding(arg);
        command = ParseCommandLine(args);
    } catch (const UsageError& e) {
        Say(std::string(e.what()) + " (mojifont --help tells more)");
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
            Say(e.what());
        }
        return 1;
    }
    if (!command.quiet && platform::StandardErrorIsTerminal()) command.build.progress = ShowProgress;
    InstallInterruptCleanup();
    try {
        const BuildReport r = BuildFont(command.build);
        ClearProgress();
        if (!command.quiet) {
            // A Latin font lacks thousands: the first ones tell enough.
            const std::size_t listed = command.listMissing ? r.missing.size() : std::min(r.missing.size(), kMissingListed);
            for (std::size_t i = 0; i < listed; ++i) Say("not in the font: " + Shown(r.missing[i]));
            if (listed < r.missing.size()) {
                Say(std::to_string(r.missing.size() - listed) +
                    " more characters not in the font (--list-missing lists them all)");
            }
        }
        for (const SkippedGlyph& s : r.skipped) {
            Say("warning: " + Shown(s.character) + " left out: " + s.reason);
        }
        if (command.quiet) return 0;
        std::string counts = std::to_string(r.written) + " characters written";
        if (r.narrow > 0) counts += " (" + std::to_string(r.narrow) + " full-width forms from narrow glyphs)";
        counts += ", " + std::to_string(r.lacking) + " not in the font";
        if (!r.skipped.empty()) counts += ", " + std::to_string(r.skipped.size()) + " left out (glyphs unreadable)";
        Say(r.faceName + ": " + counts);
        Say(r.firstFile + ": " + std::to_string(r.firstSize) + " bytes");
        Say(r.secondFile + ": " + std::to_string(r.secondSize) + " bytes");
        return 0;
    } catch (const Failure& e) {
        ClearProgress();
        Say(e.what());
    } catch (const std::exception& e) {
        ClearProgress();
        Say(e.what());
    }
    return 1;
}

int main(int argc, char** argv) {
    // Whatever else ends the run (no memory) is one line, not an abort.
    return util::EndInOneLine("mojifont", 1, [&] { return Run(argc, argv); });
}
