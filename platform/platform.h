// Everything the programs need from the operating system, behind one small
// interface with a POSIX and a Windows side. Nothing here throws: failures are
// reported as false (or -1) and the caller asks LastErrorNumber() for the
// run-time error number of the failure.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// The kind of file operation that failed; it picks the run-time error number
// where one native error means different things on reading and writing.
enum class IoOp { Open, Create, Read, Write, Close, Rename, Delete, Seek };

// The run-time error number (the old system's code of the same meaning) for
// the last failed operation of the calling thread.
int LastErrorNumber(IoOp op);

// Run-time error number for a native error code (errno on POSIX).
int ErrorNumberOf(IoOp op, int nativeError);

// A file opened by name, or standard output. Closes itself (unchecked) when
// destroyed; callers that care about the result call Close().
class File {
public:
    File() = default;
    ~File();
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    File(File&& other) noexcept;
    File& operator=(File&& other) noexcept;

    // Opens an existing file for reading only. A directory does not open.
    bool OpenRead(const std::string& path);
    // Creates (or truncates) a file for writing.
    bool Create(const std::string& path);
    // Standard output, switched to binary where the system knows text mode.
    static File StandardOutput();

    bool IsOpen() const;
    // Reads up to size bytes; the count read, 0 at the end, -1 on failure.
    // Interrupted reads are retried.
    long Read(void* buffer, std::size_t size);
    // Moves to an absolute position; a position past the end is accepted.
    bool Seek(std::uint64_t position);
    // Writes all bytes or fails; a short write counts as failed with the
    // "disk full" error (see LastErrorNumber).
    bool WriteAll(const void* data, std::size_t size);
    // Forces what was written to the disk.
    bool Sync();
    bool Close();

private:
    explicit File(std::intptr_t handle, bool owned) : handle_(handle), owned_(owned) {}
    std::intptr_t handle_ = -1;
    bool owned_ = true;
};

// True if path names something that opens for reading and is no directory.
bool CanOpenForReading(const std::string& path);
bool RenameFile(const std::string& from, const std::string& to);
// Renames from over to, replacing to if it exists, as one step.
bool ReplaceFile(const std::string& from, const std::string& to);
bool RemoveFile(const std::string& path);

// The running program's own full path, empty when the system gives none.
// argv0 is the fallback where the system has no better source.
std::string ProgramPath(const char* argv0);

// The directory part of a program path, ending in its separator; empty when
// the path has none.
std::string DirectoryOfPath(const std::string& path);

// The command line as words: any run of bytes 0x00 to 0x20 separates words,
// quotation marks mean nothing. The program name is not among the words.
std::vector<std::string> CommandWords(int argc, char** argv);

// True when the locale's character set is UTF-8, so that text typed on the
// command line arrives in UTF-8 rather than Shift-JIS.
bool LocaleIsUtf8();

// For names formed in upper case (font names): path itself if it opens for
// reading; otherwise the path whose components match path's ignoring ASCII
// case (the first in byte order where several match); otherwise path.
std::string FindFileIgnoringCase(const std::string& path);

// Ctrl-C ends the program with status 255 and no message. Before that, the
// file named by SetInterruptCleanup (if any) is removed. The name is copied
// into storage the handler can reach without allocating.
void InstallInterruptHandler();
void SetInterruptCleanup(const std::string& path);
void ClearInterruptCleanup();

}  // namespace platform
