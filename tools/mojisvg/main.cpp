// mojisvg [options] [INPUT]: draws the dumper's point lines or the line
// records of an exchange file as an SVG picture.
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <iostream>
#include <new>
#include <optional>
#include <streambuf>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"
#include "tools/mojisvg/reader.h"
#include "util/option_number.h"
#include "util/program.h"
#include "writers/svg.h"

namespace {

constexpr char kUsage[] =
    "Usage: mojisvg [options] [INPUT]\n"
    "Draws the dumper's point lines, or the line records of an exchange file,\n"
    "as an SVG picture. Without INPUT, or with \"-\", reads standard input.\n"
    "\n"
    "  -o, --output FILE  write the picture to FILE instead of standard output\n"
    "      --points       the input is the dumper's point lines\n"
    "      --lines        the input is an exchange file\n"
    "                     (without either, the first lines tell)\n"
    "      --stroke W     stroke width in drawing units\n"
    "                     (default: 2 pixels of the picture at its own size)\n"
    "      --fill         fill the contours (nonzero rule)\n"
    "      --size PX      the picture's larger side in pixels (default 1024)\n"
    "  -h, --help         show this text\n";

constexpr int kStatusFailure = 1;
constexpr int kStatusUsage = 2;
// The largest --size, in pixels.
constexpr double kMaxSize = 1000000;

struct Options {
    std::string input = "-";
    std::string output;  // empty: standard output
    mojisvg::InputKind kind = mojisvg::InputKind::kDetect;
    writers::SvgStyle style;
};

// Standard error as whole lines, each written by platform::WriteStandardError
// when its line end comes: a Windows console shows the messages, names among
// them, in Unicode.
class StandardErrorLines : public std::streambuf {
public:
    StandardErrorLines() = default;
    StandardErrorLines(const StandardErrorLines&) = delete;
    StandardErrorLines& operator=(const StandardErrorLines&) = delete;
    ~StandardErrorLines() override {
        if (!line_.empty()) platform::WriteStandardError(line_);
    }

protected:
    int_type overflow(int_type c) override {
        if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
        const char byte = traits_type::to_char_type(c);
        if (byte == '\n') {
            platform::WriteStandardError(line_);
            line_.clear();
        } else {
            line_ += byte;
        }
        return c;
    }

private:
    std::string line_;
};

// Gives std::cerr its own buffer back at the end of main.
struct StreamRestored {
    std::streambuf* own;
    ~StreamRestored() { std::cerr.rdbuf(own); }
};

int UsageError(const std::string& message) {
    std::cerr << "mojisvg: " << message << "\n" << "Try 'mojisvg --help'.\n";
    return kStatusUsage;
}

// Why the last platform call failed, in words, for a message.
std::string Reason(platform::IoOp) {
    const int error = platform::LastNativeError();
    return error != 0 ? platform::ErrorText(error) : "input/output error";
}

// A stream buffer writing into a platform file; the first failed write, and
// why, is kept, and nothing more is written after it.
class FileBuffer : public std::streambuf {
public:
    explicit FileBuffer(platform::File& file) : file_(file) { setp(buffer_, buffer_ + sizeof buffer_); }
    bool failed() const { return failed_; }
    const std::string& reason() const { return reason_; }

protected:
    int_type overflow(int_type c) override {
        if (!Drain()) return traits_type::eof();
        if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
        *pptr() = traits_type::to_char_type(c);
        pbump(1);
        return c;
    }
    int sync() override { return Drain() ? 0 : -1; }

private:
    bool Drain() {
        const std::size_t used = static_cast<std::size_t>(pptr() - pbase());
        setp(buffer_, buffer_ + sizeof buffer_);
        if (failed_ || used == 0) return !failed_;
        errno = 0;
        if (!file_.WriteAll(buffer_, used)) {
            failed_ = true;
            reason_ = Reason(platform::IoOp::Write);
        }
        return !failed_;
    }

