/*
 * Reads a text's options from command-line words and works out from them the style and the start
 * of each line. A caller loops over OptionWords::Next and offers each option to ReadTextOption,
 * which fetches the value through value() or flag() and stores it; once Next has returned false,
 * the operands are complete. StyleOf then fills in the sizes left open, and LineOrigins needs that
 * finished style as well as the options. Refused words leave as a UsageError, while distances are
 * checked through util::InRealRange.
 */
#include "layout/text_options.h"

#include <algorithm>
#include <charconv>

#include "platform/platform.h"
#include "util/option_number.h"
#include "util/run_stop.h"
#include "util/trig.h"

namespace layout {

const char kTextOptionsHelp[] =
    "  --font FONT           a stroke font's base name (BASE.qs1, BASE.qs2; default GOTHIC) or a\n"
    "                        line font's file (NAME.lff), looked up in the current directory, then\n"
    "                        beside the program; a line font also where Debian's librecad-data\n"
    "                        puts them (/usr/share/librecad/fonts/)\n"
    "  --width W             full-width cell width (default 10)\n"
    "  --height H            cell height (default: the width)\n"
    "  --step S              advance after a full-width character (default: the width)\n"
    "  --pitch DEG           slant (-60 to 60 degrees)\n"
    "  --angle DEG           writing direction, counter-clockwise from the x axis\n"
    "  --direction DX,DY     writing direction as a vector\n"
    "  --vertical            vertical writing (default direction: down)\n"
    "  --origin X,Y          where the first line starts (default 0,0)\n";

const char kLinePitchHelp[] =
    "  --line-pitch D        distance between lines (default 1.5 x height); lines go down,\n"
    "                        to the left in vertical writing\n";

const char kAlignHelp[] =
    "  --align A             left (default), center or right: the start, middle or end of the block\n"
    "                        of all the lines at --origin, along the lines, by the characters' cells\n"
    "  --valign V            baseline (default: the first line's), bottom, middle or top of the\n"
    "                        block at --origin, across the lines; in vertical writing left is the\n"
    "                        top of the columns, top the right edge of the first column\n";

namespace {

double Number(const std::string& option, const std::string& text) {
    const std::optional<double> value = util::OptionNumber(text);
    if (!value) throw UsageError(option + ": not a number: \"" + Native(text) + "\"");
    return *value;
}

// A limit of a range as it is written: "-60", "0.01".
std::string Plain(double value) {
    // Without a format or precision, to_chars writes the shortest text that reads back as the same
    // double, which fits the buffer, and no terminating zero; hence the end taken from result.ptr.
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

Point Pair(const std::string& option, const std::string& text) {
    // The split is at the first comma: "3,4" gives 3 and 4, while of "1,2,3" the rest "2,3" goes
    // to Number as one text.
    const std::size_t comma = text.find(',');
    if (comma == std::string::npos) throw UsageError(option + ": expected X,Y, got \"" + Native(text) + "\"");
    return {Number(option, text.substr(0, comma)), Number(option, text.substr(comma + 1))};
}

// The word's position in the list becomes the enum's value, so a list must keep the order of its
// enumerators: "right" at index 2 is Align::kRight. The match is exact, case included.
template <typename Value, std::size_t n>
Value Word(const std::string& option, const std::string& text, const char* const (&words)[n],
           const char* wordList) {
    for (std::size_t i = 0; i < n; ++i) {
        if (text == words[i]) return static_cast<Value>(i);
    }
    throw UsageError(option + ": \"" + Native(text) + "\" is not " + wordList);
}

// The box of the block's cells in the first line's frame (see LineOrigins).
struct CellBox {
    bool empty = true;
    double uLow = 0, uHigh = 0, vLow = 0, vHigh = 0;
};

CellBox BoxOf(const std::vector<std::string>& lines, const TextStyle& style, double linePitch) {
    CellBox box;
    const CellSizes sizes{style.width, style.height, style.step, style.vertical};
    for (std::size_t k = 0; k < lines.size(); ++k) {
        // A negative line pitch puts the later lines above the first, so the lowest edge need not
        // belong to the last line; the min and max below cover both cases.
        const double base = -util::InRealRange(linePitch * static_cast<double>(k));
        ForEachCharacter(lines[k], sizes, [&](font::GlyphCode, const Cell& cell) {
            const double end = util::InRealRange(cell.pen + cell.width);
            const double top = util::InRealRange(base + cell.height);
            // The first cell replaces the zeros the box starts with. With an empty first line, a
            // pitch of 15 and a height of 10, a second line spans -15 to -5 across; merged with
            // the zeros, its top would wrongly be 0.
            if (box.empty) box = {false, cell.pen, end, base, top};
            box.uLow = std::min(box.uLow, cell.pen);
            box.uHigh = std::max(box.uHigh, end);
            box.vLow = std::min(box.vLow, base);
            box.vHigh = std::max(box.vHigh, top);
        });
    }
    return box;
}

}  // namespace

std::string Native(const std::string& argument) { return platform::Utf8ToTextEncoding(argument); }

double OptionNumberIn(const std::string& option, const std::string& text, double lowest, double highest) {
    const double value = Number(option, text);
    if (value < lowest || value > highest) {
        throw UsageError(option + ": " + text + " lies outside " + Plain(lowest) + " to " + Plain(highest));
    }
    return value;
}

bool OptionWords::Next() {
    while (next_ < args_.size()) {
        const std::string& arg = args_[next_++];
        if (optionsEnd_ || arg.size() < 2 || arg[0] != '-') {
            operands_.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnd_ = true;
            continue;
        }
        // value() may move next_ on by another word, so the option's own index is kept apart for
        // word().
        i_ = next_ - 1;
        name_ = arg;
        // Drops the value of an earlier "--name=value", which value() would otherwise return for
        // this option too.
        inlineValue_.reset();
        if (arg.compare(0, 2, "--") == 0) {
            // Only the first "=" splits, so the value may contain more of them. "--font=" gives an
            // empty value, not a missing one, and the next word is left alone.
            const std::size_t eq = arg.find('=');
            if (eq != std::string::npos) {
                name_ = arg.substr(0, eq);
                inlineValue_ = arg.substr(eq + 1);
            }
        }
        return true;
    }
    return false;
}

std::string OptionWords::value() {
    if (inlineValue_) return *inlineValue_;
    if (next_ >= args_.size()) throw UsageError(name_ + " needs a value");
    // The word is taken whatever it looks like, so "--pitch -5" works although Next would read
    // "-5" as an option. Each such call uses up a word, so an option's value must be fetched just
    // once.
    return args_[next_++];
}

bool OptionWords::flag() {
    if (inlineValue_) throw UsageError(name_ + " takes no value");
    return true;
}

// The value is fetched only in the branch whose name matched, so an option of the program's own
// leaves words where they stood. A repeated option overwrites the earlier one; --angle and
// --direction share o.angle, so the later of the two wins.
bool ReadTextOption(OptionWords& words, TextOptions& o) {
    const std::string& name = words.name();
    if (name == "--vertical") {
        o.vertical = words.flag();
    } else if (name == "--font") {
        o.fontBase = Native(words.value());
    } else if (name == "--width") {
        o.width = OptionNumberIn(name, words.value(), 0.01, 1000);
    } else if (name == "--height") {
        o.height = OptionNumberIn(name, words.value(), 0.01, 1000);
    } else if (name == "--step") {
        o.step = OptionNumberIn(name, words.value(), 0, 1000);
    } else if (name == "--pitch") {
        // The limits apply in degrees, before the conversion. At 60 degrees the cosine is still
        // 0.5, which keeps the division in Slant away from zero.
        o.pitch = OptionNumberIn(name, words.value(), -60, 60) * util::kPi / 180;
    } else if (name == "--angle") {
        o.angle = Number(name, words.value()) * util::kPi / 180;
    } else if (name == "--direction") {
        const Point d = Pair(name, words.value());
        o.angle = DirectionAngle(d.x, d.y);
    } else if (name == "--origin") {
        o.origin = Pair(name, words.value());
    } else if (name == "--line-pitch") {
        o.linePitch = Number(name, words.value());
    } else if (name == "--align") {
        static const char* const kWords[] = {"left", "center", "right"};
        o.align = Word<Align>(name, words.value(), kWords, "left, center or right");
    } else if (name == "--valign") {
        static const char* const kWords[] = {"baseline", "bottom", "middle", "top"};
        o.valign = Word<VAlign>(name, words.value(), kWords, "baseline, bottom, middle or top");
    } else {
        return false;
    }
    return true;
}

void RefuseUnknownOption(const OptionWords& words) {
    throw UsageError("unknown option " + Native(words.word()) + " (--help lists the options)");
}

TextStyle StyleOf(const TextOptions& o) {
    TextStyle style;
    style.width = o.width;
    style.height = o.height.value_or(o.width);
    style.step = o.step && *o.step != 0 ? *o.step : o.width;
    style.pitch = o.pitch;
    style.vertical = o.vertical;
    return style;
}

LineOrigins::LineOrigins(const TextOptions& o, const TextStyle& style, const std::vector<std::string>& lines)
    : origin_(o.origin), angle_(o.angle.value_or(DefaultAngle(o.vertical))) {
    const double pitch = o.linePitch.value_or(1.5 * style.height);
    across_ = util::InRealRange(pitch);
    const Align align = o.align.value_or(Align::kLeft);
    const VAlign valign = o.valign.value_or(VAlign::kBaseline);
    // Left and baseline: the first line at the origin as given.
    if (align == Align::kLeft && valign == VAlign::kBaseline) return;
    const CellBox box = BoxOf(lines, style, across_);
    // No line has a character, so there is no box to align and the origin stays as given.
    if (box.empty) return;
    // Each edge is halved before the addition, so the middle of two large edges does not pass
    // through their larger sum.
    const double u = align == Align::kLeft     ? box.uLow
                     : align == Align::kRight  ? box.uHigh
                                               : box.uLow / 2 + box.uHigh / 2;
    const double v = valign == VAlign::kBaseline ? 0
                     : valign == VAlign::kBottom ? box.vLow
                     : valign == VAlign::kTop    ? box.vHigh
                                                 : box.vLow / 2 + box.vHigh / 2;
    // The point (u, v) of the block, turned, goes to the origin.
    const double sin = util::Sin(angle_);
    const double cos = util::Cos(angle_);
    // At angle 0, two full-width characters of width and step 10 make a box from 0 to 20;
    // centered, u is 10 and the line starts 10 left of the origin. In vertical writing at 3 pi /
    // 2, --valign top with height 10 gives v = 10 and also moves the start 10 to the left, so the
    // column's right edge meets the origin.
    origin_ = {util::InRealRange(origin_.x - util::InRealRange(u * cos - v * sin)),
               util::InRealRange(origin_.y - util::InRealRange(u * sin + v * cos))};
}

Point LineOrigins::operator()(std::size_t line) const {
    if (line == 0) return origin_;
    const double d = util::InRealRange(across_ * static_cast<double>(line));
    return {util::InRealRange(origin_.x + d * util::Sin(angle_)), util::InRealRange(origin_.y - d * util::Cos(angle_))};
}

}  // namespace layout
