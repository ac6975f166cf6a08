// Sinks for the tests that keep what they are handed. OutlineRecorder, for
// the glyph walk: the contours, how often each kind of call came, and a log
// of the calls in order ("S(x,y) P(x,y) E G", O for an open end). PlacedLog,
// for the layout: the placed points, and a log "S P O G ": a start, a point,
// an open end (E: a closed one), a glyph's end.
#pragma once

#include <string>

#include <vector>

#include "font/font_writer.h"
#include "font/glyph_source.h"
#include "layout/layout.h"

namespace testing_support {

class OutlineRecorder : public font::OutlineSink {
public:
    void ContourStart(int x, int y) override {
        log += "S(" + std::to_string(x) + "," + std::to_string(y) + ") ";
        outline.push_back({{x, y}});
    }
    void ContourPoint(int x, int y) override {
        log += "P(" + std::to_string(x) + "," + std::to_string(y) + ") ";
        if (outline.empty()) {
            log += "<point outside a contour> ";
            return;
        }
        outline.back().push_back({x, y});
    }
    void ContourEnd(font::ContourKind kind) override {
        log += kind == font::ContourKind::kClosed ? "E " : "O ";
        ++contourEnds;
    }
    void GlyphEnd() override {
        log += "G";
        ++glyphEnds;
    }

    std::string log;
    font::GlyphOutline outline;
    int contourEnds = 0;
    int glyphEnds = 0;
};

class PlacedLog : public layout::PlacedSink {
public:
    void ContourStart(layout::Point p) override {
        log += "S ";
        points.push_back(p);
    }
    void ContourPoint(layout::Point p) override {
        log += "P ";
        points.push_back(p);
    }
    void ContourEnd(font::ContourKind kind) override { log += kind == font::ContourKind::kClosed ? "E " : "O "; }
    void GlyphEnd() override { log += "G "; }

    std::string log;
    std::vector<layout::Point> points;
};

}  // namespace testing_support
