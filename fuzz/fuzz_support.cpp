/*
 * Gives the fuzz targets their file plumbing, failure report and text helpers. Files live in one
 * temporary directory, made on the first call of WorkDirectory and shared by the whole process.
 * Capture runs a writer against a file there and hands back its bytes through ReadBytes. Each file
 * operation that fails ends in Fail, which aborts, so callers need no error results.
 */
#include "fuzz/fuzz_support.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <filesystem>

#include "platform/platform.h"

namespace fuzz_support {

namespace {

std::string* workDirectory = nullptr;

// Runs at normal exit only: std::abort skips atexit handlers, so after a Fail the directory and
// its input files stay on disk.
void RemoveWorkDirectory() {
    if (workDirectory == nullptr) return;
    std::error_code ignored;
    std::filesystem::remove_all(*workDirectory, ignored);
}

}  // namespace

const std::string& WorkDirectory() {
    if (workDirectory == nullptr) {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/moji-fuzz-XXXXXX";
        // mkdtemp replaces the X's in place, so pattern holds the real directory name afterwards.
        if (::mkdtemp(pattern.data()) == nullptr) {
            std::fprintf(stderr, "cannot make a working directory from %s: %s\n", pattern.c_str(),
                         std::strerror(errno));
            std::abort();
        }
        // Held by pointer, so no static destructor can destroy the string before the exit handler
        // reads it.
        workDirectory = new std::string(pattern);
        std::atexit(RemoveWorkDirectory);
    }
    return *workDirectory;
}

void WriteBytes(const std::string& path, std::string_view bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) Fail("cannot create %s: %s", path.c_str(), std::strerror(errno));
    std::size_t done = 0;
    // write may take only part of the bytes; done marks where the next call goes on.
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) Fail("cannot write %s: %s", path.c_str(), std::strerror(errno));
        done += static_cast<std::size_t>(n);
    }
    if (::close(fd) != 0) Fail("cannot close %s: %s", path.c_str(), std::strerror(errno));
}

std::string ReadBytes(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0) Fail("cannot open %s: %s", path.c_str(), std::strerror(errno));
    std::string bytes;
    char chunk[1 << 14];
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) Fail("cannot read %s: %s", path.c_str(), std::strerror(errno));
        if (n == 0) break;
        bytes.append(chunk, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return bytes;
}

void RemovePath(const std::string& path) {
    // A path that is already absent counts as removed.
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
        Fail("cannot remove %s: %s", path.c_str(), std::strerror(errno));
    }
}

// Each call truncates and reuses the same file, so calls must not nest. An exception from write
// passes through to the caller, and nothing is read back.
std::string Capture(const std::function<void(util::OutputBuffer&)>& write) {
    const std::string path = WorkDirectory() + "/captured";
    platform::File file;
    if (!file.Create(path)) Fail("cannot create %s", path.c_str());
    {
        // A small buffer, so that long records also go through its flushes.
        util::OutputBuffer out(512);
        out.Attach(std::move(file));
        write(out);
        out.Close();
    }
    return ReadBytes(path);
}

void Fail(const char* format, ...) {
    std::fputs("property failed: ", stderr);
    va_list args;
    va_start(args, format);
    std::vfprintf(stderr, format, args);
    va_end(args);
    std::fputc('\n', stderr);
    std::fflush(stderr);
    std::abort();
}

// Splits at the first separator only: "a,b,c" at ',' gives "a" and "b,c". Both results are views
// into data and must not outlive it.
void SplitAt(std::string_view data, char separator, std::string_view& before, std::string_view& after) {
    const std::size_t at = data.find(separator);
    if (at == std::string_view::npos) {
        before = data;
        after = std::string_view();
    } else {
        before = data.substr(0, at);
        after = data.substr(at + 1);
    }
}

std::vector<std::string> TextFileLines(std::string_view bytes, bool lineFeedEnds) {
    // Text ends at the first 0x1A byte; without one, find gives npos and substr keeps everything.
    bytes = bytes.substr(0, bytes.find('\x1A'));
    std::vector<std::string> lines;
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        std::size_t end = bytes.find_first_of(lineFeedEnds ? "\r\n" : "\r", pos);
        if (end == std::string_view::npos) end = bytes.size();
        // Bytes beyond 255 are dropped, not carried into another line, since pos moves on from the
        // line's real end.
        lines.emplace_back(bytes.substr(pos, std::min<std::size_t>(end - pos, 255)));
        pos = end + 1;
        // CR LF counts as one end in both modes: "a\r\nb" gives "a" and "b".
        if (end < bytes.size() && bytes[end] == '\r' && pos < bytes.size() && bytes[pos] == '\n') ++pos;
    }
    return lines;
}

// The limit counts input bytes, not characters written: "ab\ncd" with limit 3 gives ab\x0A
// followed by three dots.
std::string Escaped(std::string_view bytes, std::size_t limit) {
    std::string text;
    for (std::size_t i = 0; i < bytes.size() && i < limit; ++i) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        if (c == '\\' || c == '"') {
            text += '\\';
            text += static_cast<char>(c);
        } else if (c >= 0x20 && c < 0x7F) {
            text += static_cast<char>(c);
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            text += hex;
        }
    }
    if (bytes.size() > limit) text += "...";
    return text;
}

}  // namespace fuzz_support
