/*
 * Turns lines of the exchange file into values in ExchangeState and back into text. A line's
 * beginning selects its record code, the code selects which fields take the numbers that follow,
 * and writing goes through the same codes and keyword table. The state is shared by all records:
 * settings stay in force until a record of their kind comes again, while the coordinates of drawn
 * items share recordValues and are overwritten by the next item.
 */
#include "exchange/records.h"

#include <cmath>

#include "util/number.h"
#include "util/real_text.h"
#include "util/run_stop.h"

namespace exchange {

namespace {

// Keywords in code order from -1; the first one a line begins with wins.
constexpr std::string_view kKeywords[] = {
    "#",  "hq", "hk", "hs", "lg", "ly", "hcw", "hch", "hcd", "hn", "hp", "lt", "lc", "pn",
    "cn", "ci", "ci", "ch", "cv", "cs", "cr",  "co",  "cp",  "ct", "ck", "cz", "c2", "pt", ""};
// The code of the table's first entry, so a code's index is the code plus 1: "hcw", code 5, stands
// at index 6. A keyword added or moved shifts the codes of those after it, which must match the
// constants in namespace code.
constexpr RecordCode kFirstKeywordCode = -1;

// The rest of a line, read number by number; only the blank separates.
class NumberReader {
public:
    explicit NumberReader(std::string_view rest) : rest_(rest) {}

    // Cuts the next token off rest_: from " 12 34" it converts "12" and leaves " 34". Once the
    // line is used up, each further call converts an empty token, so a short record still assigns
    // all its fields instead of keeping older values.
    double Next() {
        std::size_t start = rest_.find_first_not_of(' ');
        rest_ = start == std::string_view::npos ? std::string_view() : rest_.substr(start);
        std::size_t blank = rest_.find(' ');
        std::string_view token = rest_.substr(0, blank);
        rest_ = blank == std::string_view::npos ? std::string_view() : rest_.substr(blank);
        return util::TextToReal(token);
    }

    // A number cut toward zero to a whole number, kept within 16 bits.
    std::int16_t NextInteger() { return ToInteger(Next()); }

    // The limits are tested before the cast, because converting a double that does not fit the
    // integer type is undefined. So -1.9 gives -1 and 40000 gives 32767.
    static std::int16_t ToInteger(double v) {
        double whole = std::trunc(v);
        if (whole < -32768) return -32768;
        if (whole > 32767) return 32767;
        return static_cast<std::int16_t>(whole);
    }

