// A converter's text drawn as line records: the text laid out by layout/
// (each glyph contour mapped into its cell, slanted, turned, moved) and its
// placed points written as line records; shared by the two runs
// (mojicad/copy_mode.h, mojicad/text_mode.h) and copy mode's workers
// (mojicad/pipeline.h).
#pragma once

#include <set>
#include <string>
#include <string_view>

#include "exchange/records.h"
#include "exchange/session.h"
#include "font/codes.h"
#include "font/line_font.h"
#include "font/stroke_font.h"
#include "layout/layout.h"
#include "mojicad/settings.h"
#include "util/number.h"
#include "util/text_file.h"

namespace mojicad {

using util::kPi;

// The angle of a direction vector (layout/layout.h).
using layout::DirectionAngle;

// What a drawing run works on; owned by the converter's main.
struct Converter {
    ConverterSettings& settings;
    exchange::ExchangeState& state;
    exchange::ExchangeSession& session;
    font::GlyphSource& font;
    // A stroke font's base name, for copy mode's workers, which read the
    // same font each on its own; empty: copy mode has none (or a line font).
    std::string fontBase = std::string();
    // The stroke font behind font (its files open before the workers'), or
    // null.
    font::StrokeFont* strokeFont = nullptr;
    // The line font behind font, or null. Its glyphs are only read, so copy
    // mode's workers share it.
    font::LineFont* lineFont = nullptr;
    // The characters of the texts that the line font has no glyph for.
    std::set<font::GlyphCode> missing = {};
};

// Notes in converter.missing the characters of the Shift-JIS text that its
// line font lacks; nothing for a stroke font.
void NoteMissingCharacters(Converter& converter, std::string_view text);

// Lays out text in style from origin at angle (radians) as line records on
// out.
void WriteTextLines(font::GlyphSource& font, std::string_view text, const layout::TextStyle& style,
                    exchange::RealPoint origin, double angle, util::OutputBuffer& out);

// The style the settings draw a text with.
layout::TextStyle StyleOf(const ConverterSettings& s);

// Lays out settings.drawText from origin at angle (radians); leaves the text
// empty.
void LayoutText(Converter& converter, exchange::RealPoint origin, double angle);

}  // namespace mojicad
