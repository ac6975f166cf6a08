/*
 * Turns a command line into one plotted file. The options are read first and then checked as a
 * whole against the output format, since an option's fitness may depend on another given after it.
 * The layout pushes points into a sink: GlyphFeeder gathers them glyph by glyph, has the strokes
 * joined and ordered, and passes the result to the format's writer. SVG needs the drawing's size
 * before its first byte, so its text is laid out twice, first into BoundsSink and then into the
 * writer. Usage errors from any stage leave as a failure with status 2.
 */
#include "mojiplot/program.h"

#include <cmath>
#include <memory>
#include <optional>
#include <set>

#include "drawing/draw.h"
#include "drawing/inputs.h"
#include "drawing/options.h"
#include "drawing/output.h"
#include "layout/layout.h"
#include "layout/text_options.h"
#include "util/program.h"
#include "util/run_stop.h"
#include "writers/gcode.h"
#include "writers/glyph_collector.h"
#include "writers/hpgl.h"
#include "writers/paths.h"
#include "writers/picture.h"
#include "writers/plot.h"
#include "writers/plot_svg.h"

namespace mojiplot {

using layout::Native;
using layout::UsageError;
using writers::PlotFormat;

namespace {

// The most bytes of the text in the G-code's header.
constexpr std::size_t kHeaderTextBytes = 200;

// The defaults named here are plain text: one changed in Options or in the writers' settings has
// to be changed here by hand.
std::string Usage() {
    return std::string("usage: mojiplot [options] TEXT... -o out.gcode|out.plt|out.svg\n"
                       "       mojiplot --exchange FILE [options] -o OUT\n"
                       "       mojiplot --format gcode|hpgl|svg [options] TEXT... > OUT\n"
                       "Writes text as the paths a machine cuts, engraves or plots, in mm: closed outlines\n"
                       "closed, a line font's strokes as they are, strokes that continue one another in one\n"
                       "pen-down run.\n") +
           drawing::OptionsHelp(
               "  --format F            gcode, hpgl or svg (default: by the extension of -o: .gcode .nc\n"
               "                        .ngc .tap, .plt .hpgl .hpg, .svg; needed for standard output)\n"
               "  --order O             short (default: nearest path next, holes before the outline\n"
               "                        around them) or font (the font's own order)\n"
               "  --machine M           G-code for a mill (default) or a laser\n"
               "  --feed F              mm/min of the cut moves (default 600)\n"
               "  --safe-z Z            mill: height of the travel moves (default 5)\n"
               "  --depth Z             mill: height of the cut (default -0.2)\n"
               "  --plunge F            mill: mm/min going down to the depth (default 200)\n"
               "  --spindle RPM         mill: start the spindle (M3 S RPM) and stop it at the end (M5)\n"
               "  --power S             laser: power S of the cut moves (needed with --machine laser)\n"
               "  --constant-power      laser: M3 (constant power) instead of M4 (dynamic power)\n"
               "  --fill                SVG: fill closed outlines (even-odd rule) instead of outlining them\n");
}

// What the command line said, not yet checked for sense. The three lists keep option names as
// given, so that CheckFormat can judge them once format and machine are known, whichever came
// first: "--power 50 --machine laser" is as good as the reverse.
struct Options {
    drawing::DrawingOptions drawing;
    // Empty until --format is given; the extension of the output's name then decides.
    std::optional<PlotFormat> format;
    writers::PathOrder order = writers::PathOrder::kShort;
    writers::GcodeSettings gcode;
    // Needed beside the value, because 0 is a power the user may give.
    bool powerGiven = false;
    writers::PlotSvgSettings svg;
    std::vector<std::string> millOptions;   // given, of the mill's alone
    std::vector<std::string> laserOptions;  // given, of the laser's alone
    std::vector<std::string> gcodeOptions;  // given, of G-code's alone
};

// A number of an option within lowest to highest.
double Number(layout::OptionWords& words, double lowest, double highest) {
    // Fetched in a statement of its own: the order in which a call's arguments are evaluated is
    // unspecified, and value() is one of them below.
    const std::string name = words.name();
    return layout::OptionNumberIn(name, words.value(), lowest, highest);
}

// Reads the words without comparing options with one another; that is CheckFormat's part. An
// option handled here and given twice keeps its last value.
Options ReadOptions(const std::vector<std::string>& args) {
    Options o;
    layout::OptionWords words(args);
    while (words.Next()) {
        // The shared drawing options get the first look at a word, so a name they accept never
        // reaches the chain below.
        if (drawing::ReadDrawingOption(words, o.drawing)) continue;
        const std::string name = words.name();
        if (name == "--format") {
            const std::string value = words.value();
            if (value == "gcode") {
                o.format = PlotFormat::kGcode;
            } else if (value == "hpgl") {
                o.format = PlotFormat::kHpgl;
            } else if (value == "svg") {
                o.format = PlotFormat::kSvg;
            } else {
                throw UsageError("--format: \"" + Native(value) + "\" is none of gcode, hpgl, svg");
            }
        } else if (name == "--order") {
            const std::string value = words.value();
            if (value == "short") {
                o.order = writers::PathOrder::kShort;
            } else if (value == "font") {
                o.order = writers::PathOrder::kFont;
            } else {
                throw UsageError("--order: \"" + Native(value) + "\" is neither short nor font");
            }
        } else if (name == "--machine") {
            const std::string value = words.value();
            if (value == "mill") {
                o.gcode.machine = writers::Machine::kMill;
            } else if (value == "laser") {
                o.gcode.machine = writers::Machine::kLaser;
            } else {
                throw UsageError("--machine: \"" + Native(value) + "\" is neither mill nor laser");
            }
            // Recorded even for the default machine: "--machine mill" with SVG is refused, not
            // ignored.
            o.gcodeOptions.push_back(name);
        } else if (name == "--feed") {
            o.gcode.feed = Number(words, 0.001, 1e6);
            o.gcodeOptions.push_back(name);
        } else if (name == "--safe-z") {
            // Heights may be negative. Whether this one lies above --depth can be told only after
            // both are read, so CheckFormat compares them.
            o.gcode.safeZ = Number(words, -1e4, 1e4);
            o.millOptions.push_back(name);
        } else if (name == "--depth") {
            o.gcode.depth = Number(words, -1e4, 1e4);
            o.millOptions.push_back(name);
        } else if (name == "--plunge") {
            o.gcode.plunge = Number(words, 0.001, 1e6);
            o.millOptions.push_back(name);
        } else if (name == "--spindle") {
            o.gcode.spindle = Number(words, 1, 1e6);
            o.millOptions.push_back(name);
        } else if (name == "--power") {
            o.gcode.power = Number(words, 0, 1e6);
            o.powerGiven = true;
            o.laserOptions.push_back(name);
        } else if (name == "--constant-power") {
            o.gcode.constantPower = words.flag();
            o.laserOptions.push_back(name);
        } else if (name == "--fill") {
            // No list entry is needed: the setting itself tells CheckFormat that --fill was given.
            o.svg.fill = words.flag();
        } else {
            layout::RefuseUnknownOption(words);
        }
    }
    // Taken after the loop, when all the words have been sorted into options and operands.
    o.drawing.texts = words.operands();
    return o;
}

// The format asked for, or the one of the output's name; usage errors for
// the options that do not go with it.
PlotFormat CheckFormat(const Options& o) {
    PlotFormat format = PlotFormat::kGcode;
    // An explicit --format wins over the extension: "--format svg -o a.plt" writes SVG.
    if (o.format) {
        format = *o.format;
    } else if (!o.drawing.output) {
        throw UsageError("standard output needs --format gcode, hpgl or svg");
    } else if (!writers::FormatOfFileName(*o.drawing.output, format)) {
        throw UsageError("-o " + *o.drawing.output +
                         ": no format of its extension (.gcode .nc .ngc .tap, .plt .hpgl .hpg, .svg): give --format");
    }
    const bool gcode = format == PlotFormat::kGcode;
    const bool mill = o.gcode.machine == writers::Machine::kMill;
    // Only the first offending option is named, and this list is looked at before the other two:
    // "--format svg --power 5 --machine laser" complains of --machine, although --power came
    // first.
    if (!gcode && !o.gcodeOptions.empty()) throw UsageError(o.gcodeOptions[0] + " is for G-code only");
    // Refused for other formats and for a laser alike: "--machine laser --depth -1" ends here with
    // --depth in the message.
    if (!(gcode && mill) && !o.millOptions.empty()) {
        throw UsageError(o.millOptions[0] + " is for G-code for a mill only (--machine mill)");
    }
    if (!(gcode && !mill) && !o.laserOptions.empty()) {
        throw UsageError(o.laserOptions[0] + " is for G-code for a laser only (--machine laser)");
    }
    // A laser's power has no default that the user could be left to rely on, so its absence is an
    // error.
    if (gcode && !mill && !o.powerGiven) throw UsageError("--machine laser needs --power S, the laser's power");
    // Equal heights are refused too, as the travel moves would then run at cutting height. A value
    // left out counts with its default: "--safe-z -1" alone fails against the depth of -0.2.
    if (gcode && mill && !(o.gcode.safeZ > o.gcode.depth)) {
        throw UsageError("--safe-z must lie above --depth");
    }
    if (o.svg.fill && format != PlotFormat::kSvg) throw UsageError("--fill is for SVG only");
    return format;
}

// The G-code's header: what was drawn, and in which font.
std::vector<std::string> HeaderComments(const drawing::DrawingOptions& d) {
    std::string text;
    // An exchange file's name stands alone; otherwise texts and file are joined, as in "A / B /
    // file list.txt".
    if (d.exchange) {
        text = "exchange file " + *d.exchange;
    } else {
        for (const std::string& t : d.texts) text += (text.empty() ? "" : " / ") + t;
        if (d.file) text += (text.empty() ? "file " : " / file ") + *d.file;
    }
    if (text.size() > kHeaderTextBytes) {
        // Cut before a character of UTF-8, not inside it.
        std::size_t size = kHeaderTextBytes;
        while (size > 0 && (static_cast<unsigned char>(text[size]) & 0xc0) == 0x80) --size;
        // With a three-byte character at bytes 199 to 201, text[200] is a continuation byte and
        // text[199] is not, so 199 bytes stay and the dots make 202. text[200] exists because the
        // text is longer than 200 bytes.
        text.resize(size);
        text += "...";
    }
    std::string font = "font " + d.text.fontBase;
    if (d.fallback) font += ", fallback " + *d.fallback;
    return {"mojiplot: " + text, font};
}

// As the line records do: a point beyond the real type's range ends the run
// with run-time error 205.
layout::Point InRange(layout::Point p) { return {util::InRealRange(p.x), util::InRealRange(p.y)}; }

// The first pass of the SVG: the box of every point.
class BoundsSink : public layout::PlacedSink {
public:
    // This pass runs before WriteOutput, so for SVG a point out of range stops the run before any
    // output is begun.
    void ContourStart(layout::Point p) override { box.Add(InRange(p)); }
    void ContourPoint(layout::Point p) override { box.Add(InRange(p)); }
    void ContourEnd(font::ContourKind) override {}

