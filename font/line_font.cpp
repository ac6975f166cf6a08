#include "font/line_font.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "font/jis_unicode.h"
#include "platform/platform.h"

namespace font {

namespace {

// "<what> <path>: <the system's reason>", the reason taken before anything
// else can overwrite it.
std::string Failure(const char* what, const std::string& path) {
    const int native = platform::LastNativeError();
    return std::string(what) + " " + path + ": " + platform::ErrorText(native);
}

// Rounds and clamps a grid coordinate; clamping first keeps a far point
// (coordinates reach 10^6 font units and more on an arc) within int.
int GridCoordinate(double value, int last) {
    return static_cast<int>(std::lround(std::clamp(value, 0.0, static_cast<double>(last))));
}

// The fallback of a full-width form or the ideographic space; 0 for others.
char32_t NarrowForm(char32_t cp) {
    if (cp >= 0xFF01 && cp <= 0xFF5E) return cp - 0xFF01 + 0x21;
    if (cp == 0x3000) return 0x20;
    return 0;
}

}  // namespace

LineFontGridPoint LineFontToGrid(LffPoint p) {
    return {GridCoordinate(kLineFontOffsetX + kLineFontScale * p.x, 1022),
            GridCoordinate(kLineFontOffsetY - kLineFontScale * p.y, 1023)};
}

std::optional<LineFont> LineFont::FromText(std::string_view text, std::string& error) {
    if (text.size() > kLffMaxTextBytes) {
        error = "line font text beyond 64 MiB";
        return std::nullopt;
    }
    return LineFont(LffFont::Parse(text, kLineFontArcTolerance));
}

std::optional<LineFont> LineFont::Open(const std::string& path, std::string& error) {
    platform::File file;
    if (!file.OpenRead(path)) {
        error = Failure("cannot open", path);
        return std::nullopt;
    }
    std::string text;
    std::vector<char> chunk(1 << 16);
    for (;;) {
        const long n = file.Read(chunk.data(), chunk.size());
        if (n < 0) {
            error = Failure("cannot read", path);
            return std::nullopt;
        }
        if (n == 0) break;
        if (text.size() + static_cast<std::size_t>(n) > kLffMaxTextBytes) {
            error = path + " is beyond 64 MiB, too large for a line font";
            return std::nullopt;
        }
        text.append(chunk.data(), static_cast<std::size_t>(n));
    }
    if (!file.Close()) {
        error = Failure("cannot close", path);
        return std::nullopt;
    }
    return FromText(text, error);
}

char32_t LineFont::CodePointOf(GlyphCode code) const {
    const auto jis = static_cast<std::uint16_t>(code + 0x2020);
    char32_t primary = UnicodeOfJis(jis);
    if (primary == 0) primary = UnicodeOfExtensionJis(jis);
    const char32_t candidates[] = {primary, AlternateUnicodeOfJis(jis)};
    for (const char32_t cp : candidates) {
        if (cp != 0 && font_.Glyph(cp) != nullptr) return cp;
    }
    for (const char32_t cp : candidates) {
        const char32_t narrow = NarrowForm(cp);
        if (narrow != 0 && font_.Glyph(narrow) != nullptr) return narrow;
    }
    return 0;
}

bool LineFont::WalkGlyph(GlyphCode code, OutlineSink& sink) {
    const char32_t cp = CodePointOf(code);
    if (cp == 0) return false;
    for (const LffStroke& stroke : *font_.Glyph(cp)) {
        if (stroke.empty()) continue;
        LineFontGridPoint last = LineFontToGrid(stroke.front());
        sink.ContourStart(last.x, last.y);
        for (std::size_t i = 1; i < stroke.size(); ++i) {
            const LineFontGridPoint p = LineFontToGrid(stroke[i]);
            if (p.x == last.x && p.y == last.y) continue;
            sink.ContourPoint(p.x, p.y);
            last = p;
        }
        sink.ContourEnd(ContourKind::kOpen);
    }
    sink.GlyphEnd();
    return true;
}

}  // namespace font
