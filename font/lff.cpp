/*
 * Turns the text of a stroke font into a map from code point to flattened polylines, in two
 * passes. The first takes the text line by line: strokes are stored with their arcs already cut
 * into segments, while references to other glyphs are only noted. The second follows the
 * references depth first and splices copies of the strokes in. Both passes share a running total
 * of points and test the caps before adding to it, so a bad line or reference is dropped without
 * failing the whole font.
 */
#include "font/lff.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <stdexcept>
#include <utility>

namespace font {

namespace {

std::string_view Trim(std::string_view s) {
    const std::size_t first = s.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    const std::size_t last = s.find_last_not_of(" \t");
    return s.substr(first, last - first + 1);
}

// A whole field as a finite number within limit in magnitude.
bool ReadNumber(std::string_view s, double limit, double& value) {
    s = Trim(s);
    // std::from_chars takes a leading minus but no plus, so the plus is dropped here. One before a
    // minus stays, so that "+-5" fails instead of reading as -5.
    if (s.size() > 1 && s[0] == '+' && s[1] != '-') s.remove_prefix(1);
    if (s.empty()) return false;
    const char* end = s.data() + s.size();
    const auto [ptr, ec] = std::from_chars(s.data(), end, value);
    // ptr == end refuses trailing text as in "5x", and the finite test is needed because
    // from_chars also reads "inf" and "nan". value may have been written even when the result is
    // false.
    return ec == std::errc() && ptr == end && std::isfinite(value) && std::fabs(value) <= limit;
}

// A code point in hex, 1 to 6 digits, optionally after "#": a Unicode
// scalar value.
bool ReadCodePoint(std::string_view s, char32_t& code) {
    s = Trim(s);
    if (!s.empty() && s[0] == '#') s.remove_prefix(1);
    if (s.empty() || s.size() > 6) return false;
    unsigned long value = 0;
    const char* end = s.data() + s.size();
    const auto [ptr, ec] = std::from_chars(s.data(), end, value, 16);
    if (ec != std::errc() || ptr != end || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return false;
    code = static_cast<char32_t>(value);
    return true;
}

bool SameKey(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
               return lower(x) == lower(y);
           });
}

enum class State { kUnvisited, kInProgress, kDone };

// A glyph as read, before its references are followed.
struct RawGlyph {
    std::vector<LffStroke> strokes;
    // Each reference, after how many of the glyph's own strokes it comes.
    std::vector<std::pair<std::size_t, char32_t>> references;
    std::size_t points = 0;
    State state = State::kUnvisited;
    int height = 0;  // the levels of references followed below the glyph
};

}  // namespace

class LffParser {
public:
    explicit LffParser(double arcTolerance) : tolerance_(arcTolerance) {}

    LffFont Run(std::string_view text) {
        if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
        while (!text.empty()) {
            const std::size_t lf = text.find('\n');
            std::string_view line = text.substr(0, lf);
            text.remove_prefix(lf == std::string_view::npos ? text.size() : lf + 1);
            if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
            Line(Trim(line));
        }
        // Only now are all glyphs known, so that references to later ones can be followed. This
        // also takes the references out of total_, leaving the points alone.
        ResolveAll();
        font_.totalPoints_ = total_;
        return std::move(font_);
    }

private:
    // Sorts a trimmed line by its first character. A comment inside a glyph does not end it, while
    // "[" starts a new glyph even without a blank line before it.
    void Line(std::string_view line) {
        if (line.empty()) {
            current_ = nullptr;
            skipping_ = false;
            return;
        }
        if (line[0] == '#') {
            if (!seenGlyph_) HeaderLine(line.substr(1));
            return;
        }
        if (line[0] == '[') {
            GlyphStart(line);
            return;
        }
        if (skipping_) return;
        if (current_ == nullptr) {
            ++font_.malformedLines_;
            return;
        }
        if (line[0] == 'C') {
            char32_t code;
            if (!ReadCodePoint(line.substr(1), code) || total_ >= kLffMaxTotalPoints) {
                ++font_.malformedLines_;
                return;
            }
            // The number of strokes read so far marks the place of the reference: 2 means that it
            // comes after the glyph's second own stroke.
            current_->references.emplace_back(current_->strokes.size(), code);
            ++total_;
            return;
        }
        LffStroke stroke;
        if (!StrokeLine(line, stroke) || current_->points + stroke.size() > kLffMaxGlyphPoints ||
            total_ + stroke.size() > kLffMaxTotalPoints) {
            ++font_.malformedLines_;
            return;
        }
        current_->points += stroke.size();
        total_ += stroke.size();
        current_->strokes.push_back(std::move(stroke));
    }

    void HeaderLine(std::string_view comment) {
        const std::size_t colon = comment.find(':');
        if (colon == std::string_view::npos) return;
        const std::string_view key = Trim(comment.substr(0, colon));
        const std::string_view value = Trim(comment.substr(colon + 1));
        if (SameKey(key, "Name")) {
            if (font_.name_.empty()) font_.name_ = std::string(value);
            return;
        }
        std::optional<double>* field = SameKey(key, "LetterSpacing")       ? &font_.letterSpacing_
                                       : SameKey(key, "WordSpacing")       ? &font_.wordSpacing_
                                       : SameKey(key, "LineSpacingFactor") ? &font_.lineSpacingFactor_
                                                                           : nullptr;
        if (field == nullptr) return;
        double number;
        if (!ReadNumber(value, kLffMaxCoordinate, number)) {
            ++font_.malformedLines_;
        } else if (!*field) {
            *field = number;
        }
    }

