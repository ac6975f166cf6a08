// The option and configuration readers of both programs.
//
// The input's first line (up to its first LF) is the command line: its
// NUL-separated parts are the arguments, split into words as the programs
// split them. The rest of the input is a configuration file: mojicad's font
// list "mojicad.cfg", and the dumper's "mojixy.cfg" (or the file an "=name"
// word names, written under that name). Both programs read it, once with
// text words taken as Shift-JIS and once from UTF-8.
//
// Checked: the words; mojicad's settings after ReadCommandLine (font number
// 0 to 20, width, height within 0.01 to 1000, step never 0 and at most 1000,
// slant within 60 degrees, no echo without copy mode, height and step the
// width when no option set them, the text its words joined within 255
// bytes) and the font list line ReadFontList takes; the dumper's settings
// after ReadDumperSettings (width and height within 0.01 to 1000, slant
// within 60 degrees, step never 0 and at most 1000, step the width when no
// STEP option set it, the text within 255 bytes, the font base name from the
// last FONT option in upper case, its double quotes taken off). A UTF-8
// byte-order mark at the start of a configuration file is no part of its
// first line, and its lines end at CR, CR LF or LF alone; a name in double
// quotes may hold blanks. The check for UTF-8
// that decides how a configuration file is read agrees with a decoding by
// code point arithmetic.
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "mojicad/settings.h"
#include "mojixy/dumper.h"
#include "platform/platform.h"
#include "util/number.h"
#include "util/text.h"

namespace {

using fuzz_support::Escaped;

using util::kPi;
constexpr double kMaxPitch = 60 * kPi / 180 * (1 + 1e-15);

bool Within(double v, double low, double high) { return std::isfinite(v) && v >= low && v <= high; }

// Upper case, the second byte of a Shift-JIS character left alone.
std::string Upper(std::string_view text) {
    std::string u(text);
    for (std::size_t i = 0; i < u.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(u[i]);
        if ((c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC)) {
            ++i;
        } else if (c >= 'a' && c <= 'z') {
            u[i] = static_cast<char>(c - 0x20);
        }
    }
    return u;
}

// The lines of a configuration file: a byte-order mark at its start is no
// part of the first line; an LF alone ends a line as CR and CR LF do.
std::vector<std::string> ConfigLines(std::string_view config) {
    config = config.substr(0, config.find('\x1A'));
    if (config.substr(0, 3) == "\xEF\xBB\xBF") config.remove_prefix(3);
    return fuzz_support::TextFileLines(config, true);
}

// A name as the lines write it: between double quotes, or up to the first
// blank (where blanks end it), or whole.
std::string Name(const std::string& text, bool endsAtBlank) {
    if (!text.empty() && text[0] == '"') {
        const std::size_t close = text.find('"', 1);
        return text.substr(1, close == std::string::npos ? std::string::npos : close - 1);
    }
    return endsAtBlank ? text.substr(0, text.find(' ')) : text;
}

// UTF-8 decoded by code point arithmetic: valid when every sequence has the
// length its value needs, no surrogate and nothing beyond U+10FFFF.
bool ReferenceUtf8WithNonAscii(std::string_view text) {
    bool nonAscii = false;
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char b = static_cast<unsigned char>(text[i]);
        if (b < 0x80) {
            ++i;
            continue;
        }
        nonAscii = true;
        int length = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 0;
        if (length == 0 || b >= 0xF8 || i + length > text.size()) return false;
        std::uint32_t cp = b & (0x7F >> length);
        for (int k = 1; k < length; ++k) {
            const unsigned char c = static_cast<unsigned char>(text[i + k]);
            if ((c & 0xC0) != 0x80) return false;
            cp = cp << 6 | (c & 0x3F);
        }
        const std::uint32_t least = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
        if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += length;
    }
    return nonAscii;
}

std::vector<std::string> Words(std::string_view commandLine) {
    std::vector<std::string> arguments = {"prog"};
    std::size_t pos = 0;
    for (;;) {
        const std::size_t nul = commandLine.find('\0', pos);
        arguments.emplace_back(commandLine.substr(pos, nul == std::string_view::npos ? nul : nul - pos));
        if (nul == std::string_view::npos) break;
        pos = nul + 1;
    }
    std::vector<char*> argv;
    for (std::string& a : arguments) argv.push_back(a.data());
    argv.push_back(nullptr);
    const std::vector<std::string> words = platform::CommandWords(static_cast<int>(arguments.size()), argv.data());

    std::string kept;
    for (char c : commandLine) {
        if (static_cast<unsigned char>(c) > 0x20) kept += c;
    }
    std::string joined;
    for (const std::string& w : words) {
        FUZZ_CHECK(!w.empty(), "an empty word from \"%s\"", Escaped(commandLine).c_str());
        for (char c : w) {
            FUZZ_CHECK(static_cast<unsigned char>(c) > 0x20, "a separator inside the word \"%s\"", Escaped(w).c_str());
        }
        joined += w;
    }
    FUZZ_CHECK(joined == kept, "the words of \"%s\" lose or add bytes", Escaped(commandLine).c_str());
    return words;
}

bool IsOption(const std::string& w) { return w[0] == '-' || w[0] == '/'; }

// The text words joined by one blank, as Shift-JIS bytes unchanged.
std::string JoinedText(const std::vector<std::string>& words) {
    std::string text;
    for (const std::string& w : words) {
        if (IsOption(w) || w[0] == '=') continue;
        if (!text.empty()) text += ' ';
        text += w;
    }
    return text.substr(0, 255);
}