    std::string_view rest() const { return rest_; }

private:
    std::string_view rest_;
};

RecordCode FindCode(std::string_view line) {
    if (!line.empty()) {
        char c = line[0];
        // No keyword begins with these characters, so a line of bare numbers skips the table
        // search.
        if (c == '+' || c == '-' || c == '.' || (c >= '0' && c <= '9')) return code::kLine;
    }
    RecordCode recordCode = kFirstKeywordCode;
    for (std::string_view keyword : kKeywords) {
        // The empty last keyword matches any line, which makes unknown and empty lines line
        // records, code 27. Of the two "ci" entries only the first, code 14, is ever found here.
        if (line.substr(0, keyword.size()) == keyword) return recordCode;
        ++recordCode;
    }
    return code::kLine;
}

void WriteValuesJoined(const double* values, int count, util::OutputBuffer& out) {
    for (int i = 0; i < count; ++i) {
        if (i > 0) out.AppendByte(' ');
        out.AppendReal(values[i]);
    }
}

void WriteValuesEachAfterBlank(const double* values, int count, util::OutputBuffer& out) {
    for (int i = 0; i < count; ++i) {
        out.AppendByte(' ');
        out.AppendReal(values[i]);
    }
}

void WriteInteger(std::int16_t value, util::OutputBuffer& out) {
    out.Append(std::to_string(value));
}

}  // namespace

std::string_view KeywordOf(RecordCode recordCode) {
    // Session states lie below the table and must not be used as an index into it.
    if (recordCode < kFirstKeywordCode || recordCode > code::kLine) return std::string_view();
    return kKeywords[recordCode - kFirstKeywordCode];
}

void ReadRecordLine(ExchangeState& state, std::string_view line) {
    std::size_t start = line.find_first_not_of(' ');
    line = start == std::string_view::npos ? std::string_view() : line.substr(start);
    RecordCode recordCode = FindCode(line);
    // Skips exactly the keyword's length, so a number may follow it directly: "lg3" leaves "3". A
    // line record has an empty keyword and loses nothing.
    NumberReader numbers(line.substr(KeywordOf(recordCode).size()));
    double* values = state.recordValues;
    switch (recordCode) {
        case code::kComment:
        case code::kQuit:
            break;
        case code::kHk:
            state.hkValue = numbers.Next();
            break;
        case code::kGroupScales:
            for (double& v : state.groupScales) v = numbers.Next();
            break;
        case code::kGroup:
            state.groupNumber = numbers.NextInteger();
            break;
        case code::kLy:
            state.lyValue = numbers.NextInteger();
            break;
        case code::kTypeWidths:
            // Filled from element 1, so that a text type is its own index.
            for (int i = 1; i <= 10; ++i) state.typeWidths[i] = numbers.Next();
            break;
        case code::kTypeHeights:
            for (int i = 1; i <= 10; ++i) state.typeHeights[i] = numbers.Next();
            break;
        case code::kTypeSpacings:
            for (int i = 1; i <= 10; ++i) state.typeSpacings[i] = numbers.Next();
            break;
        case code::kHn:
            for (int i = 1; i <= 2; ++i) {
                state.hnPoints[i].x = numbers.Next();
                state.hnPoints[i].y = numbers.Next();
            }
            break;
        case code::kHostPoint: {
            std::int16_t n = numbers.NextInteger();
            // Keeps the index inside hostPoints. With any other number the points stay as they
            // were, though the record still counts as read.
            if (n >= 0 && n <= 9) {
                state.hostPoints[n].x = numbers.Next();
                state.hostPoints[n].y = numbers.Next();
            }
            break;
        }
        case code::kLt:
            state.ltValue = numbers.NextInteger();
            break;
        case code::kLc:
            state.lcValue = numbers.NextInteger();
            break;
        case code::kPn:
            state.pnValue = numbers.NextInteger();
            break;
        case code::kTextType:
            state.textType = numbers.NextInteger();
            break;
        case code::kCircle:
            for (int i = 1; i <= 3; ++i) values[i] = numbers.Next();
            // A circle and an arc share the keyword, and what is left after three numbers tells
            // them apart: "ci 0 0 5" stays code 14, "ci 0 0 5 0 90 1 0" becomes code 15.
            if (!numbers.rest().empty()) {
                for (int i = 4; i <= 7; ++i) values[i] = numbers.Next();
                recordCode = code::kArc;
            }
            break;
        case code::kPoint:
            for (int i = 1; i <= 2; ++i) values[i] = numbers.Next();
            break;
        case code::kLine:
            for (int i = 1; i <= 4; ++i) values[i] = numbers.Next();
            break;
        default: {  // the text records
            for (int i = 1; i <= 4; ++i) values[i] = numbers.Next();
            std::string_view rest = numbers.rest();
            std::size_t quote = rest.find('"');
            // The text runs from behind the first quote to the line's end, with no closing quote
            // looked for, so later quotes belong to it. Without a quote the whole rest is the
            // text. It is copied, as line is only a view.
            state.recordText = std::string(quote == std::string_view::npos ? rest : rest.substr(quote + 1));
            break;
        }
    }
    // Set last, since a circle may have become an arc above.
    state.recordCode = recordCode;
}

void ReadRecord(ExchangeState& state, util::TextFileReader& incoming) {
    if (incoming.AtEnd()) {
        // Only the code changes at the end; the values of earlier records stay readable.
        state.recordCode = code::kEndOfFile;
        return;
    }
    ReadRecordLine(state, incoming.ReadLine());
}

void WriteRecord(const ExchangeState& state, RecordCode recordCode, util::OutputBuffer& out) {
    // Drops session states, comments, "hq", "hn" and "hp" before the keyword goes out, so none of
    // them leaves a partial line.
    if (recordCode < code::kHk || recordCode > code::kLine || recordCode == code::kHn ||
        recordCode == code::kHostPoint) {
        return;
    }
    out.Append(KeywordOf(recordCode));
    // Steps over the unused element 0, so values[0] here is recordValues[1].
    const double* values = state.recordValues + 1;
    switch (recordCode) {
        case code::kHk:
            WriteValuesEachAfterBlank(&state.hkValue, 1, out);
            break;
        case code::kGroupScales:
            WriteValuesEachAfterBlank(state.groupScales, 16, out);
            break;
        case code::kGroup:
            WriteInteger(state.groupNumber, out);
            break;
        case code::kLy:
            WriteInteger(state.lyValue, out);
            break;
        case code::kTypeWidths:
            WriteValuesEachAfterBlank(state.typeWidths + 1, 10, out);
            break;
        case code::kTypeHeights:
            WriteValuesEachAfterBlank(state.typeHeights + 1, 10, out);
            break;
        case code::kTypeSpacings:
            WriteValuesEachAfterBlank(state.typeSpacings + 1, 10, out);
            break;
        case code::kLt:
            WriteInteger(state.ltValue, out);
            break;
        case code::kLc:
            WriteInteger(state.lcValue, out);
            break;
        case code::kPn:
            WriteInteger(state.pnValue, out);
            break;
        case code::kTextType:
            WriteInteger(state.textType, out);
            break;
        case code::kCircle:
            // Only three values go out, as elements 4 to 7 may still hold numbers of an earlier
            // record. No blank is added between keyword and first number, which the reader
            // accepts.
            WriteValuesJoined(values, 3, out);
            break;
        case code::kArc:
            WriteValuesJoined(values, 7, out);
            break;
        case code::kPoint:
            WriteValuesJoined(values, 2, out);
            break;
        case code::kLine:
            WriteValuesJoined(values, 4, out);
            break;
        default:  // the text records
            WriteValuesJoined(values, 4, out);
            // The quote is opened and never closed, the form ReadRecordLine takes apart: a closing
            // quote would come back as part of the text.
            out.Append(" \"");
            out.Append(state.recordText);
            break;
    }
    out.AppendLineEnd();
}

void WriteLineRecord(double x1, double y1, double x2, double y2, util::OutputBuffer& out) {
    // All four numbers are checked before any is written, so one out of range leaves no
    // half-written line in the buffer.
    const double points[4] = {util::InRealRange(x1), util::InRealRange(y1), util::InRealRange(x2),
                              util::InRealRange(y2)};
    out.AppendRealLine(points, 4);
}

}  // namespace exchange