    platform::File& file_;
    char buffer_[1 << 16];
    bool failed_ = false;
    std::string reason_;
};

// The frame's numbers are finite: a stroke width near the largest number
// makes a frame that is not.
bool FitsInNumbers(const writers::SvgFrame& frame) {
    for (double v : {frame.x, frame.y, frame.width, frame.height, frame.strokeWidth}) {
        if (!std::isfinite(v)) return false;
    }
    return true;
}

bool PositiveNumber(const std::string& text, double& value) {
    const std::optional<double> read = util::OptionNumber(text);
    if (!read || *read <= 0) return false;
    value = *read;
    return true;
}

// Fills options from the arguments (names in the platform layer's
// encoding); returns -1 to go on, or the exit status.
int ParseArguments(const std::vector<std::string>& args, Options& options) {
    bool haveInput = false;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string arg = args[i];
        if (optionsEnded || arg == "-" || arg.empty() || arg[0] != '-') {
            if (haveInput) return UsageError("more than one input: " + arg);
            options.input = arg;
            haveInput = true;
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        std::string name = arg;
        std::string value;
        bool hasValue = false;
        const std::size_t equals = arg.find('=');
        if (arg.compare(0, 2, "--") == 0 && equals != std::string::npos) {
            name = arg.substr(0, equals);
            value = arg.substr(equals + 1);
            hasValue = true;
        }
        const bool takesValue = name == "-o" || name == "--output" || name == "--stroke" || name == "--size";
        if (takesValue && !hasValue) {
            if (i + 1 >= args.size()) return UsageError("option " + name + " needs a value");
            value = args[++i];
        } else if (!takesValue && hasValue) {
            return UsageError("option " + name + " takes no value");
        }

        if (name == "-h" || name == "--help") {
            std::cout << kUsage;
            std::cout.flush();
            return std::cout ? 0 : kStatusFailure;
        } else if (name == "-o" || name == "--output") {
            if (value.empty()) return UsageError("empty output file name");
            options.output = value;
        } else if (name == "--points") {
            options.kind = mojisvg::InputKind::kPoints;
        } else if (name == "--lines") {
            options.kind = mojisvg::InputKind::kLines;
        } else if (name == "--stroke") {
            if (!PositiveNumber(value, options.style.strokeWidth)) {
                return UsageError("the stroke width must be a positive number: " + value);
            }
        } else if (name == "--fill") {
            options.style.fill = true;
        } else if (name == "--size") {
            if (!PositiveNumber(value, options.style.longerSide)) {
                return UsageError("the size must be a positive number: " + value);
            }
            // Beyond it the picture's width and height would not be numbers.
            if (options.style.longerSide < 1 || options.style.longerSide > kMaxSize) {
                return UsageError("--size " + value + " lies outside 1 to 1000000 pixels");
            }
        } else {
            return UsageError("unknown option: " + arg);
        }
    }
    return -1;
}

// Reads the whole input into the reader; false (with the message written)
// when it cannot be read.
bool ReadInput(const std::string& input, mojisvg::DrawingReader& reader) {
    static char buffer[1 << 16];
    if (input == "-") {
        platform::SetBinaryStandardInput();
        bool ok = true;
        while (true) {
            errno = 0;
            const std::size_t got = std::fread(buffer, 1, sizeof buffer, stdin);
            reader.Feed(std::string_view(buffer, got));
            if (got < sizeof buffer) {
                if (std::ferror(stdin)) {
                    const int error = errno;
                    std::cerr << "mojisvg: cannot read standard input: "
                              << (error != 0 ? std::strerror(error) : "read error") << "\n";
                    ok = false;
                }
                break;
            }
        }
        reader.Finish();
        return ok;
    }
    // Through the platform layer, whose names mean the same whatever the
    // system's code page.
    platform::File file;
    errno = 0;
    if (!file.OpenRead(input)) {
        const std::string reason = Reason(platform::IoOp::Open);
        // A directory opens as no file: it cannot be read.
        const bool directory = platform::KindOf(input) == platform::Kind::Directory;
        std::cerr << "mojisvg: cannot " << (directory ? "read " : "open ") << input << ": " << reason << "\n";
        return false;
    }
    bool ok = true;
    for (;;) {
        errno = 0;
        const long got = file.Read(buffer, sizeof buffer);
        if (got < 0) {
            std::cerr << "mojisvg: cannot read " << input << ": " << Reason(platform::IoOp::Read) << "\n";
            ok = false;
            break;
        }
        if (got == 0) break;
        reader.Feed(std::string_view(buffer, static_cast<std::size_t>(got)));
    }
    reader.Finish();
    return ok;
}

void ReportNotes(const std::string& input, const mojisvg::DrawingReader& reader) {
    const std::string shownName = input == "-" ? "standard input" : input;
    const mojisvg::ReadNotes& notes = reader.notes();
    if (notes.malformedLines > 0) {
        std::cerr << "mojisvg: skipped " << notes.malformedLines << " malformed line"
                  << (notes.malformedLines == 1 ? "" : "s") << " in " << shownName
                  << " (the first is line " << notes.firstMalformedLine << ")\n";
    }
    if (reader.drawing().IsEmpty()) {
        std::cerr << "mojisvg: " << shownName << " holds nothing to draw; the picture is empty\n";
    }
}

bool WriteOutput(const Options& options, const mojisvg::Drawing& drawing) {
    if (options.output.empty()) {
        // The same bytes as into a file: no CR put before each LF.
        platform::SetBinaryStandardOutput();
        writers::WriteSvg(drawing, options.style, std::cout);
        std::cout.flush();
        if (!std::cout) {
            std::cerr << "mojisvg: cannot write to standard output\n";
            return false;
        }
        return true;
    }
    // Written beside the target under a temporary name, which replaces it
    // only when complete: a failure (a full disk) leaves the old picture as
    // it was. A device or a FIFO is written into directly.
    platform::ReplacingFile target;
    errno = 0;
    if (!target.Begin(options.output)) {
        std::cerr << "mojisvg: cannot create " << options.output << ": "
                  << (target.TargetIsDirectory() ? "it is a directory" : Reason(platform::IoOp::Create)) << "\n";
        return false;
    }
    FileBuffer buffer(target.file());
    std::ostream out(&buffer);
    writers::WriteSvg(drawing, options.style, out);
    out.flush();
    if (buffer.failed() || !out) {
        std::cerr << "mojisvg: cannot write " << options.output << ": "
                  << (buffer.failed() ? buffer.reason() : std::string("write error")) << "\n";
        return false;  // the temporary file goes with target
    }
    errno = 0;
    if (!target.Finish()) {
        std::cerr << "mojisvg: cannot write " << options.output << ": " << Reason(platform::IoOp::Write) << "\n";
        return false;
    }
    errno = 0;
    if (!target.Rename()) {
        std::cerr << "mojisvg: cannot replace " << options.output << ": " << Reason(platform::IoOp::Rename) << "\n";
        return false;
    }
    return true;
}

}  // namespace

