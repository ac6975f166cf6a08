#include "util/text_file.h"

#include <algorithm>
#include <cstring>

#include "util/real_text.h"
#include "util/run_stop.h"
#include "util/text.h"

namespace util {

namespace {
constexpr std::size_t kReadChunk = 1 << 16;
constexpr char kCtrlZ = 0x1A;
}  // namespace

TextFileReader::TextFileReader() : buffer_(new char[kReadChunk]) {}
TextFileReader::~TextFileReader() = default;

void TextFileReader::Open(const std::string& path) {
    if (!file_.OpenRead(path)) FailIo(platform::IoOp::Open);
    Start();
}

void TextFileReader::Start() {
    // After a configuration file the buffer has that file's size.
    if (whole_) buffer_.reset(new char[kReadChunk]);
    pos_ = size_ = 0;
    ended_ = false;
    whole_ = false;
    lineFeedEnds_ = false;
}

void TextFileReader::OpenConfiguration(const std::string& path) {
    Open(path);
    ReadWhole();
}

bool TextFileReader::OpenConfigurationIfAny(const std::string& path) {
    if (path.empty()) return false;
    if (!file_.OpenRead(path)) {
        // A file that is there and cannot be read is an error, not "none".
        if (!platform::LastFailureIsMissing()) FailIo(platform::IoOp::Open);
        return false;
    }
    Start();
    ReadWhole();
    return true;
}

std::string TextFileReader::OpenFirstConfiguration(const std::vector<std::string>& paths) {
    for (const std::string& path : paths) {
        if (OpenConfigurationIfAny(path)) return path;
    }
    return std::string();
}

void TextFileReader::ReadWhole() {
    std::string bytes;
    for (;;) {
        Fill();
        if (ended_) break;
        bytes.append(buffer_.get(), size_);
    }
    // What follows a Ctrl-Z is never read.
    bytes = bytes.substr(0, bytes.find(kCtrlZ));
    DropByteOrderMark(bytes);
    if (platform::ConvertsUtf8Configuration() && IsUtf8WithNonAscii(bytes)) {
        bytes = platform::Utf8ToTextEncoding(bytes);
    }
    buffer_.reset(new char[std::max<std::size_t>(bytes.size(), 1)]);
    std::memcpy(buffer_.get(), bytes.data(), bytes.size());
    pos_ = 0;
    size_ = bytes.size();
    ended_ = false;
    whole_ = true;
    lineFeedEnds_ = true;
}

void TextFileReader::Fill() {
    if (whole_) {
        pos_ = size_ = 0;
        ended_ = true;
        return;
    }
    long n = file_.Read(buffer_.get(), kReadChunk);
    if (n < 0) FailIo(platform::IoOp::Read);
    pos_ = 0;
    size_ = static_cast<std::size_t>(n);
    if (n == 0) ended_ = true;
}

int TextFileReader::Peek() {
    if (ended_) return -1;
    if (pos_ == size_) {
        Fill();
        if (ended_) return -1;
    }
    char c = buffer_[pos_];
    if (c == kCtrlZ) {
        ended_ = true;
        return -1;
    }
    return static_cast<unsigned char>(c);
}

bool TextFileReader::AtEnd() { return Peek() < 0; }

std::string TextFileReader::ReadLine() {
    ++linesRead_;
    std::string line;
    // Peek refills the buffer and tells the end of the file (or Ctrl-Z).
    while (Peek() >= 0) {
        // The run of line bytes from pos_ up to a CR (or an LF where that
        // ends lines), a Ctrl-Z or the end of what is buffered, taken as far
        // as the line keeps it.
        const char* start = buffer_.get() + pos_;
        const char* end = buffer_.get() + size_;
        const char* stop = start;
        if (lineFeedEnds_) {
            while (stop != end && *stop != '\r' && *stop != '\n' && *stop != kCtrlZ) ++stop;
        } else {
            while (stop != end && *stop != '\r' && *stop != kCtrlZ) ++stop;
        }
        const std::size_t run = static_cast<std::size_t>(stop - start);
        if (!lineFeedInLine_ && std::memchr(start, '\n', run) != nullptr) lineFeedInLine_ = true;
        if (line.size() < kMaxText) line.append(start, std::min(run, kMaxText - line.size()));
        pos_ += run;
        if (stop != end && *stop == '\n') {  // only where an LF ends lines
            ++pos_;
            return line;
        }
        if (stop != end && *stop == '\r') {
            ++pos_;
            if (Peek() == '\n') ++pos_;
            return line;
        }
    }
    return line;
}

void TextFileReader::Close() {
    if (!file_.Close()) FailIo(platform::IoOp::Close);
}

OutputBuffer::OutputBuffer(std::size_t capacity)
    : buffer_(new char[capacity]), capacity_(capacity) {}

OutputBuffer::~OutputBuffer() = default;

void OutputBuffer::Attach(platform::File file, std::uint64_t writeBackEvery) {
    file_ = std::move(file);
    sink_ = nullptr;
    Empty();
    writeBackEvery_ = writeBackEvery;
    written_ = 0;
    writeBackStart_ = 0;
}

void OutputBuffer::AttachSink(ByteSink& sink) {
    file_ = platform::File();
    sink_ = &sink;
    Empty();
}

bool OutputBuffer::IsAttached() const { return file_.IsOpen(); }

char* OutputBuffer::Room(std::size_t n) {
    if (capacity_ - used_ < n) Flush();
    return buffer_.get() + own_;
}

void OutputBuffer::Empty() {
    own_ = 0;
    used_ = 0;
    shared_.clear();
}

void OutputBuffer::Append(std::string_view bytes) {
    while (!bytes.empty()) {
        std::size_t n = std::min(bytes.size(), capacity_);
        std::memcpy(Room(n), bytes.data(), n);
        Used(n);
        bytes.remove_prefix(n);
    }
}

void OutputBuffer::AppendShared(std::string_view bytes) {
    // Written out at the same places as Append would write them.
    while (!bytes.empty()) {
        std::size_t n = std::min(bytes.size(), capacity_);
        if (capacity_ - used_ < n) Flush();
        shared_.push_back({own_, bytes.data(), n});
        used_ += n;
        bytes.remove_prefix(n);
    }
}

void OutputBuffer::CopyShared() {
    // From the back: each run of the buffer's own bytes moves up to where it
    // lies among the shared ones, never over own bytes still to move.
    std::size_t end = used_;
    std::size_t ownEnd = own_;
    for (std::size_t i = shared_.size(); i-- > 0;) {
        const Shared& piece = shared_[i];
        const std::size_t run = ownEnd - piece.ownBefore;
        std::memmove(buffer_.get() + end - run, buffer_.get() + piece.ownBefore, run);
        end -= run;
        std::memcpy(buffer_.get() + end - piece.size, piece.data, piece.size);
        end -= piece.size;
        ownEnd = piece.ownBefore;
    }
    own_ = used_;
    shared_.clear();
}

void OutputBuffer::AppendByte(char c) {
    *Room(1) = c;
    Used(1);
}

void OutputBuffer::AppendReal(double x) {
    RealText(x, Room(kRealTextSize));
    Used(kRealTextSize);
}

void OutputBuffer::AppendRealLine(const double* values, int count) {
    const std::size_t size = static_cast<std::size_t>(count) * (kRealTextSize + 1) + 1;
    if (size > capacity_) {
        for (int i = 0; i < count; ++i) {
            if (i > 0) AppendByte(' ');
            AppendReal(values[i]);
        }
        AppendLineEnd();
        return;
    }
    char* p = Room(size);
    for (int i = 0; i < count; ++i) {
        if (i > 0) *p++ = ' ';
        RealText(values[i], p);
        p += kRealTextSize;
    }
    p[0] = '\r';
    p[1] = '\n';
    Used(size);
}

void OutputBuffer::AppendLineEnd() {
    char* p = Room(2);
    p[0] = '\r';
    p[1] = '\n';
    Used(2);
}

void OutputBuffer::AppendLine(std::string_view bytes) {
    Append(bytes);
    AppendLineEnd();
}

void OutputBuffer::Flush() {
    if (used_ == 0) return;
    const std::size_t n = used_;
    ++writeOuts_;
    if (shared_.empty() || sink_ != nullptr) {
        if (!shared_.empty()) CopyShared();
        Empty();
        if (sink_ != nullptr) {
            sink_->Take(buffer_.get(), n);
            return;
        }
        if (!file_.WriteAll(buffer_.get(), n)) FailIo(platform::IoOp::Write);
    } else {
        // The pieces in order: the buffer's own bytes before each shared
        // one, the shared one, and the own bytes after the last.
        pieces_.clear();
        std::size_t own = 0;
        for (const Shared& piece : shared_) {
            if (piece.ownBefore > own) pieces_.push_back({buffer_.get() + own, piece.ownBefore - own});
            pieces_.push_back({piece.data, piece.size});
            own = piece.ownBefore;
        }
        if (own_ > own) pieces_.push_back({buffer_.get() + own, own_ - own});
        // Empty before the write: what fails to be written is not written
        // again, as with the buffer's own bytes.
        Empty();
        if (!file_.WriteAllGathered(pieces_.data(), pieces_.size())) FailIo(platform::IoOp::Write);
    }
    written_ += n;
    if (writeBackEvery_ != 0 && written_ - writeBackStart_ >= writeBackEvery_) {
        if (!file_.StartWriteBack(writeBackStart_, written_ - writeBackStart_)) FailIo(platform::IoOp::Write);
        writeBackStart_ = written_;
    }
}

void OutputBuffer::FlushToDisk() {
    Flush();
    if (!file_.Sync()) FailIo(platform::IoOp::Write);
}

void OutputBuffer::Close() {
    Flush();
    if (!file_.Close()) FailIo(platform::IoOp::Close);
}

void OutputBuffer::Abandon() {
    Empty();
    file_ = platform::File();
}

}  // namespace util
