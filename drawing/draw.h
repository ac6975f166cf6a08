// A drawing program's text laid out into whatever takes the placed glyphs
// (a layout::PlacedSink): the font looked up, the text lines from the
// options' origin or every text of an exchange file, the font closed after.
#pragma once

#include <cstddef>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "drawing/options.h"
#include "font/codes.h"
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
//
// The font may be a stroke font (a base name) or a line font (a .lff file,
// also looked up in the system's line fonts), and so may options.fallback,
// which draws the characters the font lacks. Returns the characters that
// neither has a glyph for.
std::set<font::GlyphCode> Draw(const DrawingOptions& options, const std::vector<std::string>& lines,
                               const std::string& programDirectory, layout::PlacedSink& sink);
// The fonts of a drawing, opened once (with the same checks and errors as
// Draw), and its text laid out in them, in parts where wanted: parts of the
// lines laid out side by side, each by a drawer of its own. A drawer made
// with lineFontsOf takes that drawer's line fonts, read once, whose glyphs
// are only read (its stroke fonts are its own), and must not outlive it.
class Drawer {
public:
    Drawer(const DrawingOptions& options, const std::vector<std::string>& lines,
           const std::string& programDirectory, Drawer* lineFontsOf = nullptr);
    ~Drawer();
    Drawer(const Drawer&) = delete;
    Drawer& operator=(const Drawer&) = delete;

    // What Draw lays out: the lines, or with --exchange the exchange file.
    void All(layout::PlacedSink& sink);
    // lines[first] to lines[end - 1] alone, each placed where it stands
    // among all the lines (without --exchange).
    void Lines(std::size_t first, std::size_t end, layout::PlacedSink& sink);
    // The characters that neither font had, of all laid out so far.
    std::set<font::GlyphCode> Missing() const;

private:
    struct Fonts;
    // Runs layout, its stops turned into the run's errors as Draw's are.
    template <class Layout>
    void Laying(Layout layout);

    const DrawingOptions& options_;
    const std::vector<std::string>& lines_;
    const std::string& programDirectory_;
    std::unique_ptr<Fonts> fonts_;
};

// Tells on standard error, as program, which characters the fonts lacked
// (at most font::kMaxListedMissing by name, then their count), where the
// font is a line font or a fallback was given; nothing where none.
void ReportMissingCharacters(const std::string& program, const DrawingOptions& options,
                             const std::set<font::GlyphCode>& missing);

}  // namespace drawing
