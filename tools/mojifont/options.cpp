/*
 * Turns the argument list into a Command in one pass from left to right. Plain flags set their
 * field at once; an option with a value hands its text to a converter in the unnamed namespace,
 * which returns a checked, typed value or throws UsageError. Other words are collected as operands
 * and counted after the loop, because the number wanted depends on whether --help or --list-faces
 * was given anywhere. A repeated option replaces its earlier value, and paths are passed on
 * without looking at the file system.
 */
#include "tools/mojifont/options.h"

#include <cerrno>
#include <cstdlib>
#include <optional>

#include "util/option_number.h"

namespace mojifont {

namespace {

// Both bounds are inclusive. They are also written out in the message of Tolerance and in
// UsageText, so a change has to be made in all these places.
constexpr double kMinTolerance = 0.01;
constexpr double kMaxTolerance = 100;

// Takes text only if strtol reads it to its end: "12" gives 12, while "12x" stops at the x and
// fails. strtol skips leading white space and accepts a sign, so "-1" succeeds here and the range
// check is left to the caller.
bool WholeLong(const std::string& text, long& value) {
    if (text.empty()) return false;
    char* end = nullptr;
    // strtol sets errno on overflow but does not clear it on success, so a value left from an
    // earlier call would make a good number fail.
    errno = 0;
    value = std::strtol(text.c_str(), &end, 10);
    // Text without any digits leaves end at the start of the non-empty text, so this test refuses
    // it too.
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
    const std::optional<double> value = util::OptionNumber(text);
    if (!value || *value < kMinTolerance || *value > kMaxTolerance) {
        throw UsageError("--tolerance wants a number of grid units from 0.01 to 100, not '" + text + "'");
    }
    return *value;
}

// Converts one bound of a range. The message quotes the whole list, not just the bound, so that
// the user sees the option as typed. The limit of 94 also keeps the result a valid index into the
// array of 95 in Rows.
int Row(const std::string& text, const std::string& list) {
    long value = 0;
    if (!WholeLong(text, value) || value < 1 || value > 94) {
        throw UsageError("--rows wants rows from 1 to 94 such as 1-94 or 1,4,16-47, not '" + list + "'");
    }
    return static_cast<int>(value);
}

// Marks the chosen rows by their own number; element 0 stays false. "1,4,16-47" sets 1, 4 and 16
// to 47, and overlapping items simply set an element again. An empty item, as in "1,,2" or after a
// trailing comma, reaches Row as empty text and is refused, so a returned array has at least one
// row set.
std::array<bool, 95> Rows(const std::string& list) {
    std::array<bool, 95> rows{};
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = list.find(',', start);
        const std::string item = list.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        const std::size_t dash = item.find('-');
        // Without a dash the substring is the whole item. "-5" has its dash at 0 and fails on the
        // empty first bound; "1-2-3" fails because "2-3" is not a whole number.
        const int first = Row(item.substr(0, dash), list);
        const int last = dash == std::string::npos ? first : Row(item.substr(dash + 1), list);
        if (last < first) throw UsageError("--rows: the range " + item + " runs backwards");
        for (int r = first; r <= last; ++r) rows[static_cast<std::size_t>(r)] = true;
        if (comma == std::string::npos) break;
        // After a trailing comma this equals the list's length, where substr is still valid and
        // gives an empty item.
        start = comma + 1;
    }
    return rows;
}

// TAG=VALUE[,TAG=VALUE...]: an axis tag of one to four printable characters
// and a number.
std::vector<Variation> Variations(const std::string& list) {
    const std::string wanted = "--variation wants axis values such as wght=700 or wght=700,wdth=75, not '";
    std::vector<Variation> variations;
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = list.find(',', start);
        const std::string item = list.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        const std::size_t equals = item.find('=');
        Variation v;
        // An item without an equals sign becomes all tag and leaves number empty; the check below
        // relies on OptionNumber giving no value for empty text.
        v.tag = item.substr(0, equals);
        const std::string number = equals == std::string::npos ? "" : item.substr(equals + 1);
        bool printable = !v.tag.empty() && v.tag.size() <= 4;
        // Bytes above 0x7F fail whether char is signed (negative, so not above the space) or
        // unsigned (above the tilde).
        for (char c : v.tag) printable = printable && c > ' ' && c <= '~';
        const std::optional<double> value = util::OptionNumber(number);
        if (!printable || !value) throw UsageError(wanted + list + "'");
        v.value = *value;
        for (const Variation& earlier : variations) {
            if (earlier.tag == v.tag) throw UsageError("--variation names the axis " + v.tag + " twice");
        }
        variations.push_back(v);
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return variations;
}

}  // namespace

