#include "mojidxf/program.h"

#include <algorithm>
#include <cstdlib>
#include <cmath>
#include <optional>
#include <thread>

#include "exchange/text_items.h"
#include "font/jis_unicode.h"
#include "font/stroke_font.h"
#include "layout/layout.h"
#include "layout/text_options.h"
#include "platform/platform.h"
#include "util/files.h"
#include "util/number.h"
#include "util/ordered_map.h"
#include "util/program.h"
#include "util/run_stop.h"
#include "util/text.h"
#include "writers/dxf.h"

namespace mojidxf {

using writers::Contour;
using writers::DxfDocument;
using writers::DxfOptions;
using writers::DxfVersion;

namespace {

// The most threads that format a file.
constexpr int kMaxWorkers = 4;

// The --help text; the text options' lines are every drawing program's.
std::string Usage() {
    return std::string("usage: mojidxf [options] TEXT... > out.dxf\n"
                       "       mojidxf --exchange FILE [options] > out.dxf\n"
                       "Writes text as the closed outline polylines of its glyphs (1 unit = 1 mm).\n"
                       "  -o, --output FILE     write FILE (replaced only when complete) instead of standard output\n") +
           layout::kTextOptionsHelp + "  --file FILE           one text line per line of FILE\n" + layout::kLinePitchHelp +
           "  --layer NAME          layer of the entities (default TEXT)\n"
           "  --color N             ACI color 0 to 256 (default 7)\n"
           "  --r12                 R12 (AC1009) POLYLINE entities instead of R2000 (AC1015) LWPOLYLINE\n"
           "  --fill                each glyph also as a solid HATCH (R2000 only)\n"
           "  --sjis                text arguments and --file lines are Shift-JIS (default: UTF-8; a --file\n"
           "                        that is no UTF-8 is read as Shift-JIS, a byte-order mark is skipped)\n"
           "  --exchange FILE       draw every \"ch\" and \"cv\" record of an exchange file as mojicad -C does\n"
           "  --help                this text\n";
}

using layout::Native;
using layout::UsageError;

// Runs step; a run-time stop in it (a read or a write that failed) ends the
// run with a line that says what failed and why.
template <typename Step>
void Doing(const std::string& what, Step step) {
    try {
        step();
    } catch (const util::RunStop& stop) {
        if (stop.kind() != util::RunStop::Kind::RuntimeError) throw;
        throw util::Failure(stop.status(), what + ": " + (stop.reason().empty() ? stop.line() : stop.reason()));
    }
}

struct Options {
    layout::TextOptions text;  // --font to --line-pitch
    std::optional<std::string> output;
    std::optional<std::string> file;
    bool sjis = false;
    bool help = false;
    std::optional<std::string> exchange;
    std::vector<std::string> texts;
    DxfOptions dxf;
};

Options ReadOptions(const std::vector<std::string>& args) {
    Options o;
    layout::OptionWords words(args);
    while (words.Next()) {
        if (layout::ReadTextOption(words, o.text)) continue;
        const std::string& name = words.name();
        if (name == "--help" || name == "-h") {
            o.help = words.flag();
        } else if (name == "--sjis") {
            o.sjis = words.flag();
        } else if (name == "--fill") {
            o.dxf.fill = words.flag();
        } else if (name == "--r12") {
            words.flag();
            o.dxf.version = DxfVersion::R12;
        } else if (name == "-o" || name == "--output") {
            o.output = Native(words.value());
        } else if (name == "--file") {
            o.file = Native(words.value());
        } else if (name == "--layer") {
            o.dxf.layer = words.value();
            if (o.dxf.layer.empty() || o.dxf.layer.find_first_of("<>/\\\":;?*|=`,\r\n") != std::string::npos) {
                throw UsageError("--layer: \"" + Native(o.dxf.layer) + "\" is no layer name");
            }
        } else if (name == "--color") {
            const std::string text = words.value();
            const double color = layout::OptionNumberIn(name, text, 0, 256);
            if (color != std::trunc(color)) throw UsageError(name + ": " + text + " is no whole number");
            o.dxf.color = static_cast<int>(color);
        } else if (name == "--exchange") {
            o.exchange = Native(words.value());
        } else {
            layout::RefuseUnknownOption(words);
        }
    }
    o.texts = words.operands();
    return o;
}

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
void HintUtf8Lines(const std::vector<std::string>& lines, const std::string& path) {
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (util::IsUtf8WithNonAscii(lines[i])) {
            platform::WriteStandardError("mojidxf: " + path + " line " + std::to_string(i + 1) +
                                         " looks like UTF-8; convert it with iconv -t CP932 (or leave out --sjis)");
            return;
        }
    }
}

// True when name is what mojifont reads rather than a stroke font's base
// name: it ends in .ttf, .otf, .ttc or .otc, or the file begins with a
// TrueType, OpenType or collection signature.
bool IsOutlineFontFile(const std::string& name) {
    std::string extension = name.size() >= 4 ? name.substr(name.size() - 4) : std::string();
    for (char& c : extension) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    if (extension == ".ttf" || extension == ".otf" || extension == ".ttc" || extension == ".otc") return true;
    platform::File file;
    unsigned char start[4] = {};
    if (!file.OpenRead(name) || file.Read(start, sizeof start) != 4) return false;
    const std::string tag(reinterpret_cast<const char*>(start), 4);
    return tag == std::string("\0\1\0\0", 4) || tag == "OTTO" || tag == "true" || tag == "ttcf";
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

// Refuses an output file that is one of the run's inputs, which writing
// would replace, before anything is read or written. Only a regular file
// counts: a terminal or a FIFO may well be read and written alike.
void CheckOutputIsNoInput(const std::optional<std::string>& output, const std::string& input,
                          const std::string& what) {
    if (!output || platform::KindOf(platform::FollowLinks(input)) != platform::Kind::Regular) return;
    if (platform::SameFile(*output, input)) {
        throw UsageError("-o " + *output + " is the " + what + " " + input + ": choose another output file");
    }
}

// Collects each glyph's placed contours, and whether each is closed, for the
// document; the contours' room is kept from glyph to glyph.
class GlyphCollector : public layout::PlacedSink {
public:
    explicit GlyphCollector(DxfDocument& document) : document_(document) {}
    void ContourStart(layout::Point p) override {
        if (used_ == contours_.size()) contours_.emplace_back();
        contours_[used_++].clear();
        Add(p);
    }
    void ContourPoint(layout::Point p) override { Add(p); }
    void ContourEnd(font::ContourKind kind) override { closed_.push_back(kind == font::ContourKind::kClosed); }
    void GlyphEnd() override {
        if (used_ != 0) document_.AddGlyph(contours_.data(), used_, closed_);
        used_ = 0;
        closed_.clear();
    }

private:
    // As the line records do: a point beyond the real type's range ends the
    // run with run-time error 205.
    void Add(layout::Point p) { contours_[used_ - 1].push_back({util::InRealRange(p.x), util::InRealRange(p.y)}); }

    DxfDocument& document_;
    std::vector<Contour> contours_;
    std::size_t used_ = 0;  // contours of the glyph being laid out
    std::vector<bool> closed_;
};

void DrawExchangeFile(const std::string& path, font::StrokeFont& font, layout::TextStyle style,
                      GlyphCollector& collector) {
    exchange::TextItemReader items;
    const std::string reading = "cannot read " + path;
    Doing(reading, [&] { items.Open(path); });
    exchange::TextItem item;
    for (;;) {
        bool more = false;
        Doing(reading, [&] { more = items.Next(item); });
        if (!more) break;
        if (item.kind == exchange::TextItem::Kind::Text) {
            style.vertical = item.vertical;
            layout::LayoutText(font, item.text, style, {item.x, item.y}, layout::DirectionAngle(item.dx, item.dy),
                               collector);
        } else {
            layout::TextTypeSizes(item.width, item.height, item.gap, item.scale, style);
        }
    }
    Doing(reading, [&] { items.Close(); });
}

// Writes the document to path through a temporary file beside it, which
// replaces path only when complete; an interrupt or a failure removes it. A
// device or a FIFO is written into directly.
void WriteFile(const DxfDocument& document, const std::string& path) {
    platform::ReplacingFile file;
    util::OutputBuffer out;
    Doing("cannot write " + path, [&] {
        if (!file.Begin(path)) {
            const int error = platform::LastNativeError();
            if (file.TargetIsDirectory()) {
                throw util::Failure(platform::ErrorNumberOf(platform::IoOp::Create, error),
                                    "cannot write " + path + ": it is a directory");
            }
            util::FailIo(platform::IoOp::Create);
        }
        try {
            out.Attach(std::move(file.file()));
            document.Write(out);
            out.FlushToDisk();
            out.Close();
            if (!file.Rename()) util::FailIo(platform::IoOp::Rename);
        } catch (...) {
            // The temporary file goes with file.
            out.Abandon();
            throw;
        }
    });
}

int Run(const std::vector<std::string>& args, const std::string& programDirectory, util::OutputBuffer& out) {
    const Options o = ReadOptions(args);
    if (o.help) {
        out.Append(Usage());
        return 0;
    }
    if (o.dxf.fill && o.dxf.version == DxfVersion::R12) {
        throw UsageError("--fill needs R2000: R12 has no HATCH (leave out --r12)");
    }
    if (o.exchange) CheckOutputIsNoInput(o.output, *o.exchange, "exchange file");
    if (o.file) CheckOutputIsNoInput(o.output, *o.file, "text file");
    std::vector<std::string> lines;
    if (o.exchange) {
        if (!o.texts.empty() || o.file) throw UsageError("--exchange takes no TEXT and no --file");
        if (!util::FileExists(*o.exchange)) throw UsageError("no exchange file " + *o.exchange);
    } else {
        for (std::size_t i = 0; i < o.texts.size(); ++i) {
            // Shift-JIS bytes where the command line is bytes (POSIX); where it
            // is Unicode (Windows), its characters in code page 932.
            const std::string text = o.sjis ? Native(o.texts[i]) : o.texts[i];
            lines.push_back(ShiftJis(text, o.sjis, "text argument " + std::to_string(i + 1)));
        }
        if (o.file) {
            bool utf8 = false;
            const std::vector<std::string> fileLines = FileLines(*o.file, o.sjis, utf8);
            if (o.sjis) HintUtf8Lines(fileLines, *o.file);
            for (std::size_t i = 0; i < fileLines.size(); ++i) {
                lines.push_back(ShiftJis(fileLines[i], !utf8, *o.file + " line " + std::to_string(i + 1)));
            }
        }
        if (lines.empty()) throw UsageError("no text: give TEXT arguments or --file FILE (--help)");
    }

    const std::string& fontBase = o.text.fontBase;
    const std::string base = util::LocateFontBase(fontBase, programDirectory);
    if (!util::FileExists(platform::FindFileIgnoringCase(base + ".qs1"))) {
        if (IsOutlineFontFile(fontBase)) {
            throw UsageError("--font " + fontBase +
                             " is a TrueType or OpenType font; make a stroke font of it with mojifont first "
                             "(mojifont " + fontBase + " BASE, then --font BASE)");
        }
        throw UsageError(util::FontNotFoundHint(base + ".qs1", programDirectory, true));
    }
    for (const char* extension : {".qs1", ".qs2"}) {
        CheckOutputIsNoInput(o.output, platform::FindFileIgnoringCase(base + extension), "font file");
    }
    unsigned char buffer[1024];
    font::StrokeFont font;
    font.SetFont(base, buffer, sizeof buffer);

    const layout::TextStyle style = layout::StyleOf(o.text);

    DxfOptions dxf = o.dxf;
    // The entities of a large text are formatted side by side.
    dxf.workers = util::WorkerCount(std::getenv("MOJIDXF_THREADS"), std::thread::hardware_concurrency(), kMaxWorkers);
    DxfDocument document(dxf);
    GlyphCollector collector(document);
    try {
        if (o.exchange) {
            DrawExchangeFile(*o.exchange, font, style, collector);
        } else {
            const layout::LineOrigins origins(o.text, style);
            for (std::size_t k = 0; k < lines.size(); ++k) {
                layout::LayoutText(font, lines[k], style, origins(k), origins.angle(), collector);
            }
        }
    } catch (const util::RunStop& stop) {
        font.CloseFont();
        if (stop.kind() == util::RunStop::Kind::FontNotFound) {
            throw UsageError(util::FontNotFoundHint(stop.fileName(), programDirectory, false));
        }
        // A font file that fails to read, or a point beyond the real range.
        const bool overflow = stop.status() == 205;
        throw util::Failure(stop.status(), (overflow ? std::string("cannot lay out the text") : "cannot read the font " + base) +
                                               ": " + stop.reason());
    }
    font.CloseFont();

    if (o.output) {
        WriteFile(document, *o.output);
    } else {
        Doing("cannot write to standard output", [&] {
            document.Write(out);
            out.Flush();
        });
    }
    return 0;
}

}  // namespace

int DxfMain(const std::vector<std::string>& args, const std::string& programDirectory, util::OutputBuffer& out) {
    try {
        return Run(args, programDirectory, out);
    } catch (const UsageError& error) {
        platform::WriteStandardError(std::string("mojidxf: ") + error.what());
        return 2;
    }
}

}  // namespace mojidxf
