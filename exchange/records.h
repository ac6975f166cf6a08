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
constexpr RecordCode kNoSession = -5;
constexpr RecordCode kEndOfFile = -4;
constexpr RecordCode kStarted = -3;
constexpr RecordCode kComment = -1;   // "#"
constexpr RecordCode kQuit = 0;       // "hq"
constexpr RecordCode kHk = 1;
constexpr RecordCode kGroupScales = 2;  // "hs"
constexpr RecordCode kGroup = 3;        // "lg"
constexpr RecordCode kLy = 4;
constexpr RecordCode kTypeWidths = 5;    // "hcw"
constexpr RecordCode kTypeHeights = 6;   // "hch"
constexpr RecordCode kTypeSpacings = 7;  // "hcd"
constexpr RecordCode kHn = 8;
constexpr RecordCode kHostPoint = 9;  // "hp"
constexpr RecordCode kLt = 10;
constexpr RecordCode kLc = 11;
constexpr RecordCode kPn = 12;
constexpr RecordCode kTextType = 13;  // "cn"
constexpr RecordCode kCircle = 14;    // "ci" with three values
constexpr RecordCode kArc = 15;       // "ci" with seven values
constexpr RecordCode kHorizontalText = 16;  // "ch"
constexpr RecordCode kVerticalText = 17;    // "cv"
constexpr RecordCode kLastText = 25;        // "c2"
constexpr RecordCode kPoint = 26;           // "pt"
constexpr RecordCode kLine = 27;            // four numbers, no keyword
}  // namespace code

struct RealPoint {
    double x = 0;
    double y = 0;
};

// The values the incoming records carry. Arrays numbered from 1 keep an
// unused element 0, so that the numbers read as the host's.
struct ExchangeState {
    RecordCode recordCode = 0;
    double hkValue = 0;
    double groupScales[16] = {};   // 0 to 15
    std::int16_t groupNumber = 0;
    std::int16_t lyValue = 0;
    double typeWidths[11] = {};    // 1 to 10
    double typeHeights[11] = {};   // 1 to 10
    double typeSpacings[11] = {};  // 1 to 10
    std::int16_t textType = 0;
    RealPoint hnPoints[3];    // 1 and 2
    RealPoint hostPoints[10];  // 0 to 9
    std::int16_t ltValue = 0;
    std::int16_t lcValue = 0;
    std::int16_t pnValue = 0;
    double recordValues[8] = {};  // 1 to 7
    std::string recordText;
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

// Sets recordValues 1 to 4 and writes a line record. A number beyond the
// real type's range ends the run with run-time error 205.
void WriteLineRecord(ExchangeState& state, double x1, double y1, double x2, double y2,
                     util::OutputBuffer& out);

}  // namespace exchange