int Run(int argc, char** argv) {
    platform::PrepareStandardStreams();
    // An interrupt removes the temporary picture; a write beyond the file
    // size limit fails as a write.
    platform::InstallInterruptHandler();
    StandardErrorLines errorLines;
    const StreamRestored restored{std::cerr.rdbuf(&errorLines)};
    // Names and numbers alone: every argument as the platform layer takes
    // names (on Windows they arrive in UTF-8).
    std::vector<std::string> args = platform::Arguments(argc, argv);
    for (std::string& arg : args) arg = platform::Utf8ToTextEncoding(arg);
    Options options;
    const int status = ParseArguments(args, options);
    if (status >= 0) return status;
    // The picture must not replace the file it is drawn from. Only a regular
    // file counts: a terminal or a FIFO may well be read and written alike.
    if (!options.output.empty() && options.input != "-" &&
        platform::KindOf(platform::FollowLinks(options.input)) == platform::Kind::Regular &&
        platform::SameFile(options.input, options.output)) {
        return UsageError("the output " + options.output + " is the input file " + options.input +
                          ": choose another output file");
    }

    mojisvg::DrawingReader reader(options.kind);
    if (!ReadInput(options.input, reader)) return kStatusFailure;
    ReportNotes(options.input, reader);
    if (!FitsInNumbers(writers::FrameOf(reader.drawing(), options.style))) {
        return UsageError("the picture's frame lies beyond the range of numbers: give a smaller --stroke");
    }
    return WriteOutput(options, reader.drawing()) ? 0 : kStatusFailure;
}

int main(int argc, char** argv) {
    // Whatever else ends the run (no memory) is one line, not an abort.
    return util::EndInOneLine("mojisvg", kStatusFailure, [&] { return Run(argc, argv); });
}
