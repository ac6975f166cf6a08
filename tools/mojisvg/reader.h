// Reading the dumper's point lines or an exchange file's line records into a
// drawing that mojisvg can picture.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "exchange/records.h"
#include "writers/picture.h"

namespace mojisvg {

// What the input holds. kDetect: decide from the first line that tells.
enum class InputKind { kDetect, kPoints, kLines };

// The picture's shapes, as the writers draw them: point lines become the
// glyphs' contours, line records the segments.
using writers::Box;
using writers::Drawing;
using writers::Point;
using writers::Segment;

// What reading found beside the shapes.
struct ReadNotes {
    InputKind kind = InputKind::kDetect;  // what the input was taken for
    long long lines = 0;
    long long malformedLines = 0;
    long long firstMalformedLine = 0;  // numbered from 1; 0 when there is none
};

// Lines longer than this are not kept whole; such a line is never a point
// line or a line record.
constexpr std::size_t kMaxLineBytes = 1024;

// Whether the token is a whole decimal number in the host's form (optional
// sign, digits with an optional point, optional exponent) that lies within
// the real type's range, and its value.
bool ReadNumberToken(std::string_view token, double& value);

// Takes the input in chunks of any size and builds the drawing as it goes.
// A line ends at CR, CR LF or LF; the input ends at its end or at the first
// Ctrl-Z.
//
// Point lines: two numbers; a run of them ended by an empty line is one
// closed contour (a last point equal to the first is dropped: the dumper
// repeats it), and a second empty line ends the glyph.
// Exchange files: a line that begins with "+", "-", "." or a digit is a line
// record and must hold four numbers; lines that begin otherwise are other
// records and are passed over, and so are empty lines.
// Any other line is malformed: it is skipped and counted.
class DrawingReader {
public:
    explicit DrawingReader(InputKind kind = InputKind::kDetect);

    void Feed(std::string_view bytes);
    // The end of the input: takes a last line without line end and closes
    // what is open.
    void Finish();

    const Drawing& drawing() const { return drawing_; }
    const ReadNotes& notes() const { return notes_; }

private:
    void TakeLine(std::string_view line, bool overlong);
    bool TakePointLine(std::string_view line, bool overlong);
    bool TakeExchangeLine(std::string_view line, bool overlong);
    void EndContour();
    void EndGlyph();
    void CountMalformed();

    Drawing drawing_;
    ReadNotes notes_;
    exchange::ExchangeState exchangeState_;
    std::string line_;
    bool overlong_ = false;
    bool afterCr_ = false;
    bool ended_ = false;
    std::size_t contourStart_ = 0;  // first point of the open contour
    std::size_t glyphStart_ = 0;    // first contour of the open glyph
};

// Reads a whole text at once (for small inputs and tests).
Drawing ReadDrawing(std::string_view text, InputKind kind = InputKind::kDetect,
                    ReadNotes* notes = nullptr);

}  // namespace mojisvg
