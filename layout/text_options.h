// The options of a text drawn from a command line, shared by every program
// that draws one: the font, the sizes, the slant, the writing direction, the
// origin and the distance between lines. A program hands each option word to
// ReadTextOption first and reads only its own options itself.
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
// from --font to --origin, kLinePitchHelp for --line-pitch. A program that
// reads texts from a file lists its file option between them.
extern const char kTextOptionsHelp[];
extern const char kLinePitchHelp[];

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

// Where the lines of a command-line text start: the first at the origin,
// each further one a line pitch (default 1.5 times the height) on, down or to
// the left in vertical writing (the writing direction turned clockwise). A
// distance beyond the real type's range ends the run with run-time error 205.
class LineOrigins {
public:
    LineOrigins(const TextOptions& options, const TextStyle& style);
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
