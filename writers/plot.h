// The writers of a machine's file (G-code, HPGL, SVG for laser software):
// the glyphs' paths, ordered for cutting (writers::OrderPaths), handed over
// glyph by glyph and written as they come, in mm.
#pragma once

#include <cstddef>
#include <string>

#include "layout/layout.h"
#include "util/text_file.h"
#include "writers/paths.h"

namespace writers {

// Begin once, Glyph for each glyph in cutting order, End once. The pen (the
// tool, the laser, the plotter's pen) is carried from path to path: a path
// that starts where the last one ended is drawn on in the same pen-down run,
// without a lift; every other path begins with a lift (where the pen is
// down), a travel move to its start and the pen lowered there. A closed path
// is drawn back to its first point; a path of one point is a dot (the pen
// lowered and lifted), one without points draws nothing.
class PlotWriter {
public:
    explicit PlotWriter(util::OutputBuffer& out) : out_(out) {}
    virtual ~PlotWriter() = default;
    PlotWriter(const PlotWriter&) = delete;
    PlotWriter& operator=(const PlotWriter&) = delete;

    virtual void Begin() = 0;
    virtual void Glyph(const GlyphPaths& glyph);
    // Ends the last run and the file.
    virtual void End() = 0;

protected:
    // The path's moves: Lift (only where the pen is down), TravelTo its start
    // and Lower, unless it goes on from the pen; CutTo each further point,
    // Close for a closed path.
    void DrawPath(const Contour& path, bool closed);
    // Lifts the pen where it is down.
    void EndRun();
    bool PenDown() const { return down_; }
    // The next path starts a new run even where it starts at the pen.
    void Interrupt() { continued_ = false; }

    virtual void Lift() = 0;
    virtual void TravelTo(layout::Point p) = 0;
    virtual void Lower() = 0;
    virtual void CutTo(layout::Point p) = 0;
    virtual void Close(layout::Point first) { CutTo(first); }

    // Appends x with decimals digits after the point (writers::FixedText).
    void AppendFixed(double x, int decimals, bool trimZeros = false);
    // The same written at text (kFixedTextSize bytes of room), for a line
    // put together before it is appended; returns the end.
    static char* PutFixed(char* text, double x, int decimals);

    util::OutputBuffer& out_;

private:
    layout::Point pen_;
    bool down_ = false;
    bool continued_ = false;  // a path starting at pen_ may go on from it
};

// The file formats of mojiplot.
enum class PlotFormat { kGcode, kHpgl, kSvg };

// The format of an output file by its name's extension (any case): .gcode,
// .nc, .ngc, .tap G-code; .plt, .hpgl, .hpg HPGL; .svg SVG. False for any
// other.
bool FormatOfFileName(const std::string& name, PlotFormat& format);

}  // namespace writers
