// What the mojifont tests share: reading a glyph back, and the source fonts: installed by scripts/install-deps.sh
// (IPA Gothic, IPA Mincho, DejaVu Sans). A test built on one that is missing
// skips, except with CI=true, where every source font must be there and the
// test fails instead.
#pragma once

#include <cstdlib>
#include <string>

#include "font/font_writer.h"
#include "font/glyph_source.h"
#include "font/stroke_font.h"
#include "tests/outline_recorder.h"
#include "tests/test_support.h"

namespace mojifont_tests {

inline bool InCi() {
    const char* ci = std::getenv("CI");
    return ci != nullptr && std::string(ci) == "true";
}

// A glyph as read back from a stroke font.
struct ReadBack {
    bool present = false;
    font::GlyphOutline contours;
};

inline ReadBack ReadGlyph(const std::string& base, font::GlyphCode code) {
    unsigned char buffer[1024];
    font::StrokeFont reader;
    reader.SetFont(base, buffer, sizeof buffer);
    ReadBack glyph;
    testing_support::OutlineRecorder recorder;
    glyph.present = reader.WalkGlyph(code, recorder);
    glyph.contours = recorder.outline;
    reader.CloseFont();
    return glyph;
}

}  // namespace mojifont_tests

// In a test: skips it (fails it with CI=true) when the source font, anything
// with a label and a path, is not installed.
#define REQUIRE_FONT(font)                                                                   \
    do {                                                                                     \
        if (testing_support::PathExists((font).path)) break;                                 \
        if (mojifont_tests::InCi())                                                          \
            FAIL() << (font).label << " is not installed at " << (font).path                 \
                   << "; with CI=true the tests built on it must run";                       \
        GTEST_SKIP() << (font).label << " is not installed at " << (font).path               \
                     << "; it is the source font of this test";                              \
    } while (0)
