#include "drawing/inputs.h"

#include <algorithm>

#include "drawing/output.h"
#include "font/jis_unicode.h"
#include "platform/platform.h"
#include "util/files.h"
#include "util/run_stop.h"
#include "util/text.h"

namespace drawing {

using layout::Native;
using layout::UsageError;

namespace {

// A text in Shift-JIS: as it is with --sjis, else converted from UTF-8.
std::string ShiftJis(const std::string& text, bool sjis, const std::string& where) {
    if (sjis) return text;
    std::string out;
    if (!font::Utf8ToShiftJis(text, out)) {
        throw UsageError(where + " is not valid UTF-8 (--sjis takes Shift-JIS bytes)");
    }
    return out;
}

// Lines taken as Shift-JIS that are valid UTF-8 with non-ASCII bytes draw
// the wrong glyphs without a word: one hint, for the first of them.
void HintUtf8Lines(const std::vector<std::string>& lines, const std::string& path, const std::string& program) {
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (util::IsUtf8WithNonAscii(lines[i])) {
            platform::WriteStandardError(program + ": " + path + " line " + std::to_string(i + 1) +
                                         " looks like UTF-8; convert it with iconv -t CP932 (or leave out --sjis)");
            return;
        }
    }
}

// The lines of a text file, LF or CR LF line ends, and whether they are
// UTF-8: as a configuration file is read, a UTF-8 byte-order mark at the
// start is skipped and says UTF-8, and a file whose other bytes are no valid
// UTF-8 is taken as Shift-JIS. With sjis the bytes are Shift-JIS as they are.
std::vector<std::string> FileLines(const std::string& path, bool sjis, bool& utf8) {
    platform::File file;
    if (!file.OpenRead(path)) {
        const int error = platform::LastNativeError();
        throw UsageError("cannot read " + path + ": " + platform::ErrorText(error));
    }
    std::string bytes;
    char block[65536];
    Doing("cannot read " + path, [&] {
        for (;;) {
            const long n = file.Read(block, sizeof block);
            if (n < 0) util::FailIo(platform::IoOp::Read);
            if (n == 0) break;
            bytes.append(block, static_cast<std::size_t>(n));
        }
    });
    utf8 = false;
    if (!sjis) {
        const bool marked = util::DropByteOrderMark(bytes);
        const bool ascii = std::all_of(bytes.begin(), bytes.end(), [](char c) { return (c & 0x80) == 0; });
        utf8 = marked || ascii || util::IsUtf8WithNonAscii(bytes);
    }
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < bytes.size()) {
        std::size_t end = bytes.find('\n', start);
        if (end == std::string::npos) end = bytes.size();
        std::string line = bytes.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

}  // namespace

void CheckOutputIsNoInput(const std::optional<std::string>& output, const std::string& input,
                          const std::string& what) {
    if (!output || platform::KindOf(platform::FollowLinks(input)) != platform::Kind::Regular) return;
    if (platform::SameFile(*output, input)) {
        throw UsageError("-o " + *output + " is the " + what + " " + input + ": choose another output file");
    }
}

std::vector<std::string> TextLines(const DrawingOptions& o, const std::string& program) {
    if (o.exchange) CheckOutputIsNoInput(o.output, *o.exchange, "exchange file");
    if (o.file) CheckOutputIsNoInput(o.output, *o.file, "text file");
    std::vector<std::string> lines;
    if (o.exchange) {
        if (!o.texts.empty() || o.file) throw UsageError("--exchange takes no TEXT and no --file");
        if (o.text.align || o.text.valign) {
            throw UsageError("--exchange takes no --align and no --valign (the exchange file places its texts)");
        }
        if (!util::FileExists(*o.exchange)) throw UsageError("no exchange file " + *o.exchange);
        return lines;
    }
    for (std::size_t i = 0; i < o.texts.size(); ++i) {
        // Shift-JIS bytes where the command line is bytes (POSIX); where it
        // is Unicode (Windows), its characters in code page 932.
        const std::string text = o.sjis ? Native(o.texts[i]) : o.texts[i];
        lines.push_back(ShiftJis(text, o.sjis, "text argument " + std::to_string(i + 1)));
    }
    if (o.file) {
        bool utf8 = false;
        const std::vector<std::string> fileLines = FileLines(*o.file, o.sjis, utf8);
        if (o.sjis) HintUtf8Lines(fileLines, *o.file, program);
        for (std::size_t i = 0; i < fileLines.size(); ++i) {
            lines.push_back(ShiftJis(fileLines[i], !utf8, *o.file + " line " + std::to_string(i + 1)));
        }
    }
    if (lines.empty()) throw UsageError("no text: give TEXT arguments or --file FILE (--help)");
    return lines;
}

}  // namespace drawing
