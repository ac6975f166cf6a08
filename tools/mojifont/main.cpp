// mojifont [options] FONTFILE BASENAME: builds a stroke font pair from a
// TrueType or OpenType font. See UsageText for the options.
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "tools/mojifont/builder.h"
#include "tools/mojifont/options.h"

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
    InstallInterruptCleanup();
    try {
        const BuildReport r = BuildFont(command.build);
        std::fprintf(stderr, "mojifont: %s: %d characters written, %d not in the font\n",
                     r.faceName.c_str(), r.written, r.lacking);
        std::fprintf(stderr, "mojifont: %s: %ju bytes\n", r.firstFile.c_str(), r.firstSize);
        std::fprintf(stderr, "mojifont: %s: %ju bytes\n", r.secondFile.c_str(), r.secondSize);
        return 0;
    } catch (const Failure& e) {
        std::fprintf(stderr, "mojifont: %s\n", e.what());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "mojifont: %s\n", e.what());
    }
    return 1;
}
