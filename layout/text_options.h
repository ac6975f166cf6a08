// The options of a text drawn from a command line, shared by every program
// that draws one: the font, the sizes, the slant, the writing direction, the
// origin, the distance between lines and where the block of lines stands at
// the origin. A program hands each option word to ReadTextOption first and
// reads only its own options itself.
#pragma once

#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "layout/layout.h"

namespace layout {

// A usage error: its one line goes to standard error, and the program ends
// with status 2.
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The lines of the usage text that tell the text options: kTextOptionsHelp
// from --font to --origin, kLinePitchHelp for --line-pitch, kAlignHelp for
// --align and --valign. A program that reads texts from a file lists its
// file option between the first two.
extern const char kTextOptionsHelp[];
extern const char kLinePitchHelp[];
extern const char kAlignHelp[];

// An argument as the platform layer takes file names and as a message on
// standard error shows it: on Windows, whose arguments arrive in UTF-8, code
// page 932; elsewhere the argument itself.
std::string Native(const std::string& argument);

// The number an option gives, within lowest to highest; a usage error
// ("--width: 0 lies outside 0.01 to 1000", "--width: not a number: \"q\"")
// otherwise.
double OptionNumberIn(const std::string& option, const std::string& text, double lowest, double highest);

// The words of a command line, option by option. A word that begins with "-"
// and is longer than "-" is an option, up to a word "--", after which every
// word is an operand; "--name=value" gives name a value in the same word.
class OptionWords {
public:
    explicit OptionWords(const std::vector<std::string>& args) : args_(args) {}

    // Moves to the next option, keeping the operands on the way; false once
    // the words are through.
    bool Next();
    // The option's name ("--width", "-o") and its whole word.
    const std::string& name() const { return name_; }
    const std::string& word() const { return args_[i_]; }
    // The option's value: after "=", else the next word; a usage error
    // ("--width needs a value") when there is none.
    std::string value();
    // True; a usage error ("--vertical takes no value") for an option given a
    // value after "=".
    bool flag();
    // The words that are no option, in order.
    const std::vector<std::string>& operands() const { return operands_; }

private:
    const std::vector<std::string>& args_;
    std::size_t i_ = 0;      // the word of the option, once Next has found one
    std::size_t next_ = 0;   // the word Next looks at first
    bool optionsEnd_ = false;
    std::string name_;
    std::optional<std::string> inlineValue_;
    std::vector<std::string> operands_;
};

// Where the block of lines stands at the origin, by its cells: along the
// lines (--align) and across them (--valign), each in the writing's own
// frame (see LineOrigins).
enum class Align { kLeft, kCenter, kRight };
enum class VAlign { kBaseline, kBottom, kMiddle, kTop };

// The text options as the command line gives them.
struct TextOptions {
    std::string fontBase = "GOTHIC";  // --font, as the platform takes file names
    double width = 10;                // --width, 0.01 to 1000
    std::optional<double> height;     // --height, 0.01 to 1000
    std::optional<double> step;       // --step, 0 to 1000 (0: the width)
    double pitch = 0;                 // --pitch, radians (-60 to 60 degrees)
    std::optional<double> angle;      // --angle or --direction, radians
    bool vertical = false;            // --vertical
    Point origin;                     // --origin
    std::optional<double> linePitch;  // --line-pitch
    std::optional<Align> align;       // --align: else left
    std::optional<VAlign> valign;     // --valign: else baseline
};

// Reads the option at which words stands into options when it is a text
// option (taking its value); false, with nothing read, for any other option.
// A usage error for a value the option refuses; a --direction whose slope
// lies beyond the real type's range ends the run with run-time error 205.
bool ReadTextOption(OptionWords& words, TextOptions& options);

// A usage error for the option at which words stands: no option of the
// program's.
[[noreturn]] void RefuseUnknownOption(const OptionWords& words);

// The style a command-line text is drawn with: the height and the step the
// width where no option gives them (a step of 0 too).
TextStyle StyleOf(const TextOptions& options);

// Where the lines of a command-line text start: each a line pitch (default
// 1.5 times the height) after the one before, down or to the left in
// vertical writing (the writing direction turned clockwise); the first at
// the origin, or where --align and --valign put the block of lines.
//
// The alignment works in the first line's frame before it is turned by the
// direction angle: u along the lines from their start, v across them from
// the first line's baseline (the bottom edge of its cells; in vertical
// writing their left edge), upward. Each character's cell is as the layout
// gives it (ForEachCharacter): a line's cells run from its start to the far
// end of its last cell (the pen of the last character plus its cell width,
// not its step); line k's cells stand k line pitches down. The block is the
// box of all the lines' cells, unslanted (a slant leans each line about its
// baseline and moves no line); a line without characters adds nothing to it
// but its line pitch. --align puts the box's start (left, the default), its
// middle (center) or its end (right) along the lines at the origin;
// --valign the first line's baseline (the default), the box's lowest edge
// (bottom), its middle or its highest edge (top) across them. So vertical
// writing reads as horizontal writing turned a quarter clockwise: left is
// the lines' start (the top of the columns), right their end, top the right
// edge of the first column, bottom the left edge of the last. A distance
// beyond the real type's range ends the run with run-time error 205.
class LineOrigins {
public:
    // lines: the block's lines, in Shift-JIS.
    LineOrigins(const TextOptions& options, const TextStyle& style, const std::vector<std::string>& lines);
    // The writing direction, radians: the option's, else the default for
    // horizontal or vertical writing.
    double angle() const { return angle_; }
    Point operator()(std::size_t line) const;

private:
    Point origin_;
    double angle_;
    double across_;  // the line pitch
};

}  // namespace layout
