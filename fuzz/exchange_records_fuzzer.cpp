// The exchange record reader on arbitrary lines.
//
// The input is an incoming exchange file. Every record read must carry
// numbers of the real type's range only; every record that WriteRecord
// writes back must be one well-formed line that reads again as a record of
// the same kind with the same values (to the 11 digits written; a second
// round trip must then give the same text byte for byte). WriteLineRecord,
// on four numbers taken from the input's first 32 bytes and on values read,
// writes exactly 71 bytes and CR LF for numbers within range and stops with
// run-time error 205 for anything else.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "exchange/records.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/real_shape.h"
#include "util/real_text.h"
#include "util/run_stop.h"
#include "util/text_file.h"

namespace {

using exchange::ExchangeState;
using exchange::RecordCode;
using fuzz_support::Escaped;
using fuzz_support::Fail;
using fuzz_support::IsRealText;

// The keywords by code, -1 to 27, as the host's file format names them.
const char* const kKeywordByCode[] = {"#",  "hq", "hk", "hs", "lg", "ly", "hcw", "hch", "hcd", "hn",
                                      "hp", "lt", "lc", "pn", "cn", "ci", "ci",  "ch",  "cv",  "cs",
                                      "cr", "co", "cp", "ct", "ck", "cz", "c2",  "pt",  ""};

std::string_view Keyword(RecordCode code) { return kKeywordByCode[code + 1]; }

bool WrittenBack(RecordCode code) { return code >= 1 && code <= 27 && code != 8 && code != 9; }
bool IsTextRecord(RecordCode code) { return code >= 16 && code <= 25; }
bool IsIntegerRecord(RecordCode code) {
    return code == 3 || code == 4 || (code >= 10 && code <= 13);
}

bool InRange(double v) {
    return std::isfinite(v) && (v == 0 || (std::fabs(v) >= util::kRealMin && std::fabs(v) <= util::kRealMax));
}

// Every real the state holds.
void CheckAllReals(const ExchangeState& s, std::string_view line) {
    auto check = [&](const double* values, std::size_t count) {
        for (std::size_t i = 0; i < count; ++i) {
            FUZZ_CHECK(InRange(values[i]), "after \"%s\": a value %.17g outside the real type",
                       Escaped(line).c_str(), values[i]);
        }
    };
    check(&s.hkValue, 1);
    check(s.groupScales, 16);
    check(s.typeWidths, 11);
    check(s.typeHeights, 11);
    check(s.typeSpacings, 11);
    check(s.recordValues, 8);
    for (const auto& p : s.hnPoints) check(&p.x, 1), check(&p.y, 1);
    for (const auto& p : s.hostPoints) check(&p.x, 1), check(&p.y, 1);
}

// The values a record of that kind carries, in the order of its line.
std::vector<double> Carried(const ExchangeState& s, RecordCode code) {
    auto range = [](const double* values, int first, int last) {
        return std::vector<double>(values + first, values + last + 1);
    };
    switch (code) {
        case 1: return {s.hkValue};
        case 2: return range(s.groupScales, 0, 15);
        case 3: return {double(s.groupNumber)};
        case 4: return {double(s.lyValue)};
        case 5: return range(s.typeWidths, 1, 10);
        case 6: return range(s.typeHeights, 1, 10);
        case 7: return range(s.typeSpacings, 1, 10);
        case 10: return {double(s.ltValue)};
        case 11: return {double(s.lcValue)};
        case 12: return {double(s.pnValue)};
        case 13: return {double(s.textType)};
        case 14: return range(s.recordValues, 1, 3);
        case 15: return range(s.recordValues, 1, 7);
        case 26: return range(s.recordValues, 1, 2);
        default: return range(s.recordValues, 1, 4);  // line and text records
    }
}

// How many reals a written line holds after its keyword, and whether each
// stands after a blank of its own ("hk", "hs", "hcw", "hch", "hcd").
int RealCount(RecordCode code, bool& eachAfterBlank) {
    eachAfterBlank = code == 1 || code == 2 || (code >= 5 && code <= 7);
    switch (code) {
        case 1: return 1;
        case 2: return 16;
        case 5: case 6: case 7: return 10;
        case 14: return 3;
        case 15: return 7;
        case 26: return 2;
        default: return 4;
    }
}

// One line as WriteRecord must have written it (without its CR LF).
void CheckLineShape(std::string_view line, RecordCode code, const ExchangeState& s) {
    const std::string shown = Escaped(line);
    const std::string_view keyword = Keyword(code);
    FUZZ_CHECK(line.substr(0, keyword.size()) == keyword, "code %d written as \"%s\"", code, shown.c_str());
    std::string_view rest = line.substr(keyword.size());
    if (IsIntegerRecord(code)) {
        std::size_t i = rest.substr(0, 1) == "-" ? 1 : 0;
        const std::string_view digits = rest.substr(i);
        bool ok = !digits.empty() && digits.size() <= 5 && (digits[0] != '0' || digits.size() == 1);
        for (char d : digits) ok = ok && d >= '0' && d <= '9';
        FUZZ_CHECK(ok, "code %d: integer written as \"%s\"", code, shown.c_str());
        FUZZ_CHECK(std::stol(std::string(rest)) == static_cast<long>(Carried(s, code)[0]),
                   "code %d: integer \"%s\" is not the value stored", code, shown.c_str());
        return;
    }
    bool eachAfterBlank = false;
    const int count = RealCount(code, eachAfterBlank);
    for (int k = 0; k < count; ++k) {
        if (eachAfterBlank || k > 0) {
            FUZZ_CHECK(rest.substr(0, 1) == " ", "code %d: no blank before value %d in \"%s\"", code, k,
                       shown.c_str());
            rest.remove_prefix(1);
        }
        FUZZ_CHECK(IsRealText(rest.substr(0, 17)), "code %d: value %d malformed in \"%s\"", code, k,
                   shown.c_str());
        rest.remove_prefix(17);
    }
    if (IsTextRecord(code)) {
        FUZZ_CHECK(rest.substr(0, 2) == " \"" && rest.substr(2) == s.recordText,
                   "code %d: text part of \"%s\"", code, shown.c_str());
    } else {
        FUZZ_CHECK(rest.empty(), "code %d: \"%s\" goes on after its values", code, shown.c_str());
    }
}

struct Record {
    RecordCode code;
    ExchangeState state;
    std::string line;  // as read, for messages
};

// Reads every record of an incoming file with ReadRecord; a second reader
// on the same file hands over the lines, for the messages.
std::vector<Record> ReadAll(std::string_view bytes, const std::string& name) {
    const std::string path = fuzz_support::WorkDirectory() + "/" + name;
    fuzz_support::WriteBytes(path, bytes);
    util::TextFileReader incoming;
    util::TextFileReader lines;
    incoming.Open(path);
    lines.Open(path);
    std::vector<Record> records;
    ExchangeState state;
    for (;;) {
        exchange::ReadRecord(state, incoming);
        const bool ended = lines.AtEnd();
        if (state.recordCode == exchange::code::kEndOfFile) {
            FUZZ_CHECK(ended, "end of file before the last line");
            break;
        }
        FUZZ_CHECK(!ended, "a record after the last line");
        const std::string line = lines.ReadLine();
        FUZZ_CHECK(line.size() <= 255, "a line of %zu bytes", line.size());
        FUZZ_CHECK(state.recordCode >= -1 && state.recordCode <= 27, "\"%s\": code %d",
                   Escaped(line).c_str(), state.recordCode);
        FUZZ_CHECK(state.recordText.size() <= 255, "\"%s\": a text of %zu bytes", Escaped(line).c_str(),
                   state.recordText.size());
        CheckAllReals(state, line);
        records.push_back({state.recordCode, state, line});
    }
    incoming.Close();
    lines.Close();
    return records;
}

std::string WriteAll(const std::vector<Record>& records) {
    return fuzz_support::Capture([&](util::OutputBuffer& out) {
        for (const Record& r : records) exchange::WriteRecord(r.state, r.code, out);
    });
}

std::vector<Record> WrittenBackOnly(const std::vector<Record>& records) {
    std::vector<Record> kept;
    for (const Record& r : records) {
        if (WrittenBack(r.code)) kept.push_back(r);
    }
    return kept;
}

// Each written line, and that nothing but whole CR LF lines was written.
std::vector<std::string_view> Lines(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const std::size_t end = text.find("\r\n");
        FUZZ_CHECK(end != std::string_view::npos, "output ends without CR LF: \"%s\"", Escaped(text).c_str());
        lines.push_back(text.substr(0, end));
        FUZZ_CHECK(lines.back().find('\r') == std::string_view::npos, "a CR inside \"%s\"",
                   Escaped(lines.back()).c_str());
        text.remove_prefix(end + 2);
    }
    return lines;
}

