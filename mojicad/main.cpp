// mojicad: replaces the text items of the host's exchange file by the line
// segments of their glyph outlines, or draws a command-line text.
#include "mojicad/converter.h"
#include "platform/platform.h"
#include "util/files.h"
#include "util/program.h"

int main(int argc, char** argv) {
    platform::PrepareStandardStreams();
    platform::InstallInterruptHandler();
    util::OutputBuffer out;
    return util::RunProgram("mojicad", out, [&] {
        const std::vector<std::string> words = platform::CommandWords(argc, argv);
        const std::string directory =
            util::ProgramDirectory(platform::ProgramPath(argc > 0 ? argv[0] : nullptr));
        return mojicad::ConverterMain(words, directory, platform::LocaleIsUtf8(), out);
    });
}
