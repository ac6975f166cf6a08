#include "tools/mojifont/options.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace mojifont {

namespace {

constexpr double kMinTolerance = 0.01;
constexpr double kMaxTolerance = 100;

bool WholeLong(const std::string& text, long& value) {
    if (text.empty()) return false;
    char* end = nullptr;
    errno = 0;
    value = std::strtol(text.c_str(), &end, 10);
    return errno == 0 && *end == '\0';
}

long FaceIndex(const std::string& text) {
    long value = 0;
    if (!WholeLong(text, value) || value < 0 || value > 65535) {
        throw UsageError("--face wants a face index from 0 to 65535, not '" + text + "'");
    }
    return value;
}

double Tolerance(const std::string& text) {
    char* end = nullptr;
    errno = 0;
    const double value = text.empty() ? NAN : std::strtod(text.c_str(), &end);
    if (text.empty() || errno != 0 || *end != '\0' || !(value >= kMinTolerance && value <= kMaxTolerance)) {
        throw UsageError("--tolerance wants a number of grid units from 0.01 to 100, not '" + text + "'");
    }
    return value;
}

int Row(const std::string& text, const std::string& list) {
    long value = 0;
    if (!WholeLong(text, value) || value < 1 || value > 94) {
        throw UsageError("--rows wants rows from 1 to 94 such as 1-94 or 1,4,16-47, not '" + list + "'");
    }
    return static_cast<int>(value);
}

std::array<bool, 95> Rows(const std::string& list) {
    std::array<bool, 95> rows{};
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = list.find(',', start);
        const std::string item = list.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        const std::size_t dash = item.find('-');
        const int first = Row(item.substr(0, dash), list);
        const int last = dash == std::string::npos ? first : Row(item.substr(dash + 1), list);
        if (last < first) throw UsageError("--rows: the range " + item + " runs backwards");
        for (int r = first; r <= last; ++r) rows[static_cast<std::size_t>(r)] = true;
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return rows;
}

}  // namespace

Command ParseCommandLine(const std::vector<std::string>& args) {
    Command command;
    std::vector<std::string> operands;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
            operands.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        if (arg == "-h" || arg == "--help") {
            command.help = true;
            continue;
        }
        // --name VALUE or --name=VALUE
        std::string name = arg;
        std::string value;
        bool hasValue = false;
        const std::size_t equals = arg.find('=');
        if (arg.compare(0, 2, "--") == 0 && equals != std::string::npos) {
            name = arg.substr(0, equals);
            value = arg.substr(equals + 1);
            hasValue = true;
        }
        if (name != "--face" && name != "--tolerance" && name != "--rows") {
            throw UsageError("unknown option " + name);
        }
        if (!hasValue) {
            if (i + 1 >= args.size()) throw UsageError(name + " wants a value");
            value = args[++i];
        }
        if (name == "--face") {
            command.build.faceIndex = FaceIndex(value);
        } else if (name == "--tolerance") {
            command.build.tolerance = Tolerance(value);
        } else {
            command.build.rows = Rows(value);
        }
    }
    if (command.help) return command;
    if (operands.size() != 2) {
        throw UsageError(operands.size() < 2 ? "a font file and a base name are wanted"
                                             : "too many arguments: '" + operands[2] + "'");
    }
    command.build.fontPath = operands[0];
    command.build.baseName = operands[1];
    return command;
}

std::string UsageText() {
    return "usage: mojifont [options] FONTFILE BASENAME\n"
           "Writes the stroke font BASENAME.qs1 and BASENAME.qs2 from the JIS X 0208\n"
           "characters of a TrueType or OpenType font (or of one face of a collection).\n"
           "\n"
           "options:\n"
           "  --face N        face index in a font collection (default 0)\n"
           "  --tolerance T   how far the flattened outline may stray from the curves,\n"
           "                  in grid units of 1/1023 em (0.01 to 100, default 0.5)\n"
           "  --rows LIST     JIS rows to write, e.g. 1-94 (default) or 1,3-4,48;\n"
           "                  the characters of other rows are left absent\n"
           "  -h, --help      show this text\n";
}

}  // namespace mojifont