    void GlyphStart(std::string_view line) {
        seenGlyph_ = true;
        current_ = nullptr;
        // Set before the header is read, so that both early returns below leave the lines that
        // follow to be dropped uncounted, until a blank line or the next header.
        skipping_ = true;
        const std::size_t close = line.find(']');
        char32_t code;
        if (close == std::string_view::npos || !ReadCodePoint(line.substr(1, close - 1), code)) {
            ++font_.malformedLines_;
            return;
        }
        const auto [it, inserted] = raw_.try_emplace(code);
        if (!inserted) {
            ++font_.duplicateGlyphs_;
            return;
        }
        // The pointer stays valid while more glyphs are added: an unordered_map may rehash, but it
        // does not move its elements.
        current_ = &it->second;
        skipping_ = false;
    }

    // The points of a stroke line, its arcs flattened.
    bool StrokeLine(std::string_view line, LffStroke& stroke) const {
        // Line never passes an empty line, as back() requires. Only one separator is dropped:
        // "0,0;1,0;" gives two points, but "0,0;;" leaves an empty field, which fails the line.
        if (line.back() == ';') line.remove_suffix(1);  // one ";" may end the line
        for (std::size_t given = 1;; ++given) {
            if (given > kLffMaxLinePoints) return false;
            const std::size_t semicolon = line.find(';');
            LffPoint point;
            std::optional<double> bulge;
            if (!ReadPoint(line.substr(0, semicolon), point, bulge)) return false;
            if (!bulge || *bulge == 0) {
                if (stroke.size() >= kLffMaxGlyphPoints) return false;
                stroke.push_back(point);
            } else if (stroke.empty() || !AppendArc(stroke, point, *bulge)) {
                return false;  // a bulge on the first point bends no segment
            }
            if (semicolon == std::string_view::npos) return true;
            line.remove_prefix(semicolon + 1);
        }
    }

    // "x,y", "x,y,Ab" or "x,yAb".
    static bool ReadPoint(std::string_view field, LffPoint& point, std::optional<double>& bulge) {
        const std::size_t comma = field.find(',');
        if (comma == std::string_view::npos) return false;
        std::string_view y = field.substr(comma + 1);
        const std::size_t a = y.find('A');
        if (a != std::string_view::npos) {
            double b;
            if (!ReadNumber(y.substr(a + 1), kLffMaxBulge, b)) return false;
            bulge = b;
            // Cutting at the A leaves "6," of "6,A-0.2" but "6" of "6A-0.2"; the comma is removed
            // as well, so that both spellings read as the number 6.
            y = Trim(y.substr(0, a));
            if (!y.empty() && y.back() == ',') y.remove_suffix(1);
        }
        return ReadNumber(field.substr(0, comma), kLffMaxCoordinate, point.x) &&
               ReadNumber(y, kLffMaxCoordinate, point.y);
    }

    // The arc from the stroke's last point to end, of bulge b, as segments.
    bool AppendArc(LffStroke& stroke, LffPoint end, double b) const {
        const LffPoint start = stroke.back();
        const double dx = end.x - start.x;
        const double dy = end.y - start.y;
        const double chord = std::hypot(dx, dy);
        int segments = 1;
        double cx = 0, cy = 0, radius = 0, startAngle = 0;
        // As b is tan(angle / 4), b = 1 gives pi, a half circle. The angle keeps the sign of b,
        // which sets the direction of the points below.
        const double angle = 4 * std::atan(b);
        // The chord must be positive because the centre is found by dividing by it. An arc whose
        // ends coincide becomes a single segment to its end.
        if (chord > 0 && std::fabs(b) * chord / 2 > tolerance_) {
            // From (0, 0) to (2, 0) with b = 1, the chord is 2, the radius 2 * 2 / 4 = 1 and the
            // offset 0, which puts the centre at (1, 0). Beyond 1 in magnitude the offset changes
            // sign and the centre crosses the chord, as an arc of more than a half circle needs.
            radius = chord * (1 + b * b) / (4 * std::fabs(b));
            // The centre lies off the chord's midpoint along its left normal.
            const double offset = chord * (1 - b * b) / (4 * b);
            cx = (start.x + end.x) / 2 - dy / chord * offset;
            cy = (start.y + end.y) / 2 + dx / chord * offset;
            startAngle = std::atan2(start.y - cy, start.x - cx);
            const double ratio = tolerance_ / radius;
            if (ratio < 2) {
                // For radius 1, angle pi and tolerance 0.1, acos(0.9) is about 0.451, and pi /
                // 0.902 = 3.48 is rounded up to 4 segments.
                const double needed = std::ceil(std::fabs(angle) / (2 * std::acos(1 - ratio)));
                // The cap is compared as a double, before the cast: a tiny ratio can make needed
                // too large for an int, or even infinite.
                segments = needed >= kLffMaxArcSegments ? kLffMaxArcSegments : std::max(1, static_cast<int>(needed));
            }
        }
        if (stroke.size() + static_cast<std::size_t>(segments) > kLffMaxGlyphPoints) return false;
        for (int i = 1; i < segments; ++i) {
            const double a = startAngle + angle * i / segments;
            stroke.push_back({cx + radius * std::cos(a), cy + radius * std::sin(a)});
        }
        stroke.push_back(end);
        return true;
    }

