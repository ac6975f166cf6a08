// mojixy: writes the outline points of a text, in millimetres, to standard output.
#include "mojixy/dumper.h"
#include "platform/platform.h"
#include "util/files.h"
#include "util/program.h"

int main(int argc, char** argv) {
    platform::PrepareStandardStreams();
    platform::InstallInterruptHandler();
    util::OutputBuffer out;
    return util::RunProgram("mojixy", out, [&] {
        const std::vector<std::string> words = platform::CommandWords(argc, argv);
        const std::string directory =
            util::ProgramDirectory(platform::ProgramPath(argc > 0 ? argv[0] : nullptr));
        return mojixy::DumperMain(words, directory, platform::LocaleIsUtf8(), out);
    });
}
