// A sink for the glyph walk that keeps what it is handed: the contours, how
// often each kind of call came, and a log of the calls in order
// ("S(x,y) P(x,y) E G").
#pragma once

#include <string>

#include "font/font_writer.h"
#include "font/glyph_source.h"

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

}  // namespace testing_support
