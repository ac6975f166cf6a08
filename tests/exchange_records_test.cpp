// The records of the exchange file: lines read into ExchangeState and the
// stored records written back byte for byte.
#include "exchange/records.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <utility>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "tests/test_support.h"
#include "util/run_stop.h"
#include "util/text_file.h"

using exchange::ExchangeState;
using exchange::RecordCode;
using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::WriteFile;

namespace {

// Captures what a writer puts into an outgoing file.
class Capture {
public:
    // Each call writes to a new file, out0, out1 and so on, so one Capture can serve many records
    // in a test without one result running into the next. The bytes come back unchanged, CR LF
    // included. An exception from write passes through to the caller, and then neither Close nor
    // ReadFile is reached.
    std::string Of(const std::function<void(util::OutputBuffer&)>& write) {
        const std::string path = dir_ / ("out" + std::to_string(count_++));
        platform::File file;
        EXPECT_TRUE(file.Create(path));
        util::OutputBuffer out;
        out.Attach(std::move(file));
        write(out);
        // The buffer has to be closed before the file is read back, or text still held in it could
        // be absent from the result.
        out.Close();
        return ReadFile(path);
    }

    // The code is passed on its own and need not be state.recordCode, so a test can write a
    // setting read several lines earlier. A code that has no written form gives an empty string.
    std::string Record(const ExchangeState& state, RecordCode code) {
        return Of([&](util::OutputBuffer& out) { exchange::WriteRecord(state, code, out); });
    }

