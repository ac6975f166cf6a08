// A drawing program's text laid out into whatever takes the placed glyphs
// (a layout::PlacedSink): the stroke font looked up, the text lines from the
// options' origin or every text of an exchange file, the font closed after.
#pragma once

#include <string>
#include <vector>

#include "drawing/options.h"
#include "layout/layout.h"

namespace drawing {

// Lays out lines (TextLines), or with --exchange every "ch" and "cv" record
// of the exchange file sized by the text types before it, into sink, in the
// font of options.text.fontBase as util::LocateFontBase finds it from
// programDirectory. Usage errors, before anything is laid out, for a font
// that is not there (a TrueType or OpenType file named as one gets the
// mojifont hint) or whose files are the output; a font file that fails to
// open later is a usage error with the names tried. A font file or the
// exchange file that fails to read, and a point beyond the real type's
// range, end the run with util::Failure.
void Draw(const DrawingOptions& options, const std::vector<std::string>& lines, const std::string& programDirectory,
          layout::PlacedSink& sink);

}  // namespace drawing
