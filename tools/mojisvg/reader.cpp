/*
 * Turns text that arrives in chunks into a drawing of contours or segments. Feed cuts the bytes
 * into lines and hands them to TakeLine, which settles the input kind if it is still open and
 * passes the line to the point or the exchange parser; a parser that returns false makes the line
 * count as malformed. Contours and glyphs are kept as end offsets into flat lists, and
 * contourStart_ and glyphStart_ mark where the open ones begin. Finish must follow the last Feed,
 * or a last line without line end and an open contour are missing from the drawing.
 */
#include "tools/mojisvg/reader.h"

#include <cmath>
#include <cstdlib>

#include "util/number.h"

namespace mojisvg {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool BeginsNumber(char c) { return c == '+' || c == '-' || c == '.' || IsDigit(c); }

// Splits at blanks (only the blank separates), at most max tokens; returns
// how many the text holds, which may be more than were stored.
std::size_t SplitAtBlanks(std::string_view text, std::string_view* tokens, std::size_t max) {
    std::size_t count = 0;
    std::size_t i = 0;
    while (true) {
        i = text.find_first_not_of(' ', i);
        if (i == std::string_view::npos) break;
        std::size_t end = text.find(' ', i);
        if (end == std::string_view::npos) end = text.size();
        if (count < max) tokens[count] = text.substr(i, end - i);
        ++count;
        i = end;
    }
    return count;
}

// Reads exactly count numbers from the text into values.
bool ReadNumbers(std::string_view text, double* values, std::size_t count) {
    std::string_view tokens[4];
    // SplitAtBlanks counts past its limit, so a line of five numbers yields 5 and fails here
    // instead of passing as its first four.
    if (count > 4 || SplitAtBlanks(text, tokens, 4) != count) return false;
    for (std::size_t i = 0; i < count; ++i) {
        if (!ReadNumberToken(tokens[i], values[i])) return false;
    }
    return true;
}

}  // namespace

bool ReadNumberToken(std::string_view token, double& value) {
    // The form: [sign] digits [. digits] | [sign] . digits, then [E [sign] digits].
    std::size_t i = 0;
    const std::size_t n = token.size();
    if (i < n && (token[i] == '+' || token[i] == '-')) ++i;
    std::size_t digits = 0;
    // Exponent digits do not count here, so 0E5 is a true zero and not a number that was lost to
    // the range.
    bool nonzeroDigit = false;
    while (i < n && IsDigit(token[i])) {
        nonzeroDigit |= token[i] != '0';
        ++digits;
        ++i;
    }
    if (i < n && token[i] == '.') {
        ++i;
        while (i < n && IsDigit(token[i])) {
            nonzeroDigit |= token[i] != '0';
            ++digits;
            ++i;
        }
    }
    // One digit on either side of the point is enough: "7." and ".5" pass, "." and "-" do not.
    if (digits == 0) return false;
    if (i < n && (token[i] == 'E' || token[i] == 'e')) {
        ++i;
        if (i < n && (token[i] == '+' || token[i] == '-')) ++i;
        const std::size_t exponentBegin = i;
        while (i < n && IsDigit(token[i])) ++i;
        if (i == exponentBegin) return false;
    }
    if (i != n) return false;

    value = util::TextToReal(token);
    if (value != 0 || !nonzeroDigit) return true;
    // A number spelled with a nonzero digit that reads as 0: beyond the
    // range, unless it is merely closer to zero than the smallest real.
    // (The form above is one that strtod reads whole.)
    const double rough = std::strtod(std::string(token).c_str(), nullptr);
    // 1E-40 is about 1e-40 here and passes as 0, while 1E+39 is far above the limit and is
    // refused.
    return std::fabs(rough) < 1e-30;
}

DrawingReader::DrawingReader(InputKind kind) { notes_.kind = kind; }

void DrawingReader::Feed(std::string_view bytes) {
    for (char c : bytes) {
        if (ended_) return;
        // The CR has already ended the line, so an LF right after it belongs to the same line end.
        // The flag is a member because the pair may be split between two chunks.
        if (afterCr_) {
            afterCr_ = false;
            if (c == '\n') continue;
        }
        if (c == '\x1A') {
            // Text before the Ctrl-Z stays in line_, and Finish takes it as the last line.
            ended_ = true;
            return;
        }
        if (c == '\r' || c == '\n') {
            TakeLine(line_, overlong_);
            line_.clear();
            overlong_ = false;
            afterCr_ = c == '\r';
            continue;
        }
        if (line_.size() < kMaxLineBytes) {
            line_.push_back(c);
        } else {
            // The excess bytes are dropped, which bounds the memory; the flag keeps the cut line
            // from passing for a shorter valid one.
            overlong_ = true;
        }
    }
}

