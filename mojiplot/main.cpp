// mojiplot: writes text, or the text items of an exchange file, as the paths
// a machine cuts, engraves or plots: G-code, HPGL or SVG.
#include "mojiplot/program.h"
#include "platform/platform.h"
#include "util/files.h"
#include "util/program.h"

int main(int argc, char** argv) {
    platform::PrepareStandardStreams();
    platform::InstallInterruptHandler();
    util::OutputBuffer out;
    return util::RunTool("mojiplot", out, [&] {
        // The arguments as the system passes them: a text argument may hold
        // blanks. On Windows in UTF-8, whatever the ANSI code page.
        const std::vector<std::string> args = platform::Arguments(argc, argv);
        const std::string directory = util::ProgramDirectory(platform::ProgramPath(argc > 0 ? argv[0] : nullptr));
        return mojiplot::PlotMain(args, directory, out);
    });
}
