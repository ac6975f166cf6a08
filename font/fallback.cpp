#include "font/fallback.h"

#include <cstdio>

#include "font/jis_unicode.h"

namespace font {

namespace {

void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

}  // namespace

bool FallbackFont::Lacks(GlyphCode code) {
    if (code != kIdeographicSpace) missing_.insert(code);
    return false;
}

bool FallbackFont::WalkGlyph(GlyphCode code, OutlineSink& sink) {
    if (first_.WalkGlyph(code, sink)) return true;
    if (fallback_ != nullptr && fallback_->WalkGlyph(code, sink)) return true;
    return Lacks(code);
}

bool FallbackFont::WalkVerticalGlyph(GlyphCode code, OutlineSink& sink) {
    if (first_.WalkVerticalGlyph(code, sink)) return true;
    if (fallback_ != nullptr && fallback_->WalkVerticalGlyph(code, sink)) return true;
    return Lacks(code);
}

bool FallbackFont::WalkHalfWidthGlyph(GlyphCode code, bool vertical, OutlineSink& sink) {
    if (first_.WalkHalfWidthGlyph(code, vertical, sink)) return true;
    if (fallback_ != nullptr && fallback_->WalkHalfWidthGlyph(code, vertical, sink)) return true;
    return Lacks(code);
}

std::string MissingCharactersList(const std::set<GlyphCode>& missing) {
    if (missing.empty()) return std::string();
    std::string report = std::to_string(missing.size()) + (missing.size() == 1 ? " character: " : " characters: ");
    std::size_t listed = 0;
    for (const GlyphCode code : missing) {
        if (listed == kMaxListedMissing) break;
        if (listed++ > 0) report += ", ";
        const auto jis = static_cast<std::uint16_t>(code + 0x2020);
        char32_t cp = UnicodeOfJis(jis);
        if (cp == 0) cp = UnicodeOfExtensionJis(jis);
        if (cp != 0) {
            AppendUtf8(report, cp);
            report += ' ';
        }
        char number[24];
        std::snprintf(number, sizeof number, "(JIS 0x%04X)", static_cast<unsigned>(jis));
        report += number;
    }
    if (missing.size() > listed) report += " and " + std::to_string(missing.size() - listed) + " more";
    return report;
}

}  // namespace font