    // Stays in its start state for G-code and HPGL, and for a text that draws no point.
    writers::Box box;
};

// Joins each glyph's strokes, orders its paths from where the pen stands and
// hands them to the writer; nothing of a glyph is kept after it.
class GlyphFeeder : public writers::GlyphCollector {
public:
    // Only a reference to the writer is kept, so the writer must outlive the feeder.
    GlyphFeeder(writers::PlotWriter& writer, writers::PathOrder order) : writer_(writer), order_(order) {}

    // Start goes first, so that the writer's Begin precedes any Glyph call that the base class
    // leads to.
    void GlyphEnd() override {
        Start();
        writers::GlyphCollector::GlyphEnd();
    }
    // After the last glyph.
    void Finish() {
        // For a text without a single glyph this is the call that begins the file, so End always
        // follows a Begin.
        Start();
        writer_.End();
    }

private:
    // closed runs parallel to contours: entry k tells whether contour k is closed. The contours
    // are moved out of the caller's array, worked on, and moved back.
    void OnGlyph(writers::Contour* contours, std::size_t count, const std::vector<bool>& closed) override {
        // glyph_ is reused, so what the previous glyph left must go or it would be plotted again.
        glyph_.clear();
        for (std::size_t k = 0; k < count; ++k) glyph_.contours.push_back(std::move(contours[k]));
        glyph_.closed = closed;
        // Joining comes before ordering, so that whole pen-down runs are ordered and not their
        // pieces. pen_ carries over from glyph to glyph, and OrderPaths is the only step that is
        // given it.
        writers::JoinStrokes(glyph_);
        writers::OrderPaths(glyph_, order_, pen_);
        writer_.Glyph(glyph_);
        // The room goes back for the next glyph (joining leaves fewer).
        for (std::size_t k = 0; k < glyph_.size(); ++k) contours[k] = std::move(glyph_.contours[k]);
    }
    // The file's start, once the layout has begun (after the fonts' usage
    // errors).
    void Start() {
        // Runs before each glyph and at the end, but begins the file once.
        if (!started_) writer_.Begin();
        started_ = true;
    }

