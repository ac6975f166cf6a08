// The converter's drawing runs: the text laid out by layout/ (each glyph
// contour mapped into its cell, slanted, turned, moved) and its placed points
// written as line records.
#pragma once

#include "exchange/records.h"
#include "exchange/session.h"
#include "font/codes.h"
#include "font/stroke_font.h"
#include "layout/layout.h"
#include "mojicad/settings.h"
#include "util/number.h"

namespace mojicad {

using util::kPi;

// The angle of a direction vector (layout/layout.h).
using layout::DirectionAngle;

// What a drawing run works on; owned by the converter's main.
struct Converter {
    ConverterSettings& settings;
    exchange::ExchangeState& state;
    exchange::ExchangeSession& session;
    font::StrokeFont& font;
};

// Lays out settings.drawText from origin at angle (radians); leaves the text
// empty.
void LayoutText(Converter& converter, exchange::RealPoint origin, double angle);

// Converts the text records of the incoming exchange file.
void RunCopyMode(Converter& converter);

// Draws the command-line text at the host's point 1.
void RunTextMode(Converter& converter);

}  // namespace mojicad