    // Lets a test put its own input file next to the captured ones; its name must not be "out" and
    // a number, which Of uses.
    const TempDir& dir() const { return dir_; }

private:
    TempDir dir_;
    // Number of the next output file.
    int count_ = 0;
};

// The fields a record of that kind stores, in the order the line gives them.
std::vector<double> Stored(const ExchangeState& s, RecordCode code) {
    // Both ends are included: range(v, 1, 3) gives v[1], v[2] and v[3], hence the last + 1 for the
    // end pointer.
    auto range = [](const double* values, int first, int last) {
        return std::vector<double>(values + first, values + last + 1);
    };
    // Integer fields are widened to double so that every kind compares as one vector type. Only
    // the group scales count from element 0; the other arrays and the hn points are taken from
    // element 1. Host points (code 9) have no case here and would fall to the default, so their
    // test looks at hostPoints directly. Codes 14 to 27 share recordValues, which means a new
    // record of one kind overwrites the numbers of another.
    switch (code) {
        case 1: return {s.hkValue};
        case 2: return range(s.groupScales, 0, 15);
        case 3: return {double(s.groupNumber)};
        case 4: return {double(s.lyValue)};
        case 5: return range(s.typeWidths, 1, 10);
        case 6: return range(s.typeHeights, 1, 10);
        case 7: return range(s.typeSpacings, 1, 10);
        case 8: return {s.hnPoints[1].x, s.hnPoints[1].y, s.hnPoints[2].x, s.hnPoints[2].y};
        case 10: return {double(s.ltValue)};
        case 11: return {double(s.lcValue)};
        case 12: return {double(s.pnValue)};
        case 13: return {double(s.textType)};
        case 14: return range(s.recordValues, 1, 3);
        case 15: return range(s.recordValues, 1, 7);
        case 26: return range(s.recordValues, 1, 2);
        default: return range(s.recordValues, 1, 4);  // text records, line record
    }
}

// One input line and what must come of it. The stored list needs as many values as Stored returns
// for the code, trailing zeros too, because vectors of different length are unequal: "hs 100"
// lists 100 and fifteen zeros.
struct RecordCase {
    std::string line;
    RecordCode code;
    std::vector<double> stored;
    std::string text;     // recordText, for the text records
    std::string written;  // WriteRecord's line without its CR LF; "" for none
};

// The leading blank is the sign column of the 17-character number, not a separator. "ci" + kOne
// therefore has one blank after the keyword, and a negative number would put its minus there, as
// in "ch-1.0000000000E+00".
const std::string kOne = " 1.0000000000E+00";
const std::string kZero = "  0.0000000000E+00";  // one blank and RealText of 0

// Fills in the fields a short line leaves out: "hch 0.5" gives one of ten values, so nine zeros
// follow it. A count of 0 gives an empty string.
std::string Repeat(const std::string& piece, int times) {
    std::string s;
    for (int i = 0; i < times; ++i) s += piece;
    return s;
}

// The written form is the normalised one, not a copy of the input. A missing or malformed number
// counts as 0 ("1,5" gives 0), and integer fields drop their fraction towards zero, 2.9 to 2 and
// -3.7 to -3. A line with no known keyword is a line record of four numbers whose first word is
// already the first number: "xx 1 2 3 4" stores 0, 1, 2, 3 and the 4 is lost.
std::vector<RecordCase> RecordCases() {
    return {
        {"hk 2.5", 1, {2.5}, "", "hk  2.5000000000E+00"},
        {"hk -2.5", 1, {-2.5}, "", "hk -2.5000000000E+00"},
        {"hk", 1, {0}, "", "hk  0.0000000000E+00"},
        {"hk 1e3", 1, {1000}, "", "hk  1.0000000000E+03"},
        {"hk 1,5", 1, {0}, "", "hk  0.0000000000E+00"},
        {"hs 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16",
         2,
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16},
         "",
         "hs  1.0000000000E+00  2.0000000000E+00  3.0000000000E+00  4.0000000000E+00"
         "  5.0000000000E+00  6.0000000000E+00  7.0000000000E+00  8.0000000000E+00"
         "  9.0000000000E+00  1.0000000000E+01  1.1000000000E+01  1.2000000000E+01"
         "  1.3000000000E+01  1.4000000000E+01  1.5000000000E+01  1.6000000000E+01"},
        {"hs 100",
         2,
         {100, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
         "",
         "hs  1.0000000000E+02" + Repeat(kZero, 15)},
        {"lg2.9", 3, {2}, "", "lg2"},
        {"lg -3.7", 3, {-3}, "", "lg-3"},
        // A keyword that extends a shorter one is the shorter one.
        {"lgn 5", 3, {0}, "", "lg0"},
        {"ly 7", 4, {7}, "", "ly7"},
        {"lyn", 4, {0}, "", "ly0"},
        {"hcw 1 2 3 4 5 6 7 8 9 10",
         5,
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10},
         "",
         "hcw  1.0000000000E+00  2.0000000000E+00  3.0000000000E+00  4.0000000000E+00"
         "  5.0000000000E+00  6.0000000000E+00  7.0000000000E+00  8.0000000000E+00"
         "  9.0000000000E+00  1.0000000000E+01"},
        {"hch 0.5", 6, {0.5, 0, 0, 0, 0, 0, 0, 0, 0, 0}, "", "hch  5.0000000000E-01" + Repeat(kZero, 9)},
        {"hcd -1 1",
         7,
         {-1, 1, 0, 0, 0, 0, 0, 0, 0, 0},
         "",
         "hcd -1.0000000000E+00  1.0000000000E+00" + Repeat(kZero, 8)},
        {"hn 1 2 3 4", 8, {1, 2, 3, 4}, "", ""},
        {"lt 2", 10, {2}, "", "lt2"},
        {"lc -4", 11, {-4}, "", "lc-4"},
        {"pn 12", 12, {12}, "", "pn12"},
        {"cn 2", 13, {2}, "", "cn2"},
        {"cn-0.9", 13, {0}, "", "cn0"},
        // Integer fields keep to 16 bits: beyond that they are clamped.
        {"pn 99999", 12, {32767}, "", "pn32767"},
        {"cn -70000", 13, {-32768}, "", "cn-32768"},
        {"lt 32767.9", 10, {32767}, "", "lt32767"},
        {"ci 1 2 3", 14, {1, 2, 3}, "", "ci" + kOne + "  2.0000000000E+00  3.0000000000E+00"},
        {"ci 1 2", 14, {1, 2, 0}, "", "ci" + kOne + "  2.0000000000E+00  0.0000000000E+00"},
        {"ci 1 2 3 4 5 6 7",
         15,
         {1, 2, 3, 4, 5, 6, 7},
         "",
         "ci 1.0000000000E+00  2.0000000000E+00  3.0000000000E+00  4.0000000000E+00"
         "  5.0000000000E+00  6.0000000000E+00  7.0000000000E+00"},
        // Anything left after the third number, a blank too, makes seven.
        {"ci 1 2 3 ",
         15,
         {1, 2, 3, 0, 0, 0, 0},
         "",
         "ci 1.0000000000E+00  2.0000000000E+00  3.0000000000E+00  0.0000000000E+00"
         "  0.0000000000E+00  0.0000000000E+00  0.0000000000E+00"},
        {"  ch 10 20 1 0 \"ABC",
         16,
         {10, 20, 1, 0},
         "ABC",
         "ch 1.0000000000E+01  2.0000000000E+01  1.0000000000E+00  0.0000000000E+00 \"ABC"},
        // Nothing ends a text before the end of its line.
        {"ch 0 0 1 0 \"AB\"",
         16,
         {0, 0, 1, 0},
         "AB\"",
         "ch 0.0000000000E+00  0.0000000000E+00  1.0000000000E+00  0.0000000000E+00 \"AB\""},
        {"ch -1 2 3 4 \"a \"b\"",
         16,
         {-1, 2, 3, 4},
         "a \"b\"",
         "ch-1.0000000000E+00  2.0000000000E+00  3.0000000000E+00  4.0000000000E+00 \"a \"b\""},
        // Without a double quote the whole rest is the text, its blank included.
        {"ch 0 0 1 0 abc",
         16,
         {0, 0, 1, 0},
         " abc",
         "ch 0.0000000000E+00  0.0000000000E+00  1.0000000000E+00  0.0000000000E+00 \" abc"},
        {"ch 1 2 3 4", 16, {1, 2, 3, 4}, "", "ch" + kOne + "  2.0000000000E+00  3.0000000000E+00  4.0000000000E+00 \""},
        // A tab is part of a token: "\t1" is no number.
        {"ch\t1 2 3 4 \"x",
         16,
         {0, 2, 3, 4},
         "x",
         "ch 0.0000000000E+00  2.0000000000E+00  3.0000000000E+00  4.0000000000E+00 \"x"},
        {"cv 1 2 3 4 \"\x82\xa0", 17, {1, 2, 3, 4}, "\x82\xa0",
         "cv" + kOne + "  2.0000000000E+00  3.0000000000E+00  4.0000000000E+00 \"\x82\xa0"},
        {"pt 1 2", 26, {1, 2}, "", "pt 1.0000000000E+00  2.0000000000E+00"},
        {"pt -1", 26, {-1, 0}, "", "pt-1.0000000000E+00  0.0000000000E+00"},
        {"1 2 3 4", 27, {1, 2, 3, 4}, "",
         " 1.0000000000E+00  2.0000000000E+00  3.0000000000E+00  4.0000000000E+00"},
        {"-5 0 0 0", 27, {-5, 0, 0, 0}, "",
         "-5.0000000000E+00  0.0000000000E+00  0.0000000000E+00  0.0000000000E+00"},
        {".5 +1 1E2 -0.25", 27, {0.5, 1, 100, -0.25}, "",
         " 5.0000000000E-01  1.0000000000E+00  1.0000000000E+02 -2.5000000000E-01"},
        {"", 27, {0, 0, 0, 0}, "",
         " 0.0000000000E+00  0.0000000000E+00  0.0000000000E+00  0.0000000000E+00"},
        {"   ", 27, {0, 0, 0, 0}, "",
         " 0.0000000000E+00  0.0000000000E+00  0.0000000000E+00  0.0000000000E+00"},
        // Keywords are compared with their case.
        {"HS 1 2", 27, {0, 1, 2, 0}, "",
         " 0.0000000000E+00  1.0000000000E+00  2.0000000000E+00  0.0000000000E+00"},
        {"xx 1 2 3 4", 27, {0, 1, 2, 3}, "",
         " 0.0000000000E+00  1.0000000000E+00  2.0000000000E+00  3.0000000000E+00"},
        {"1\t2 3 4 5", 27, {0, 3, 4, 5}, "",
         " 0.0000000000E+00  3.0000000000E+00  4.0000000000E+00  5.0000000000E+00"},
        {"1  2   3    4", 27, {1, 2, 3, 4}, "",
         " 1.0000000000E+00  2.0000000000E+00  3.0000000000E+00  4.0000000000E+00"},
        // The message keywords are no record keywords.
        {"hd", 27, {0, 0, 0, 0}, "",
         " 0.0000000000E+00  0.0000000000E+00  0.0000000000E+00  0.0000000000E+00"},
    };
}

