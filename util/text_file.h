// Text files: reading lines by the old system's conventions, and buffered,
// checked output with CR LF line ends.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace util {

// Reads a text file line by line. A line ends at CR; an LF right after the CR
// belongs to the line end, an LF elsewhere is an ordinary byte. A line keeps
// its first 255 bytes and the rest up to its end is skipped. The file ends at
// its physical end or at the first Ctrl-Z; a last line without line end is
// still a line. Every failure ends the run by the run-time error rule.
class TextFileReader {
public:
    TextFileReader();
    ~TextFileReader();
    TextFileReader(const TextFileReader&) = delete;
    TextFileReader& operator=(const TextFileReader&) = delete;

    void Open(const std::string& path);
    // Opens a configuration file, read whole: a UTF-8 byte-order mark at its
    // start is skipped, and where the platform wants it a file in UTF-8 is
    // turned into the texts' encoding (platform::ConvertsUtf8Configuration).
    void OpenConfiguration(const std::string& path);
    // The end-of-file test, made before each line.
    bool AtEnd();
    // The next line, without its line end. Only when !AtEnd().
    std::string ReadLine();
    // True once a line read held an LF that is no part of a line end: the
    // mark of a file written with LF line ends, which reads as one line.
    bool SawLineFeedInLine() const { return lineFeedInLine_; }
    void Close();

private:
    // The next byte, or -1 at the end of the file (physical end or Ctrl-Z).
    int Peek();
    void Fill();

    platform::File file_;
    std::unique_ptr<char[]> buffer_;
    std::size_t pos_ = 0;
    std::size_t size_ = 0;
    bool ended_ = false;
    bool whole_ = false;  // the buffer holds the whole file
    bool lineFeedInLine_ = false;
};

// Lines formatted into a large buffer and written in large blocks; every
// write, flush and close is checked and a failure ends the run by the
// run-time error rule.
class OutputBuffer {
public:
    explicit OutputBuffer(std::size_t capacity = 1 << 16);
    ~OutputBuffer();
    OutputBuffer(const OutputBuffer&) = delete;
    OutputBuffer& operator=(const OutputBuffer&) = delete;

    // Takes over an open file (or standard output).
    void Attach(platform::File file);
    bool IsAttached() const;

    void Append(std::string_view bytes);
    void AppendByte(char c);
    // The 17-character form of a real number.
    void AppendReal(double x);
    // A whole line of count (at least one) real numbers, one blank between
    // each two.
    void AppendRealLine(const double* values, int count);
    void AppendLineEnd();
    void AppendLine(std::string_view bytes);

    // Writes out what is buffered.
    void Flush();
    // Flushes and forces the file to the disk.
    void FlushToDisk();
    // Flushes and closes the file.
    void Close();
    // Drops what is buffered and closes the file without checking: for
    // leaving a file that is abandoned anyway.
    void Abandon();

private:
    char* Room(std::size_t n);

    platform::File file_;
    std::unique_ptr<char[]> buffer_;
    std::size_t capacity_;
    std::size_t used_ = 0;
};

}  // namespace util
