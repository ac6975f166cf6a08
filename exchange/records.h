// The records of the host's exchange file: reading them into ExchangeState
// and writing them back, and the line records made from glyph outlines.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "util/text_file.h"

namespace exchange {

// The kind of the record read last, or a session state.
using RecordCode = std::int16_t;

namespace code {
// Session states, no records.
constexpr RecordCode kNoSession = -5;  // the host left no exchange file
constexpr RecordCode kEndOfFile = -4;  // the incoming file is read to its end
constexpr RecordCode kStarted = -3;    // no record read yet
// What each record of the host's carries (its keyword in quotes).
constexpr RecordCode kComment = -1;         // "#": a comment, nothing stored
constexpr RecordCode kQuit = 0;             // "hq": no values
constexpr RecordCode kHk = 1;               // "hk": one number of the host's, echoed as it came
constexpr RecordCode kGroupScales = 2;      // "hs": the scale of each of the 16 groups
constexpr RecordCode kGroup = 3;            // "lg": the group that the following items belong to
constexpr RecordCode kLy = 4;               // "ly": a whole number of the host's, echoed
constexpr RecordCode kTypeWidths = 5;       // "hcw": the character width of text types 1 to 10
constexpr RecordCode kTypeHeights = 6;      // "hch": their character heights
constexpr RecordCode kTypeSpacings = 7;     // "hcd": their gaps between characters
constexpr RecordCode kHn = 8;               // "hn": two points of the host's, stored, not used
constexpr RecordCode kHostPoint = 9;        // "hp": point number 0 to 9 and its x, y (1: where text mode draws)
constexpr RecordCode kLt = 10;              // "lt": a whole number of the host's, echoed
constexpr RecordCode kLc = 11;              // "lc": a whole number of the host's, echoed
constexpr RecordCode kPn = 12;              // "pn": a whole number of the host's, echoed
constexpr RecordCode kTextType = 13;        // "cn": the text type of the following texts
constexpr RecordCode kCircle = 14;          // "ci" with three values: a circle's centre and radius
constexpr RecordCode kArc = 15;             // "ci" with seven values: an arc
constexpr RecordCode kHorizontalText = 16;  // "ch": origin, direction vector, text; converted
constexpr RecordCode kVerticalText = 17;    // "cv": the same, written vertically; converted
// 18 to 24: "cs", "cr", "co", "cp", "ct", "ck", "cz", other text items with
// four values and a text, echoed, not converted.
constexpr RecordCode kLastText = 25;  // "c2": the last of those
constexpr RecordCode kPoint = 26;     // "pt": a point, x and y
constexpr RecordCode kLine = 27;      // no keyword: a line segment, x1 y1 x2 y2
}  // namespace code

struct RealPoint {
    double x = 0;
    double y = 0;
};

// The values the incoming records carry. Arrays numbered from 1 keep an
// unused element 0, so that the numbers read as the host's.
struct ExchangeState {
    RecordCode recordCode = 0;     // the kind of the record read last, or a session state
    double hkValue = 0;            // "hk"
    double groupScales[16] = {};   // "hs": the scale of groups 0 to 15
    std::int16_t groupNumber = 0;  // "lg": the group now in force
    std::int16_t lyValue = 0;      // "ly"
    double typeWidths[11] = {};    // "hcw": character widths of text types 1 to 10
    double typeHeights[11] = {};   // "hch": character heights of text types 1 to 10
    double typeSpacings[11] = {};  // "hcd": gaps between characters of text types 1 to 10
    std::int16_t textType = 0;     // "cn": the text type now in force
    RealPoint hnPoints[3];         // "hn": points 1 and 2
    RealPoint hostPoints[10];      // "hp": points 0 to 9
    std::int16_t ltValue = 0;      // "lt"
    std::int16_t lcValue = 0;      // "lc"
    std::int16_t pnValue = 0;      // "pn"
    double recordValues[8] = {};   // 1 to 7: the numbers of the record read or written last
    std::string recordText;        // the text of the text record read last
};

// The keyword that introduces a record of the code ("" for code 27).
std::string_view KeywordOf(RecordCode recordCode);

// Reads one line (already without its line end) as a record.
void ReadRecordLine(ExchangeState& state, std::string_view line);

// Reads the next record of the incoming file, or sets kEndOfFile.
void ReadRecord(ExchangeState& state, util::TextFileReader& incoming);

// Writes the stored record of that kind in its own form; nothing for codes
// that are never written back.
void WriteRecord(const ExchangeState& state, RecordCode recordCode, util::OutputBuffer& out);

// Writes a line record. A number beyond the real type's range ends the run
// with run-time error 205. No record read later takes the line's numbers
// from the state, so they are not kept there.
void WriteLineRecord(double x1, double y1, double x2, double y2, util::OutputBuffer& out);

}  // namespace exchange