    void ResolveAll() {
        std::vector<char32_t> codes;
        codes.reserve(raw_.size());
        for (const auto& entry : raw_) codes.push_back(entry.first);
        // In code point order, so that where a cycle is cut does not depend
        // on the hash table.
        std::sort(codes.begin(), codes.end());
        for (const char32_t code : codes) {
            RawGlyph& glyph = raw_.at(code);
            if (glyph.state == State::kUnvisited) Resolve(glyph, 0);
        }
        font_.glyphs_.reserve(raw_.size());
        for (auto& [code, glyph] : raw_) font_.glyphs_.emplace(code, std::move(glyph.strokes));
    }

    // Follows the references of a glyph at depth levels below the glyph
    // being resolved.
    void Resolve(RawGlyph& glyph, int depth) {
        // Marked before any reference is followed, so that Include refuses one that leads back
        // here instead of recursing without end.
        glyph.state = State::kInProgress;
        if (!glyph.references.empty()) {
            std::vector<LffStroke> own = std::move(glyph.strokes);
            std::vector<LffStroke> strokes;
            std::size_t taken = 0;
            for (const auto& [position, code] : glyph.references) {
                // First the glyph's own strokes that precede the reference: with strokes s0 and s1
                // and a reference at position 1, the result is s0, the referenced strokes, s1.
                for (; taken < position; ++taken) strokes.push_back(std::move(own[taken]));
                if (!Include(glyph, code, depth, strokes)) ++font_.unresolvedReferences_;
            }
            for (; taken < own.size(); ++taken) strokes.push_back(std::move(own[taken]));
            glyph.strokes = std::move(strokes);
            // Each reference has counted as one point since it was read; whether taken or refused,
            // it gives that point back here.
            total_ -= glyph.references.size();
            glyph.references.clear();
        }
        glyph.state = State::kDone;
    }

    bool Include(RawGlyph& glyph, char32_t code, int depth, std::vector<LffStroke>& strokes) {
        const auto it = raw_.find(code);
        if (it == raw_.end()) return false;
        RawGlyph& target = it->second;
        if (target.state == State::kInProgress) return false;  // a cycle
        if (target.state == State::kUnvisited) {
            // This bounds the recursion. The target stays unvisited, so it is still resolved
            // later, by ResolveAll or through another reference.
            if (depth + 1 > kLffMaxReferenceDepth) return false;
            Resolve(target, depth + 1);
        }
        // A target resolved earlier has not passed the depth test above, so its height is tested
        // too: at height 16 it would add a 17th level and is refused.
        if (target.height + 1 > kLffMaxReferenceDepth || glyph.points + target.points > kLffMaxGlyphPoints ||
            total_ + target.points > kLffMaxTotalPoints) {
            return false;
        }
        // Copied, not moved: the target is a glyph in its own right, and further references may
        // need its strokes again.
        strokes.insert(strokes.end(), target.strokes.begin(), target.strokes.end());
        glyph.points += target.points;
        total_ += target.points;
        glyph.height = std::max(glyph.height, target.height + 1);
        return true;
    }

    double tolerance_;
    LffFont font_;
    std::unordered_map<char32_t, RawGlyph> raw_;
    RawGlyph* current_ = nullptr;
    bool skipping_ = false;  // in the lines of a glyph that is not taken
    bool seenGlyph_ = false;
    // The points and references held: each reference counts as one point
    // until it is followed.
    std::size_t total_ = 0;
};

LffFont LffFont::Parse(std::string_view text, double arcTolerance) {
    // AppendArc relies on this: a negative tolerance would put the argument of acos above 1, and
    // the resulting NaN would be cast to int, which is undefined.
    if (!(std::isfinite(arcTolerance) && arcTolerance > 0)) {
        throw std::invalid_argument("LFF arc tolerance must be finite and positive");
    }
    if (text.size() > kLffMaxTextBytes) throw std::length_error("LFF font text beyond 64 MiB");
    return LffParser(arcTolerance).Run(text);
}

const std::vector<LffStroke>* LffFont::Glyph(char32_t codePoint) const {
    const auto it = glyphs_.find(codePoint);
    return it == glyphs_.end() ? nullptr : &it->second;
}

std::vector<char32_t> LffFont::CodePoints() const {
    std::vector<char32_t> codes;
    codes.reserve(glyphs_.size());
    for (const auto& entry : glyphs_) codes.push_back(entry.first);
    std::sort(codes.begin(), codes.end());
    return codes;
}

}  // namespace font