void DrawingReader::Finish() {
    if (!line_.empty() || overlong_) {
        TakeLine(line_, overlong_);
        line_.clear();
        overlong_ = false;
    }
    ended_ = true;
    if (notes_.kind == InputKind::kPoints) {
        // Only points beyond the last contour end mean an open contour; without the test, input
        // that ends properly would gain an empty one.
        if (drawing_.points.size() > contourStart_) EndContour();
        EndGlyph();
    }
}

void DrawingReader::TakeLine(std::string_view line, bool overlong) {
    // Counted before the line is parsed, so that CountMalformed can use the count as this line's
    // number.
    ++notes_.lines;
    const std::size_t start = line.find_first_not_of(' ');
    const std::string_view rest = start == std::string_view::npos ? std::string_view() : line.substr(start);

    if (notes_.kind == InputKind::kDetect) {
        // The first line that only one kind of input can hold decides. Empty
        // lines and malformed ones leave the question open.
        if (rest.empty()) return;
        if (!BeginsNumber(rest[0])) {
            notes_.kind = InputKind::kLines;
        } else if (!overlong) {
            std::string_view tokens[4];
            const std::size_t count = SplitAtBlanks(rest, tokens, 4);
            // Three tokens, as in "1 2 3", leave the kind open, and the line is counted as
            // malformed below.
            if (count == 2) notes_.kind = InputKind::kPoints;
            if (count == 4) notes_.kind = InputKind::kLines;
        }
    }

    bool taken = false;
    // The line that settled the kind goes on to its parser as well, so its own numbers are not
    // lost.
    switch (notes_.kind) {
        case InputKind::kPoints:
            taken = TakePointLine(rest, overlong);
            break;
        case InputKind::kLines:
            taken = TakeExchangeLine(rest, overlong);
            break;
        case InputKind::kDetect:
            break;
    }
    if (!taken) CountMalformed();
}

bool DrawingReader::TakePointLine(std::string_view line, bool overlong) {
    if (line.empty()) {
        // The first empty line after points closes the contour, which moves contourStart_ to the
        // end of the list; the next one therefore finds nothing open and closes the glyph.
        if (drawing_.points.size() > contourStart_) {
            EndContour();
        } else {
            EndGlyph();
        }
        return true;
    }
    double xy[2];
    if (overlong || !ReadNumbers(line, xy, 2)) return false;
    const Point p{xy[0], xy[1]};
    drawing_.points.push_back(p);
    drawing_.bounds.Add(p);
    return true;
}

bool DrawingReader::TakeExchangeLine(std::string_view line, bool overlong) {
    // Empty lines, and records other than line records, are passed over.
    if (line.empty() || !BeginsNumber(line[0])) return true;
    double values[4];
    // These values only prove the line's form and range; the coordinates are taken from the record
    // state below.
    if (overlong || !ReadNumbers(line, values, 4)) return false;
    // The values as the converter reads them from the same line.
    exchange::ReadRecordLine(exchangeState_, line);
    if (exchangeState_.recordCode != exchange::code::kLine) return false;
    const double* v = exchangeState_.recordValues;
    const Segment s{{v[1], v[2]}, {v[3], v[4]}};
    drawing_.segments.push_back(s);
    drawing_.bounds.Add(s.from);
    drawing_.bounds.Add(s.to);
    return true;
}

void DrawingReader::EndContour() {
    std::vector<Point>& points = drawing_.points;
    // A contour of one point must not be compared with itself, or it would be emptied. The bounds
    // need no change, since the dropped point equals one that stays.
    if (points.size() - contourStart_ >= 2) {
        const Point first = points[contourStart_];
        const Point last = points.back();
        if (first.x == last.x && first.y == last.y) points.pop_back();
    }
    drawing_.contourEnds.push_back(points.size());
    contourStart_ = points.size();
}

void DrawingReader::EndGlyph() {
    // Further empty lines find no new contour and so add no empty glyph.
    if (drawing_.contourEnds.size() > glyphStart_) {
        drawing_.glyphEnds.push_back(drawing_.contourEnds.size());
        glyphStart_ = drawing_.contourEnds.size();
    }
}

void DrawingReader::CountMalformed() {
    if (notes_.malformedLines == 0) notes_.firstMalformedLine = notes_.lines;
    ++notes_.malformedLines;
}

Drawing ReadDrawing(std::string_view text, InputKind kind, ReadNotes* notes) {
    DrawingReader reader(kind);
    reader.Feed(text);
    reader.Finish();
    if (notes != nullptr) *notes = reader.notes();
    return reader.drawing();
}

}  // namespace mojisvg
