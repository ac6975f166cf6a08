// mojisvg [options] [INPUT]: draws the dumper's point lines or the line
// records of an exchange file as an SVG picture.
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <streambuf>
#include <string>
#include <string_view>

#include "platform/platform.h"
#include "tools/mojisvg/drawing.h"
#include "tools/mojisvg/svg.h"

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

struct Options {
    std::string input = "-";
    std::string output;  // empty: standard output
    mojisvg::InputKind kind = mojisvg::InputKind::kDetect;
    mojisvg::SvgStyle style;
};

int UsageError(const std::string& message) {
    std::cerr << "mojisvg: " << message << "\n" << "Try 'mojisvg --help'.\n";
    return kStatusUsage;
}

// Why the last platform call failed, for a message.
std::string Reason(platform::IoOp op) {
#ifdef _WIN32
    return "run-time error " + std::to_string(platform::LastErrorNumber(op));
#else
    (void)op;
    return std::strerror(errno != 0 ? errno : EIO);
#endif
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

bool PositiveNumber(const std::string& text, double& value) {
    if (text.empty()) return false;
    char* end = nullptr;
    errno = 0;
    value = std::strtod(text.c_str(), &end);
    return errno == 0 && *end == '\0' && std::isfinite(value) && value > 0;
}

// Fills options; returns -1 to go on, or the exit status.
int ParseArguments(int argc, char** argv, Options& options) {
    bool haveInput = false;
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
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
            if (i + 1 >= argc) return UsageError("option " + name + " needs a value");
            value = argv[++i];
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
        } else {
            return UsageError("unknown option: " + arg);
        }
    }
    return -1;
}

// Reads the whole input into the reader; false (with the message written)
// when it cannot be read.
bool ReadInput(const std::string& input, mojisvg::DrawingReader& reader) {
    const bool standardInput = input == "-";
    const std::string shownName = standardInput ? "standard input" : input;
    std::FILE* file = stdin;
    if (standardInput) {
        platform::SetBinaryStandardInput();
    } else {
        file = std::fopen(input.c_str(), "rb");
        if (file == nullptr) {
            std::cerr << "mojisvg: cannot open " << shownName << ": " << std::strerror(errno) << "\n";
            return false;
        }
    }
    static char buffer[1 << 16];
    bool ok = true;
    while (true) {
        errno = 0;
        const std::size_t got = std::fread(buffer, 1, sizeof buffer, file);
        reader.Feed(std::string_view(buffer, got));
        if (got < sizeof buffer) {
            if (std::ferror(file)) {
                const int error = errno;
                std::cerr << "mojisvg: cannot read " << shownName << ": "
                          << (error != 0 ? std::strerror(error) : "read error") << "\n";
                ok = false;
            }
            break;
        }
    }
    if (!standardInput) std::fclose(file);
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
        mojisvg::WriteSvg(drawing, options.style, std::cout);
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
    mojisvg::WriteSvg(drawing, options.style, out);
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

int main(int argc, char** argv) {
    platform::PrepareStandardStreams();
    // An interrupt removes the temporary picture; a write beyond the file
    // size limit fails as a write.
    platform::InstallInterruptHandler();
    Options options;
    const int status = ParseArguments(argc, argv, options);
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
    return WriteOutput(options, reader.drawing()) ? 0 : kStatusFailure;
}