TEST(ExchangeRecords, LinesReadAndWrittenBack) {
    Capture capture;
    for (const RecordCase& c : RecordCases()) {
        SCOPED_TRACE("line: " + c.line);
        // A new state for each line, so that values left by an earlier case cannot pass for values
        // read from this one.
        ExchangeState state;
        exchange::ReadRecordLine(state, c.line);
        // Asserted, since the code selects the fields compared and the record written below; a
        // wrong one ends the whole test, the remaining cases included.
        ASSERT_EQ(state.recordCode, c.code);
        EXPECT_EQ(Stored(state, c.code), c.stored);
        // Codes 16 to 25 are the ten text keywords; for other kinds the text column of the table
        // is not looked at.
        if (c.code >= 16 && c.code <= 25) {
            EXPECT_EQ(state.recordText, c.text);
        }
        const std::string written = capture.Record(state, c.code);
        EXPECT_EQ(written, c.written.empty() ? "" : c.written + "\r\n");
        // The hn record is stored but has no written form, so there is nothing to read back.
        if (c.written.empty()) continue;
        // What is written reads back as the same record.
        ExchangeState again;
        // The number of values written matters here: "ci 1 2" is written with three numbers and
        // nothing after them, which keeps it code 14, while the seven-number form comes back as
        // 15.
        exchange::ReadRecordLine(again, c.written);
        EXPECT_EQ(again.recordCode, c.code);
        EXPECT_EQ(Stored(again, c.code), c.stored);
        if (c.code >= 16 && c.code <= 25) {
            EXPECT_EQ(again.recordText, c.text);
        }
    }
}