void CheckConverter(const std::vector<std::string>& words, std::string_view config, bool fromUtf8) {
    mojicad::ConverterSettings s;
    s.fontBaseName = "left over";
    mojicad::ReadCommandLine(s, words, fromUtf8);
    bool heightSet = false;
    bool stepSet = false;
    for (const std::string& w : words) {
        if (!IsOption(w) || w.size() < 2) continue;
        heightSet = heightSet || w[1] == 'H' || w[1] == 'h';
        stepSet = stepSet || w[1] == 'S' || w[1] == 's';
    }
    FUZZ_CHECK(s.fontNumber >= 0 && s.fontNumber <= 20, "font number %d", s.fontNumber);
    FUZZ_CHECK(Within(s.width, 0.01, 1000), "width %.17g", s.width);
    FUZZ_CHECK(Within(s.height, 0.01, 1000), "height %.17g", s.height);
    FUZZ_CHECK(Within(s.step, 0, 1000) && s.step != 0, "step %.17g", s.step);
    FUZZ_CHECK(Within(s.pitch, -kMaxPitch, kMaxPitch), "pitch %.17g", s.pitch);
    FUZZ_CHECK(heightSet || s.height == s.width, "height %.17g without an H option, width %.17g", s.height, s.width);
    FUZZ_CHECK(stepSet || s.step == s.width, "step %.17g without an S option, width %.17g", s.step, s.width);
    FUZZ_CHECK(!s.echoRecords || s.copyMode, "echo without copy mode");
    FUZZ_CHECK(s.drawText.size() <= 255, "a text of %zu bytes", s.drawText.size());
    FUZZ_CHECK(fromUtf8 || s.drawText == JoinedText(words), "text \"%s\"", Escaped(s.drawText).c_str());
    FUZZ_CHECK(s.fontBaseName.empty(), "ReadCommandLine keeps a font base name");

    const std::string directory = fuzz_support::WorkDirectory() + "/cad";
    ::mkdir(directory.c_str(), 0755);
    const std::string path = directory + "/mojicad.cfg";
    fuzz_support::WriteBytes(path, config);
    FUZZ_CHECK(mojicad::ReadFontList(s, {path}) == path, "the font list is not found");
    std::vector<std::string> usable;
    for (const std::string& line : ConfigLines(config)) {
        if (!line.empty() && line[0] != ' ') usable.push_back(line);
    }
    const std::string expected = s.fontNumber < static_cast<int>(usable.size()) ? Name(usable[s.fontNumber], true) : "";
    FUZZ_CHECK(s.fontBaseName == expected, "font %d of the list: \"%s\", expected \"%s\"", s.fontNumber,
               Escaped(s.fontBaseName).c_str(), Escaped(expected).c_str());
    fuzz_support::RemovePath(path);
    FUZZ_CHECK(mojicad::ReadFontList(s, {path}).empty(), "a font list that does not exist is read");
}

void CheckDumper(const std::vector<std::string>& words, std::string_view config, bool fromUtf8) {
    std::string name = "mojixy.cfg";
    for (const std::string& w : words) {
        if (w[0] == '=') name = w.substr(1);
    }
    // Names with a directory reach the machine's own files (devices among
    // them, which never end): the target keeps to its own directory.
    if (name.find('/') != std::string::npos) return;
    const bool written = !name.empty() && name != "." && name != ".." && name.size() <= 200;

    const std::string directory = fuzz_support::WorkDirectory() + "/xy/";
    ::mkdir(directory.c_str(), 0755);
    if (written) fuzz_support::WriteBytes(directory + name, config);

    mojixy::DumperSettings s;
    s.dumpText = "left over";
    mojixy::ReadDumperSettings(s, words, {directory}, fromUtf8);
    if (written) fuzz_support::RemovePath(directory + name);

    // The option texts in the order they apply: configuration lines, then
    // options of the command line.
    std::vector<std::string> options;
    if (written) options = ConfigLines(config);
    for (const std::string& w : words) {
        if (IsOption(w)) options.push_back(w.substr(1));
    }
    bool stepSet = false;
    std::string font;
    for (const std::string& o : options) {
        const std::string u = Upper(o);
        stepSet = stepSet || u.compare(0, 4, "STEP") == 0;
        if (u.compare(0, 4, "FONT") == 0) {
            font = Name(u.substr(u.find('=') == std::string::npos ? 0 : u.find('=') + 1), false);
        }
    }

    FUZZ_CHECK(Within(s.width, 0.01, 1000), "width %.17g", s.width);
    FUZZ_CHECK(Within(s.height, 0.01, 1000), "height %.17g", s.height);
    FUZZ_CHECK(Within(s.step, 0, 1000) && s.step != 0, "step %.17g", s.step);
    FUZZ_CHECK(stepSet || s.step == s.width, "step %.17g without a STEP option, width %.17g", s.step, s.width);
    FUZZ_CHECK(Within(s.pitch, -kMaxPitch, kMaxPitch), "pitch %.17g", s.pitch);
    FUZZ_CHECK(s.dumpText.size() <= 255, "a text of %zu bytes", s.dumpText.size());
    FUZZ_CHECK(fromUtf8 || s.dumpText == JoinedText(words), "text \"%s\"", Escaped(s.dumpText).c_str());
    FUZZ_CHECK(s.fontBaseName == font, "font base name \"%s\", expected \"%s\"", Escaped(s.fontBaseName).c_str(),
               Escaped(font).c_str());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    std::string_view commandLine;
    std::string_view config;
    fuzz_support::SplitAt(input, '\n', commandLine, config);
    const std::vector<std::string> words = Words(commandLine);
    FUZZ_CHECK(util::IsUtf8WithNonAscii(config) == ReferenceUtf8WithNonAscii(config), "UTF-8 check of \"%s\"",
               Escaped(config).c_str());
    for (bool fromUtf8 : {false, true}) {
        CheckConverter(words, config, fromUtf8);
        CheckDumper(words, config, fromUtf8);
    }
    return 0;
}