// Throws at the first mistake in argument order, even when --help is also present, since help is
// looked at after the loop.
Command ParseCommandLine(const std::vector<std::string>& args) {
    Command command;
    std::vector<std::string> operands;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // A lone "-" and an empty argument are too short to be options and count as operands.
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
        if (arg == "--list-faces") {
            command.listFaces = true;
            continue;
        }
        if (arg == "-q" || arg == "--quiet") {
            command.quiet = true;
            continue;
        }
        if (arg == "--list-missing") {
            command.listMissing = true;
            continue;
        }
        if (arg == "--no-vertical") {
            command.build.verticalForms = false;
            continue;
        }
        // --name VALUE or --name=VALUE
        std::string name = arg;
        std::string value;
        bool hasValue = false;
        // Splits at the first equals sign, so "--variation=wght=700" keeps "wght=700" as its
        // value. A flag given a value, such as "--quiet=1", matches no comparison above and ends
        // as an unknown option.
        const std::size_t equals = arg.find('=');
        if (arg.compare(0, 2, "--") == 0 && equals != std::string::npos) {
            name = arg.substr(0, equals);
            value = arg.substr(equals + 1);
            hasValue = true;
        }
        // Checked before a value is fetched, so that an unknown option at the end is reported as
        // unknown rather than as lacking a value.
        if (name != "--face" && name != "--tolerance" && name != "--rows" && name != "--variation") {
            throw UsageError("unknown option " + name);
        }
        if (!hasValue) {
            if (i + 1 >= args.size()) throw UsageError(name + " wants a value");
            // The next argument is taken even if it begins with a dash, so "--face -1" gets the
            // message about the range. An empty value after an equals sign counts as given and is
            // left to the converter.
            value = args[++i];
        }
        if (name == "--face") {
            command.build.faceIndex = FaceIndex(value);
        } else if (name == "--tolerance") {
            command.build.tolerance = Tolerance(value);
        } else if (name == "--variation") {
            command.build.variations = Variations(value);
        } else {
            command.build.rows = Rows(value);
        }
    }
    // The operands are not checked for help, so the paths in the returned command may be empty.
    if (command.help) return command;
    if (command.listFaces) {
        if (operands.size() != 1) {
            // operands[1] exists whenever it is used: the count is neither one nor, on that
            // branch, zero.
            throw UsageError(operands.empty() ? "--list-faces wants a font file"
                                              : "--list-faces wants one font file, not also '" + operands[1] + "'");
        }
        command.build.fontPath = operands[0];
        return command;
    }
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
           "       mojifont --list-faces FONTFILE\n"
           "Writes the stroke font BASENAME.qs1 and BASENAME.qs2 from the JIS X 0208\n"
           "characters of a TrueType or OpenType font (or of one face of a collection).\n"
           "Full-width forms the font lacks (U+FF01 to U+FF5E, U+FFE3, U+FFE5) take the\n"
           "glyphs of their ASCII (or Latin-1) characters, their advance centred in the em.\n"
           "The first 20 characters the font lacks are listed on standard error, with\n"
           "the count of the others, and so is the progress where standard error is a\n"
           "terminal.\n"
           "\n"
           "options:\n"
           "  --face N        face index in a font collection (default 0)\n"
           "  --list-faces    list the faces of FONTFILE (index, family, style; tab\n"
           "                  between) on standard output and write nothing\n"
           "  --variation TAG=VALUE[,TAG=VALUE...]\n"
           "                  axis values of a variable font, e.g. wght=700 (the other\n"
           "                  axes at their defaults; default: the default instance)\n"
           "  --tolerance T   how far the flattened outline may stray from the curves,\n"
           "                  in grid units of 1/1023 em (0.01 to 100, default 0.5)\n"
           "  --rows LIST     JIS rows to write, e.g. 1-94 (default) or 1,3-4,48;\n"
           "                  the characters of other rows are left absent\n"
           "  --no-vertical   no vertical forms: rows 14 and 15 are left empty (by\n"
           "                  default they hold the forms that vertical text draws for\n"
           "                  the long vowel mark, the brackets, the full stop, the small\n"
           "                  kana and the like: the font's own vertical glyphs, else its\n"
           "                  horizontal ones turned or moved to the upper right)\n"
           "  --list-missing  list every character the font lacks, not the first 20\n"
           "  -q, --quiet     no report and no progress: only warnings (glyphs that\n"
           "                  cannot be read, left out) and errors\n"
           "  -h, --help      show this text\n";
}

}  // namespace mojifont