TEST(ExchangeRecords, TextKeywordsInCodeOrder) {
    // The position in this list is the expected code, from "ch" as 16 to "c2" as 25, so the order
    // must not be changed.
    const char* keywords[] = {"ch", "cv", "cs", "cr", "co", "cp", "ct", "ck", "cz", "c2"};
    Capture capture;
    RecordCode expected = 16;
    for (const char* keyword : keywords) {
        SCOPED_TRACE(keyword);
        ExchangeState state;
        exchange::ReadRecordLine(state, std::string(keyword) + " 1 2 3 4 \"t");
        EXPECT_EQ(state.recordCode, expected);
        EXPECT_EQ(state.recordText, "t");
        EXPECT_EQ(capture.Record(state, state.recordCode),
                  std::string(keyword) +
                      " 1.0000000000E+00  2.0000000000E+00  3.0000000000E+00  4.0000000000E+00 \"t\r\n");
        ++expected;
    }
}

// The state is filled first with values that differ from those on the comment and quit lines; had
// "# 5 6 7 8" stored anything, the 1 2 3 4 or the text "x" would be gone.
TEST(ExchangeRecords, CommentAndQuitStoreNothingAndAreNeverWritten) {
    Capture capture;
    ExchangeState state;
    exchange::ReadRecordLine(state, "ch 1 2 3 4 \"x");
    exchange::ReadRecordLine(state, "hk 7");
    // A comment gives -1 and a quit gives 0. Quit is recognised by its first two letters after any
    // leading blanks, so "hqx" and " hq" count as well.
    const std::pair<const char*, RecordCode> lines[] = {
        {"# 5 6 7 8 \"y", -1}, {"#", -1}, {"hq 5 6 7 8", 0}, {"hqx", 0}, {" hq", 0}};
    for (const auto& [line, code] : lines) {
        SCOPED_TRACE(line);
        exchange::ReadRecordLine(state, line);
        EXPECT_EQ(state.recordCode, code);
        EXPECT_EQ(Stored(state, 16), (std::vector<double>{1, 2, 3, 4}));
        EXPECT_EQ(state.recordText, "x");
        EXPECT_EQ(state.hkValue, 7);
        EXPECT_EQ(capture.Record(state, state.recordCode), "");
    }
}