    writers::PlotWriter& writer_;
    writers::PathOrder order_;
    layout::Point pen_;  // the drawing's origin before the first glyph
    writers::GlyphPaths glyph_;
    bool started_ = false;
};

// The order of the steps matters: every check that needs only the options comes before the output
// is opened.
int Run(const std::vector<std::string>& args, const std::string& programDirectory, util::OutputBuffer& out) {
    Options o = ReadOptions(args);
    // Help is answered before CheckFormat, which would otherwise refuse a bare help request for
    // its missing --format.
    if (o.drawing.help) {
        out.Append(Usage());
        return 0;
    }
    const PlotFormat format = CheckFormat(o);
    const std::vector<std::string> lines = drawing::TextLines(o.drawing, "mojiplot");
    o.gcode.comments = HeaderComments(o.drawing);

    // The SVG's size comes first: the text is laid out once for its box.
    BoundsSink bounds;
    // Both layouts must get the same options and lines, or the box would not fit what is written.
    // The missing characters found here are dropped, since the second layout finds them again.
    if (format == PlotFormat::kSvg) drawing::Draw(o.drawing, lines, programDirectory, bounds);

    // Declared outside the callback, because the report is made after WriteOutput has returned.
    std::set<font::GlyphCode> missing;
    drawing::WriteOutput(o.drawing.output, out, [&](util::OutputBuffer& into) {
        std::unique_ptr<writers::PlotWriter> writer;
        if (format == PlotFormat::kGcode) {
            writer = std::make_unique<writers::GcodeWriter>(o.gcode, into);
        } else if (format == PlotFormat::kHpgl) {
            writer = std::make_unique<writers::HpglWriter>(into);
        } else {
            writer = std::make_unique<writers::PlotSvgWriter>(bounds.box, o.svg, into);
        }
        // Declared after the writer, so it is destroyed before the writer it refers to.
        GlyphFeeder feeder(*writer, o.order);
        missing = drawing::Draw(o.drawing, lines, programDirectory, feeder);
        // Must be called: the feeder has no destructor that would end the file.
        feeder.Finish();
    });
    // Missing characters are reported but do not change the exit status, which stays 0.
    drawing::ReportMissingCharacters("mojiplot", o.drawing, missing);
    return 0;
}

}  // namespace

// Only usage errors are converted; other exceptions from Run pass on to the caller unchanged.
int PlotMain(const std::vector<std::string>& args, const std::string& programDirectory, util::OutputBuffer& out) {
    try {
        return Run(args, programDirectory, out);
    } catch (const UsageError& error) {
        // As a failure, which drops what is buffered for standard output: a
        // usage error may come once the file has begun (a point beyond the
        // plotter's range).
        throw util::Failure(2, error.what());
    }
}

}  // namespace mojiplot
