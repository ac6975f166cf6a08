// SVG for laser software: the glyphs' paths in mm, one path element per
// glyph, outlined with a thin stroke and no fill, or (fill) its closed
// contours filled by the even-odd rule for engraving their areas, its open
// strokes stroked in a path of their own. The picture is the drawing's box,
// widened by half the stroke all round, and its size is given in mm (1 user
// unit = 1 mm); y is turned over (SVG y = -y), so that the text reads
// upright. Coordinates have three decimals; lines end in LF.
#pragma once

#include "writers/picture.h"
#include "writers/plot.h"

namespace writers {

struct PlotSvgSettings {
    bool fill = false;
    double strokeWidth = 0.1;  // mm
};

class PlotSvgWriter : public PlotWriter {
public:
    // bounds: of every point that will come (empty: a picture of the stroke's
    // size at 0,0).
    PlotSvgWriter(const Box& bounds, const PlotSvgSettings& settings, util::OutputBuffer& out);
    void Begin() override;
    void Glyph(const GlyphPaths& glyph) override;
    void End() override;

protected:
    void Lift() override {}
    void TravelTo(layout::Point p) override;
    void Lower() override {}
    void CutTo(layout::Point p) override;
    void Close(layout::Point) override;

private:
    // One path element of the glyph's closed paths (closed) or open ones.
    void AppendElement(const GlyphPaths& glyph, bool closed, bool filled);
    // Appends the path command and the point, y turned over.
    void AppendPoint(const char* command, layout::Point p);

    Box bounds_;
    PlotSvgSettings settings_;
    bool first_ = true;  // nothing written yet of the path data
};

}  // namespace writers
