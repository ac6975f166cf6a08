#include "drawing/draw.h"

#include "drawing/inputs.h"
#include "drawing/output.h"
#include "exchange/text_items.h"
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

// The base name of the font's files, found and checked: there, no outline
// font, and neither of its files the output.
std::string FontBase(const DrawingOptions& o, const std::string& programDirectory) {
    const std::string& fontBase = o.text.fontBase;
    const std::string base = util::LocateFontBase(fontBase, programDirectory);
    if (!util::FileExists(platform::FindFileIgnoringCase(base + ".qs1"))) {
        if (IsOutlineFontFile(fontBase)) {
            throw UsageError("--font " + fontBase +
                             " is a TrueType or OpenType font; make a stroke font of it with mojifont first "
                             "(mojifont " + fontBase + " BASE, then --font BASE)");
        }
        throw UsageError(util::FontNotFoundHint(base + ".qs1", programDirectory, true));
    }
    for (const char* extension : {".qs1", ".qs2"}) {
        CheckOutputIsNoInput(o.output, platform::FindFileIgnoringCase(base + extension), "font file");
    }
    return base;
}

void DrawExchangeFile(const std::string& path, font::StrokeFont& font, layout::TextStyle style,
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

void Draw(const DrawingOptions& o, const std::vector<std::string>& lines, const std::string& programDirectory,
          layout::PlacedSink& sink) {
    const std::string base = FontBase(o, programDirectory);
    unsigned char buffer[1024];
    font::StrokeFont font;
    font.SetFont(base, buffer, sizeof buffer);

    const layout::TextStyle style = layout::StyleOf(o.text);
    try {
        if (o.exchange) {
            DrawExchangeFile(*o.exchange, font, style, sink);
        } else {
            const layout::LineOrigins origins(o.text, style);
            for (std::size_t k = 0; k < lines.size(); ++k) {
                layout::LayoutText(font, lines[k], style, origins(k), origins.angle(), sink);
            }
        }
    } catch (const util::RunStop& stop) {
        font.CloseFont();
        if (stop.kind() == util::RunStop::Kind::FontNotFound) {
            throw UsageError(util::FontNotFoundHint(stop.fileName(), programDirectory, false));
        }
        // A font file that fails to read, or a point beyond the real range.
        const bool overflow = stop.status() == 205;
        throw util::Failure(stop.status(), (overflow ? std::string("cannot lay out the text") : "cannot read the font " + base) +
                                               ": " + stop.reason());
    }
    font.CloseFont();
}

}  // namespace drawing
