// The text options every program that draws a text from its command line
// reads: the values taken, the refusals and their messages, the words left
// to the program, and the style and line origins they give.
#include "layout/text_options.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "util/run_stop.h"
#include "util/trig.h"

namespace {

using layout::TextOptions;
using util::kPi;

// Reads every word as a text option; any other option is a test failure.
TextOptions ReadAll(const std::vector<std::string>& args, std::vector<std::string>* operands = nullptr) {
    // Starts from the defaults, which the first row of ValuesTaken pins: GOTHIC, width 10, pitch
    // 0, origin 0,0 and the optional values empty.
    TextOptions options;
    layout::OptionWords words(args);
    // Next steps to the next option. ReadTextOption takes that option's value from the same words,
    // so a separate value word does not come round again as an option.
    while (words.Next()) {
        // EXPECT rather than ASSERT: the loop goes on after a failure, and ASSERT could not be
        // used in a function that returns a value.
        EXPECT_TRUE(layout::ReadTextOption(words, options)) << words.name() << " is no text option";
    }
    // Asked for only after the loop, when every word has been sorted into option, value or
    // operand.
    if (operands) *operands = words.operands();
    return options;
}

// Turns the outcome into a string, so a refusal and a wrongly accepted command line are compared
// in the same way. Only UsageError is caught; any other exception leaves the helper and fails the
// test.
std::string Refusal(const std::vector<std::string>& args) {
    try {
        ReadAll(args);
    } catch (const layout::UsageError& error) {
        return error.what();
    }
    return "(accepted)";
}

// Each row gives the whole expected result, not just the option under test, so an option that
// disturbs another field fails too.
TEST(TextOptions, ValuesTaken) {
    struct Case {
        std::vector<std::string> args;
        std::string font;
        double width;
        // Empty means the option was not given, which differs from a given 0: "--step 0" must
        // yield 0.0, not an empty step.
        std::optional<double> height;
        std::optional<double> step;
        double pitch;
        std::optional<double> angle;
        bool vertical;
        layout::Point origin;
        std::optional<double> linePitch;
    };
    const std::optional<double> none;
    const Case cases[] = {
        {{}, "GOTHIC", 10, none, none, 0, none, false, {0, 0}, none},
        {{"--font", "MINCHO"}, "MINCHO", 10, none, none, 0, none, false, {0, 0}, none},
        {{"--font="}, "", 10, none, none, 0, none, false, {0, 0}, none},
        // A value is the next word, whatever it looks like.
        {{"--font", "--width"}, "--width", 10, none, none, 0, none, false, {0, 0}, none},
        {{"--width", "0.01", "--height=1000"}, "GOTHIC", 0.01, 1000.0, none, 0, none, false, {0, 0}, none},
        {{"--width=1000", "--height", "0.01"}, "GOTHIC", 1000, 0.01, none, 0, none, false, {0, 0}, none},
        {{"--step", "0"}, "GOTHIC", 10, none, 0.0, 0, none, false, {0, 0}, none},
        {{"--step=1000"}, "GOTHIC", 10, none, 1000.0, 0, none, false, {0, 0}, none},
        {{"--pitch", "-60"}, "GOTHIC", 10, none, none, -kPi / 3, none, false, {0, 0}, none},
        {{"--pitch=60"}, "GOTHIC", 10, none, none, kPi / 3, none, false, {0, 0}, none},
        // The angle has no range; the later of --angle and --direction counts.
        {{"--angle", "-720"}, "GOTHIC", 10, none, none, 0, -4 * kPi, false, {0, 0}, none},
        {{"--direction", "0,1", "--angle", "45"}, "GOTHIC", 10, none, none, 0, kPi / 4, false, {0, 0}, none},
        {{"--angle", "45", "--direction=-1,0"}, "GOTHIC", 10, none, none, 0, kPi, false, {0, 0}, none},
        {{"--vertical"}, "GOTHIC", 10, none, none, 0, none, true, {0, 0}, none},
        {{"--origin", "1.5,-2e1"}, "GOTHIC", 10, none, none, 0, none, false, {1.5, -20}, none},
        {{"--origin=+3,.5", "--origin", "-1,-1"}, "GOTHIC", 10, none, none, 0, none, false, {-1, -1}, none},
        {{"--line-pitch", "-3"}, "GOTHIC", 10, none, none, 0, none, false, {0, 0}, -3.0},
        {{"--line-pitch=0"}, "GOTHIC", 10, none, none, 0, none, false, {0, 0}, 0.0},
    };
    for (const Case& c : cases) {
        std::string trace;
        for (const std::string& a : c.args) trace += a + " ";
        SCOPED_TRACE(trace);
        const TextOptions o = ReadAll(c.args);
        EXPECT_EQ(o.fontBase, c.font);
        EXPECT_EQ(o.width, c.width);
        EXPECT_EQ(o.height, c.height);
        EXPECT_EQ(o.step, c.step);
        // The option is in degrees and the field in radians, -60 becoming -kPi / 3. The tolerance
        // allows the conversion to round differently from that expression.
        EXPECT_NEAR(o.pitch, c.pitch, 1e-15);
        // Must be an ASSERT: the comparison below dereferences o.angle, which is undefined when it
        // is empty. A mismatch ends the whole test, later rows included.
        ASSERT_EQ(o.angle.has_value(), c.angle.has_value());
        if (c.angle) {
            // Wider than the tolerance for pitch because angles are larger: near 4 * kPi, about
            // 12.57, neighbouring doubles are already some 1.8e-15 apart.
            EXPECT_NEAR(*o.angle, *c.angle, 1e-14);
        }
        EXPECT_EQ(o.vertical, c.vertical);
        EXPECT_EQ(o.origin.x, c.origin.x);
        EXPECT_EQ(o.origin.y, c.origin.y);
        EXPECT_EQ(o.linePitch, c.linePitch);
    }
}

// Messages are compared whole and quote the value as it was typed, 1e4 and not 10000. A pair is
// split at its first comma, so "1,2,3" leaves "2,3" as the second number and that is what the
// message quotes.
TEST(TextOptions, RefusalsSayWhatIsWrong) {
    struct Case {
        std::vector<std::string> args;
        const char* message;
    };
    const Case cases[] = {
        {{"--width", "0"}, "--width: 0 lies outside 0.01 to 1000"},
        {{"--width=1000.5"}, "--width: 1000.5 lies outside 0.01 to 1000"},
        {{"--height", "0.001"}, "--height: 0.001 lies outside 0.01 to 1000"},
        {{"--step", "-1"}, "--step: -1 lies outside 0 to 1000"},
        {{"--step", "1e4"}, "--step: 1e4 lies outside 0 to 1000"},
        {{"--pitch", "60.5"}, "--pitch: 60.5 lies outside -60 to 60"},
        {{"--pitch=-61"}, "--pitch: -61 lies outside -60 to 60"},
        {{"--angle", "q"}, "--angle: not a number: \"q\""},
        {{"--width", " 5"}, "--width: not a number: \" 5\""},
        {{"--height", "7x"}, "--height: not a number: \"7x\""},
        {{"--line-pitch", "1e999"}, "--line-pitch: not a number: \"1e999\""},
        {{"--step="}, "--step: not a number: \"\""},
        {{"--origin", "1"}, "--origin: expected X,Y, got \"1\""},
        {{"--origin", "1,x"}, "--origin: not a number: \"x\""},
        {{"--origin", ",2"}, "--origin: not a number: \"\""},
        {{"--direction", "1;2"}, "--direction: expected X,Y, got \"1;2\""},
        {{"--direction=1,2,3"}, "--direction: not a number: \"2,3\""},
        {{"--width"}, "--width needs a value"},
        {{"--font", "MINCHO", "--font"}, "--font needs a value"},
        {{"--vertical=yes"}, "--vertical takes no value"},
        {{"--vertical="}, "--vertical takes no value"},
        // The alignment words as they are written, no other.
        {{"--align", "middle"}, "--align: \"middle\" is not left, center or right"},
        {{"--align=Left"}, "--align: \"Left\" is not left, center or right"},
        {{"--valign", "center"}, "--valign: \"center\" is not baseline, bottom, middle or top"},
        {{"--valign="}, "--valign: \"\" is not baseline, bottom, middle or top"},
        {{"--valign"}, "--valign needs a value"},
    };
    for (const Case& c : cases) {
        // front() needs a word to be there; every row here has at least one.
        SCOPED_TRACE(c.args.front());
        EXPECT_EQ(Refusal(c.args), c.message);
    }
}

// What is no text option stays the program's: its own options with their
// values, the operands, and everything after "--".
TEST(TextOptions, OtherWordsAreLeftToTheProgram) {
    // The "--" stands before "--height" and "-o" on purpose: read as options, "--height" would
    // take "-o" as its value. The "--" itself is not among the operands.
    const std::vector<std::string> args = {"A",  "--layer", "X", "--width=3", "-",      "-o=x", "--color=2",
                                           "B",  "--",      "--height", "-o", "--vertical"};
    TextOptions options;
    layout::OptionWords words(args);
    std::vector<std::string> own;
    while (words.Next()) {
        // When this returns true the option and its value are used up; when false the option is
        // still the current one, and its name and value can be asked for below.
        if (layout::ReadTextOption(words, options)) continue;
        own.push_back(words.name());
        // Asking for the value is what claims it: "X" is a word of its own and would otherwise
        // count as an operand, while "2" comes from behind the equals sign. "-o=x" has a single
        // dash, and its name comes back unsplit.
        if (words.name() == "--layer" || words.name() == "--color") own.push_back(words.value());
    }
    EXPECT_EQ(own, (std::vector<std::string>{"--layer", "X", "-o=x", "--color", "2"}));
    EXPECT_EQ(words.operands(), (std::vector<std::string>{"A", "-", "B", "--height", "-o", "--vertical"}));
    EXPECT_EQ(options.width, 3);
    EXPECT_FALSE(options.height);
    EXPECT_FALSE(options.vertical);
}

TEST(TextOptions, UnknownOptionIsNamedAsGiven) {
    const std::vector<std::string> args = {"--bogus=1"};
    layout::OptionWords words(args);
    ASSERT_TRUE(words.Next());
    TextOptions options;
    // The refusal below relies on this call leaving the unknown option current.
    EXPECT_FALSE(layout::ReadTextOption(words, options));
    try {
        layout::RefuseUnknownOption(words);
        ADD_FAILURE() << "no usage error";
    } catch (const layout::UsageError& error) {
        EXPECT_STREQ(error.what(), "unknown option --bogus=1 (--help lists the options)");
    }
    EXPECT_FALSE(words.Next());
}

// Height and step fall back to the width, so "--width 4" alone gives 4 for all three. A step of 0
// counts as not given here, although the options themselves keep the 0.
TEST(TextOptions, StyleTakesTheWidthWhereNoOptionSaysOtherwise) {
    struct Case {
        std::vector<std::string> args;
        double width, height, step, pitch;
        bool vertical;
    };
    const Case cases[] = {
        {{}, 10, 10, 10, 0, false},
        {{"--width", "4"}, 4, 4, 4, 0, false},
        {{"--width", "4", "--height", "6", "--step", "5"}, 4, 6, 5, 0, false},
        {{"--width", "4", "--step", "0"}, 4, 4, 4, 0, false},
        {{"--pitch", "30", "--vertical"}, 10, 10, 10, kPi / 6, true},
    };
    for (const Case& c : cases) {
        // The first row has no words, and back() on an empty vector is undefined.
        SCOPED_TRACE(c.args.empty() ? "defaults" : c.args.back());
        const layout::TextStyle s = layout::StyleOf(ReadAll(c.args));
        EXPECT_EQ(s.width, c.width);
        EXPECT_EQ(s.height, c.height);
        EXPECT_EQ(s.step, c.step);
        EXPECT_NEAR(s.pitch, c.pitch, 1e-15);
        EXPECT_EQ(s.vertical, c.vertical);
    }
}

// Lines follow each other at a right angle to the writing direction, 90 degrees clockwise from it.
// With height 4 the pitch is 1.5 * 4 = 6, so the third line lies 12 away: from 1,2 down to 1,-10,
// or for vertical writing left to -11,2.
TEST(TextOptions, LinesOneLinePitchApart) {
    struct Case {
        std::vector<std::string> args;
        double angle;
        layout::Point third;  // where the third line starts
    };
    const Case cases[] = {
        // 1.5 times the height, down.
        {{"--origin", "1,2", "--height", "4"}, 0, {1, -10}},
        // Vertical writing goes down, its lines to the left.
        {{"--origin", "1,2", "--height", "4", "--vertical"}, 3 * kPi / 2, {-11, 2}},
        {{"--line-pitch", "5", "--angle", "90"}, kPi / 2, {10, 0}},
        {{"--line-pitch", "-5"}, 0, {0, 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.back());
        const TextOptions o = ReadAll(c.args);
        const layout::LineOrigins origins(o, layout::StyleOf(o), {});
        EXPECT_NEAR(origins.angle(), c.angle, 1e-15);
        EXPECT_EQ(origins(0).x, o.origin.x);
        EXPECT_EQ(origins(0).y, o.origin.y);
        EXPECT_NEAR(origins(2).x, c.third.x, 1e-12);
        EXPECT_NEAR(origins(2).y, c.third.y, 1e-12);
    }
}

// A stop may come from building the origins or from asking for one line, so the helper does both
// inside the try and reports 0 when neither stops.
TEST(TextOptions, BeyondTheRealRangeStopsWith205) {
    auto status = [](const std::vector<std::string>& args, std::size_t line) {
        try {
            const TextOptions o = ReadAll(args);
            const layout::LineOrigins origins(o, layout::StyleOf(o), {});
            origins(line);
        } catch (const util::RunStop& stop) {
            return stop.status();
        }
        return 0;
    };
    EXPECT_EQ(status({"--line-pitch", "1e300"}, 0), 205);  // the pitch itself
    EXPECT_EQ(status({"--line-pitch", "1e37"}, 100), 205);  // a line far on
    // Ten pitches make 1e38, which still passes; the hundred above make 1e39, which does not.
    EXPECT_EQ(status({"--line-pitch", "1e37"}, 10), 0);
    EXPECT_EQ(status({"--direction", "-1,1e56"}, 0), 205);  // its slope
    // The same large number as x gives a slope of 1 / 1e56 = 1e-56, which is accepted, whereas
    // above it gave -1e56.
    EXPECT_EQ(status({"--direction", "1e56,1"}, 0), 0);
}

}  // namespace
