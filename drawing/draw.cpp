#include "drawing/draw.h"

#include <optional>

#include "drawing/inputs.h"
#include "drawing/output.h"
#include "exchange/text_items.h"
#include "font/fallback.h"
#include "font/line_font.h"
#include "font/stroke_font.h"
#include "platform/platform.h"
#include "util/files.h"
#include "util/program.h"
#include "util/run_stop.h"

namespace drawing {

using layout::UsageError;

namespace {

// True when name is what mojifont reads rather than a stroke font's base
// name: it ends in .ttf, .otf, .ttc or .otc, or the file begins with a
// TrueType, OpenType or collection signature.
bool IsOutlineFontFile(const std::string& name) {
    std::string extension = name.size() >= 4 ? name.substr(name.size() - 4) : std::string();
    for (char& c : extension) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    if (extension == ".ttf" || extension == ".otf" || extension == ".ttc" || extension == ".otc") return true;
    platform::File file;
    unsigned char start[4] = {};
    if (!file.OpenRead(name) || file.Read(start, sizeof start) != 4) return false;
    const std::string tag(reinterpret_cast<const char*>(start), 4);
    return tag == std::string("\0\1\0\0", 4) || tag == "OTTO" || tag == "true" || tag == "ttcf";
}

// The base name of a stroke font's files, found and checked: there, no
// outline font, and neither of its files the output. option names the
// option that gave the name, for the messages.
std::string FontBase(const DrawingOptions& o, const std::string& fontBase, const std::string& programDirectory,
                     const std::string& option) {
    const std::string base = util::LocateFontBase(fontBase, programDirectory);
    if (!util::FileExists(platform::FindFileIgnoringCase(base + ".qs1"))) {
        if (IsOutlineFontFile(fontBase)) {
            throw UsageError(option + " " + fontBase +
                             " is a TrueType or OpenType font; make a stroke font of it with mojifont first "
                             "(mojifont " + fontBase + " BASE, then " + option + " BASE)");
        }
        throw UsageError(util::FontNotFoundHint(base + ".qs1", programDirectory, true));
    }
    for (const char* extension : {".qs1", ".qs2"}) {
        CheckOutputIsNoInput(o.output, platform::FindFileIgnoringCase(base + extension), "font file");
    }
    return base;
}

// A font of either kind, as a name of --font or --fallback gives it: a
// stroke font (its files opened as its glyphs are needed) or a line font
// (read whole here, or the one of same, whose glyphs are only read).
class NamedFont {
public:
    NamedFont(const DrawingOptions& o, const std::string& name, const std::string& programDirectory,
              const std::string& option, NamedFont* same = nullptr) {
        if (same != nullptr && same->line_ != nullptr) {
            line_ = same->line_;
            name_ = same->name_;
        } else if (util::IsLineFontName(name)) {
            const std::string path = util::LocateLineFont(name, programDirectory);
            if (platform::ProbeForReading(path) == platform::Probe::Missing) {
                throw UsageError(util::LineFontNotFoundHint(name, programDirectory));
            }
            CheckOutputIsNoInput(o.output, path, "font file");
            try {
                ownLine_.emplace(font::LineFont::Load(path));
                line_ = &*ownLine_;
            } catch (const util::RunStop& stop) {
                throw util::Failure(stop.status(), "cannot read the font " + path + ": " + stop.reason());
            }
            name_ = path;
        } else {
            name_ = FontBase(o, name, programDirectory, option);
            stroke_.SetFont(name_, buffer_, sizeof buffer_);
        }
    }
    ~NamedFont() { stroke_.CloseFont(); }
    NamedFont(const NamedFont&) = delete;
    NamedFont& operator=(const NamedFont&) = delete;