// Rounding to 11 digits moves a value by at most 5e-11 of it; the slack
// covers the rounding of the doubles involved.
void CheckClose(double before, double after, const Record& r, std::size_t k) {
    const double tolerance = 5.0001e-11 * std::fabs(before);
    FUZZ_CHECK(std::fabs(after - before) <= tolerance, "\"%s\": value %zu %.17g reads back as %.17g",
               Escaped(r.line).c_str(), k, before, after);
}

void CheckLineRecord(double x1, double y1, double x2, double y2) {
    const double values[4] = {x1, y1, x2, y2};
    bool inRange = true;
    for (double v : values) inRange = inRange && std::isfinite(v) && std::fabs(v) <= util::kRealMax;
    std::string text;
    try {
        text = fuzz_support::Capture([&](util::OutputBuffer& out) { exchange::WriteLineRecord(x1, y1, x2, y2, out); });
    } catch (const util::RunStop& stop) {
        FUZZ_CHECK(!inRange, "WriteLineRecord(%.17g, %.17g, %.17g, %.17g) stopped: %s", x1, y1, x2, y2,
                   stop.line().c_str());
        FUZZ_CHECK(stop.kind() == util::RunStop::Kind::RuntimeError && stop.status() == 205,
                   "WriteLineRecord beyond the range: \"%s\" status %d", stop.line().c_str(), stop.status());
        return;
    }
    FUZZ_CHECK(inRange, "WriteLineRecord(%.17g, %.17g, %.17g, %.17g) wrote \"%s\"", x1, y1, x2, y2,
               Escaped(text).c_str());
    FUZZ_CHECK(text.size() == 73 && text.substr(71) == "\r\n", "line record of %zu bytes: \"%s\"",
               text.size(), Escaped(text).c_str());
    for (int k = 0; k < 4; ++k) {
        FUZZ_CHECK(IsRealText(std::string_view(text).substr(18 * k, 17)) && (k == 3 || text[18 * k + 17] == ' '),
                   "line record \"%s\"", Escaped(text).c_str());
    }
    ExchangeState back;
    exchange::ReadRecordLine(back, std::string_view(text).substr(0, 71));
    FUZZ_CHECK(back.recordCode == exchange::code::kLine, "line record reads as code %d", back.recordCode);
    for (int k = 0; k < 4; ++k) {
        const double expected = std::fabs(values[k]) < util::kRealMin ? 0.0 : values[k];
        const double tolerance = 5.0001e-11 * std::fabs(expected);
        FUZZ_CHECK(std::fabs(back.recordValues[k + 1] - expected) <= tolerance,
                   "line record value %.17g reads back as %.17g", values[k], back.recordValues[k + 1]);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);

    // Records as the host wrote them, written back, read again.
    const std::vector<Record> first = WrittenBackOnly(ReadAll(input, "in.txt"));
    const std::string text1 = WriteAll(first);
    const std::vector<std::string_view> lines1 = Lines(text1);
    FUZZ_CHECK(lines1.size() == first.size(), "%zu records written as %zu lines", first.size(), lines1.size());
    for (std::size_t i = 0; i < first.size(); ++i) CheckLineShape(lines1[i], first[i].code, first[i].state);

    const std::vector<Record> second = ReadAll(text1, "echo1.txt");
    FUZZ_CHECK(second.size() == first.size(), "%zu lines written read as %zu records", first.size(),
               second.size());
    for (std::size_t i = 0; i < first.size(); ++i) {
        const Record& a = first[i];
        const Record& b = second[i];
        FUZZ_CHECK(a.code == b.code, "\"%s\" (code %d) written back reads as code %d", Escaped(a.line).c_str(),
                   a.code, b.code);
        const std::vector<double> va = Carried(a.state, a.code);
        const std::vector<double> vb = Carried(b.state, b.code);
        for (std::size_t k = 0; k < va.size(); ++k) {
            // An "hs" line is written in 290 bytes; reading keeps 255, which
            // ends before the 15th value.
            const double before = (a.code == exchange::code::kGroupScales && k >= 14) ? 0.0 : va[k];
            if (IsIntegerRecord(a.code)) {
                FUZZ_CHECK(vb[k] == before, "\"%s\": integer %g reads back as %g", Escaped(a.line).c_str(), before,
                           vb[k]);
            } else {
                CheckClose(before, vb[k], a, k);
            }
        }
        if (IsTextRecord(a.code)) {
            // The keyword, four values and the blank and quote take 75 of the
            // 255 bytes a line keeps.
            FUZZ_CHECK(b.state.recordText == a.state.recordText.substr(0, 255 - 75), "\"%s\": text reads back as \"%s\"",
                       Escaped(a.line).c_str(), Escaped(b.state.recordText).c_str());
        }
    }

    // After one round trip the values are those of the text: a second one
    // changes nothing.
    const std::string text2 = WriteAll(second);
    const std::vector<Record> third = ReadAll(text2, "echo2.txt");
    const std::string text3 = WriteAll(third);
    FUZZ_CHECK(text3 == text2, "second round trip differs:\n\"%s\"\n\"%s\"", Escaped(text2).c_str(),
               Escaped(text3).c_str());
    for (std::size_t i = 0; i < second.size(); ++i) {
        FUZZ_CHECK(third[i].code == second[i].code, "code %d becomes %d", second[i].code, third[i].code);
        FUZZ_CHECK(Carried(third[i].state, third[i].code) == Carried(second[i].state, second[i].code),
                   "\"%s\": values change on the second round trip", Escaped(second[i].line).c_str());
    }

    // Line records: raw numbers from the input, and the last values read.
    if (size >= 32) {
        double v[4];
        std::memcpy(v, data, sizeof v);
        CheckLineRecord(v[0], v[1], v[2], v[3]);
        // The same mantissas scaled into the range's neighbourhood.
        for (double& x : v) {
            int e = 0;
            const double m = std::frexp(x, &e);
            x = std::isfinite(x) ? std::ldexp(m, (e & 0xFF) - 130) : x;
        }
        CheckLineRecord(v[0], v[1], v[2], v[3]);
    }
    if (!first.empty()) {
        const double* r = first.back().state.recordValues;
        CheckLineRecord(r[1], r[2], r[3], r[4]);
    }
    return 0;
}