TEST(ExchangeRecords, HostPointNumbers) {
    struct Case {
        const char* line;
        int point;  // -1: nothing stored
    };
    // The point number is cut to an integer first, 9.7 to 9, and must then lie in 0 to 9. Numbers
    // outside, such as 10 or -1, leave all ten points as they were, though the line still counts
    // as code 9.
    const Case cases[] = {
        {"hp 1 100 200", 1}, {"hp 0 100 200", 0},  {"hp 9.7 100 200", 9},
        {"hp 12 100 200", -1}, {"hp 10 100 200", -1}, {"hp -1 100 200", -1},
    };
    Capture capture;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        ExchangeState state;
        // Every point starts with its own values, (3, -3) for point 3, so a store into the wrong
        // element shows up.
        for (int i = 0; i < 10; ++i) state.hostPoints[i] = {double(i), double(-i)};
        exchange::ReadRecordLine(state, c.line);
        EXPECT_EQ(state.recordCode, 9);
        for (int i = 0; i < 10; ++i) {
            const bool set = i == c.point;
            EXPECT_EQ(state.hostPoints[i].x, set ? 100 : i) << "point " << i;
            EXPECT_EQ(state.hostPoints[i].y, set ? 200 : -i) << "point " << i;
        }
        EXPECT_EQ(capture.Record(state, 9), "");
    }
}

// Each setting has fields of its own, so the lg and hk records can still be written after a line
// record and a text record have followed them; only another lg line changes the group number.
TEST(ExchangeRecords, SettingsLastUntilReplaced) {
    Capture capture;
    ExchangeState state;
    exchange::ReadRecordLine(state, "lg3");
    exchange::ReadRecordLine(state, "hk 2");
    exchange::ReadRecordLine(state, "1 2 3 4");
    exchange::ReadRecordLine(state, "ch 5 6 7 8 \"t");
    EXPECT_EQ(capture.Record(state, 3), "lg3\r\n");
    EXPECT_EQ(capture.Record(state, 1), "hk  2.0000000000E+00\r\n");
    exchange::ReadRecordLine(state, "lg 4");
    EXPECT_EQ(capture.Record(state, 3), "lg4\r\n");
    // Session states and unknown codes write nothing.
    for (RecordCode code : {-5, -4, -3, 28, 100}) EXPECT_EQ(capture.Record(state, code), "") << code;
}

TEST(ExchangeRecords, LineRecordWritten) {
    Capture capture;
    const std::string line =
        capture.Of([&](util::OutputBuffer& out) { exchange::WriteLineRecord(0, 0, 10, 5, out); });
    EXPECT_EQ(line, " 0.0000000000E+00  0.0000000000E+00  1.0000000000E+01  5.0000000000E+00\r\n");
    // Four numbers of 17 characters and three blanks between them make 71; the CR LF adds two. A
    // minus sign takes the place of the leading blank, so the length does not depend on the signs.
    EXPECT_EQ(line.size(), 71u + 2u);
    // 1e-40 lies below 2^-128, about 2.9e-39, and is written as zero. The third value is 2^127,
    // still accepted, whereas 2e38 in the next test is not.
    EXPECT_EQ(capture.Of([&](util::OutputBuffer& out) {
                  exchange::WriteLineRecord(-1.5, 1e-40, 1.7014118346046923e38, -0.001, out);
              }),
              "-1.5000000000E+00  0.0000000000E+00  1.7014118346E+38 -1.0000000000E-03\r\n");
}

