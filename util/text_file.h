// Text files: reading lines by the exchange file's conventions, and buffered,
// checked output with CR LF line ends.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"

namespace util {

// Reads a text file line by line. A line ends at CR; an LF right after the CR
// belongs to the line end, an LF elsewhere is an ordinary byte (in the
// exchange file). A configuration file's line ends at an LF alone as well,
// as the editors of POSIX systems write them. A line keeps its first 255
// bytes and the rest up to its end is skipped. The file ends at its physical
// end or at the first Ctrl-Z; a last line without line end is still a line.
// Every failure ends the run by the run-time error rule.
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
    // OpenConfiguration for a file that may be missing: false, with nothing
    // open, where util::FileExists would say no (no such file, a directory,
    // no permission to read); the file is opened once for both.
    bool OpenConfigurationIfAny(const std::string& path);
    // OpenConfigurationIfAny of each of paths in turn up to the first that
    // exists: the path opened, empty when none exists (nothing open then).
    std::string OpenFirstConfiguration(const std::vector<std::string>& paths);
    // The end-of-file test, made before each line.
    bool AtEnd();
    // The next line, without its line end. Only when !AtEnd().
    std::string ReadLine();
    // True once a line read held an LF that is no part of a line end: the
    // mark of a file written with LF line ends, which reads as one line.
    bool SawLineFeedInLine() const { return lineFeedInLine_; }
    // The lines read so far: the number of the last one, from 1.
    std::size_t LinesRead() const { return linesRead_; }
    void Close();

private:
    // The next byte, or -1 at the end of the file (physical end or Ctrl-Z).
    int Peek();
    void Fill();
    // After the file opened: reading starts at its first byte.
    void Start();
    // The whole file read and made ready for reading lines.
    void ReadWhole();

    platform::File file_;
    std::unique_ptr<char[]> buffer_;
    std::size_t pos_ = 0;
    std::size_t size_ = 0;
    bool ended_ = false;
    bool whole_ = false;  // the buffer holds the whole file
    bool lineFeedEnds_ = false;  // an LF alone ends a line (configuration files)
    bool lineFeedInLine_ = false;
    std::size_t linesRead_ = 0;
};

// Where an OutputBuffer without a file writes out what it buffered: memory
// of the caller's, for bytes formatted here and written elsewhere.
class ByteSink {
public:
    virtual void Take(const char* data, std::size_t size) = 0;

protected:
    ~ByteSink() = default;
};

// The size of an output buffer's blocks: what is written goes out in writes
// of a whole buffer, less the part of a line that no longer fits.
constexpr std::size_t kOutputBlock = std::size_t{1} << 18;

// Lines formatted into a large buffer and written in large blocks; every
// write, flush and close is checked and a failure ends the run by the
// run-time error rule.
class OutputBuffer {
public:
    explicit OutputBuffer(std::size_t capacity = kOutputBlock);
    ~OutputBuffer();
    OutputBuffer(const OutputBuffer&) = delete;
    OutputBuffer& operator=(const OutputBuffer&) = delete;

    // Takes over an open file (or standard output), written from its start.
    // With writeBackEvery, each time that many more bytes have been written
    // the system is told to start writing them to the disk
    // (platform::File::StartWriteBack), so that FlushToDisk finds little left
    // to force; 0 leaves that to the system.
    void Attach(platform::File file, std::uint64_t writeBackEvery = 0);
    bool IsAttached() const;
    // Writes out into sink instead of a file, until the next Attach; only
    // Flush is then meant to be used of the writing-out calls.
    void AttachSink(ByteSink& sink);
    // How many bytes can be appended before the next write-out: appends of
    // at most that many bytes in all write nothing out.
    std::size_t FreeSpace() const { return capacity_ - used_; }

    void Append(std::string_view bytes);
    // Appends bytes that stay where they are, unchanged, until they are
    // written out: from there, without a copy (platform::File::
    // WriteAllGathered), at the same places as Append would write them.
    // They are written out once WriteOuts() has grown past its value right
    // after the call.
    void AppendShared(std::string_view bytes);
    // The write-outs so far.
    std::uint64_t WriteOuts() const { return writeOuts_; }
    // Copies the shared bytes not written out yet into the buffer, where
    // they no longer need to stay (nothing written out).
    void CopyShared();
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
    // Shared bytes, after that many of the buffer's own.
    struct Shared {
        std::size_t ownBefore;
        const char* data;
        std::size_t size;
    };
    char* Room(std::size_t n);
    void Used(std::size_t n) {
        own_ += n;
        used_ += n;
    }
    void Empty();

    platform::File file_;
    ByteSink* sink_ = nullptr;
    std::unique_ptr<char[]> buffer_;
    std::size_t capacity_;
    std::size_t own_ = 0;   // bytes in buffer_
    std::size_t used_ = 0;  // bytes to write out: own and shared
    std::vector<Shared> shared_;
    std::vector<platform::File::Bytes> pieces_;  // of a write-out, reused
    std::uint64_t writeOuts_ = 0;
    std::uint64_t writeBackEvery_ = 0;
    std::uint64_t written_ = 0;         // bytes written to the file since Attach
    std::uint64_t writeBackStart_ = 0;  // where the next write-back starts
};

}  // namespace util