    font::GlyphSource& glyphs() { return line_ != nullptr ? static_cast<font::GlyphSource&>(*line_) : stroke_; }
    // The base name or the file, as the messages name the font.
    const std::string& name() const { return name_; }

private:
    unsigned char buffer_[1024];
    font::StrokeFont stroke_;
    std::optional<font::LineFont> ownLine_;
    font::LineFont* line_ = nullptr;  // ownLine_'s, or a font shared
    std::string name_;
};

void DrawExchangeFile(const std::string& path, font::GlyphSource& font, layout::TextStyle style,
                      layout::PlacedSink& sink) {
    exchange::TextItemReader items;
    const std::string reading = "cannot read " + path;
    Doing(reading, [&] { items.Open(path); });
    exchange::TextItem item;
    for (;;) {
        bool more = false;
        Doing(reading, [&] { more = items.Next(item); });
        if (!more) break;
        if (item.kind == exchange::TextItem::Kind::Text) {
            style.vertical = item.vertical;
            layout::LayoutText(font, item.text, style, {item.x, item.y}, layout::DirectionAngle(item.dx, item.dy),
                               sink);
        } else {
            layout::TextTypeSizes(item.width, item.height, item.gap, item.scale, style);
        }
    }
    Doing(reading, [&] { items.Close(); });
}

}  // namespace

struct Drawer::Fonts {
    Fonts(const DrawingOptions& o, const std::string& programDirectory, Fonts* same)
        : first(o, o.text.fontBase, programDirectory, "--font", same ? &same->first : nullptr),
          second(o.fallback ? std::make_unique<NamedFont>(o, *o.fallback, programDirectory, "--fallback",
                                                          same ? same->second.get() : nullptr)
                            : nullptr),
          font(first.glyphs(), second ? &second->glyphs() : nullptr),
          style(layout::StyleOf(o.text)) {}

    NamedFont first;
    std::unique_ptr<NamedFont> second;
    font::FallbackFont font;
    const layout::TextStyle style;
    std::optional<layout::LineOrigins> origins;  // of the lines, once they are laid out
};

Drawer::Drawer(const DrawingOptions& options, const std::vector<std::string>& lines,
               const std::string& programDirectory, Drawer* lineFontsOf)
    : options_(options),
      lines_(lines),
      programDirectory_(programDirectory),
      fonts_(std::make_unique<Fonts>(options, programDirectory, lineFontsOf ? lineFontsOf->fonts_.get() : nullptr)) {}

Drawer::~Drawer() = default;

template <class Layout>
void Drawer::Laying(Layout layout) {
    try {
        layout();
    } catch (const util::RunStop& stop) {
        if (stop.kind() == util::RunStop::Kind::FontNotFound) {
            throw UsageError(util::FontNotFoundHint(stop.fileName(), programDirectory_, false));
        }
        // A font file that fails to read, or a point beyond the real range.
        const bool overflow = stop.status() == 205;
        const Fonts& f = *fonts_;
        const std::string base = f.second ? f.first.name() + " or " + f.second->name() : f.first.name();
        throw util::Failure(stop.status(), (overflow ? std::string("cannot lay out the text")
                                                     : "cannot read the font " + base) +
                                               ": " + stop.reason());
    }
}

void Drawer::All(layout::PlacedSink& sink) {
    if (options_.exchange) {
        Laying([&] { DrawExchangeFile(*options_.exchange, fonts_->font, fonts_->style, sink); });
    } else {
        Lines(0, lines_.size(), sink);
    }
}

void Drawer::Lines(std::size_t first, std::size_t end, layout::PlacedSink& sink) {
    Laying([&] {
        Fonts& f = *fonts_;
        if (!f.origins) f.origins.emplace(options_.text, f.style, lines_);
        for (std::size_t k = first; k < end && k < lines_.size(); ++k) {
            layout::LayoutText(f.font, lines_[k], f.style, (*f.origins)(k), f.origins->angle(), sink);
        }
    });
}

std::set<font::GlyphCode> Drawer::Missing() const { return fonts_->font.Missing(); }

std::set<font::GlyphCode> Draw(const DrawingOptions& o, const std::vector<std::string>& lines,
                               const std::string& programDirectory, layout::PlacedSink& sink) {
    Drawer drawer(o, lines, programDirectory);
    drawer.All(sink);
    return drawer.Missing();
}

void ReportMissingCharacters(const std::string& program, const DrawingOptions& o,
                             const std::set<font::GlyphCode>& missing) {
    // A stroke font's missing glyphs have always drawn nothing unremarked.
    if (missing.empty() || (!util::IsLineFontName(o.text.fontBase) && !o.fallback)) return;
    const std::string fonts = o.fallback ? o.text.fontBase + " nor " + *o.fallback : o.text.fontBase;
    platform::WriteStandardError(program + ": " + fonts + " has no glyph for " +
                                 platform::Utf8ToTextEncoding(font::MissingCharactersList(missing)));
}

}  // namespace drawing