TEST(ExchangeRecords, LineValueBeyondTheRealRangeStopsWith205) {
    const double tooLarge[] = {2e38, -1e39, 1e300, std::numeric_limits<double>::infinity(),
                               std::numeric_limits<double>::quiet_NaN()};
    // Each value is tried in each of the four places, because a check that covered only some of
    // the coordinates would otherwise go unnoticed.
    for (int place = 0; place < 4; ++place) {
        for (double value : tooLarge) {
            SCOPED_TRACE("value " + std::to_string(value) + " at " + std::to_string(place));
            // The other three values are ordinary, so only v[place] can cause the stop.
            double v[4] = {1, 2, 3, 4};
            v[place] = value;
            Capture capture;
            try {
                capture.Of([&](util::OutputBuffer& out) {
                    exchange::WriteLineRecord(v[0], v[1], v[2], v[3], out);
                });
                // Reached only if the write returns normally; without it a missing stop would let
                // the test pass.
                ADD_FAILURE() << "no run stop";
            } catch (const util::RunStop& stop) {
                EXPECT_EQ(stop.kind(), util::RunStop::Kind::RuntimeError);
                EXPECT_EQ(stop.status(), 205);
                // The 21 characters compared end just after "at "; what follows them in the
                // message is left open.
                EXPECT_EQ(stop.line().substr(0, 21), "Runtime error 205 at ");
            }
        }
    }
}

// Reading through the incoming file: the line conventions, the 255-byte cut
// and the end of the file.
TEST(ExchangeRecords, ReadFromTheIncomingFile) {
    Capture capture;
    ExchangeState written;
    exchange::ReadRecordLine(written, "hs 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16");
    std::string hsLine = capture.Record(written, 2);
    // The keyword takes 2 bytes and each of the 16 values 18, a blank and 17 characters, which
    // makes 290. Of the 255 bytes kept, 2 + 14 * 18 = 254 hold the first 14 values, leaving one
    // byte for the blank. Asserted because the zeros expected below depend on this length.
    ASSERT_EQ(hsLine.size(), 290u + 2u);

    const std::string path = capture.dir() / "incoming";
    // The lines end in CR LF or in a CR alone, as after "cn 3". The byte 0x1a ends the file in the
    // middle of a line: "1 2 3 4" before it is still a record, and "hk 9" behind it is not read.
    WriteFile(path, "hk 1\r\n" + hsLine + "  cn 3\rlg 1\n2\r\n1 2 3 4\x1a" "hk 9\r\n");
    util::TextFileReader incoming;
    incoming.Open(path);
    ExchangeState state;
    std::vector<RecordCode> codes;
    // Every code is collected, the end of the file too, so the list below also proves that the
    // tail cut from the hs line does not appear as a record of its own.
    for (;;) {
        exchange::ReadRecord(state, incoming);
        codes.push_back(state.recordCode);
        if (state.recordCode == exchange::code::kEndOfFile) break;
        if (state.recordCode == 2) {
            // The cut falls on the blank in front of the 15th value.
            EXPECT_EQ(Stored(state, 2),
                      (std::vector<double>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 0, 0}));
        }
    }
    incoming.Close();
    // "lg 1\n2" is one line: the LF is an ordinary byte, so the token "1\n2" reads 0.
    EXPECT_EQ(codes, (std::vector<RecordCode>{1, 2, 13, 3, 27, -4}));
    // Still the value of the first line; a 9 here would mean that reading went on past the 0x1a.
    EXPECT_EQ(state.hkValue, 1);
    EXPECT_EQ(state.textType, 3);
    EXPECT_EQ(state.groupNumber, 0);
    // Reaching the end of the file changes the record code but leaves the numbers of the last
    // record in place.
    EXPECT_EQ(Stored(state, 27), (std::vector<double>{1, 2, 3, 4}));
}

}  // namespace
