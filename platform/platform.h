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
    // A program started without one (no console, or the stream closed) gets
    // a file that takes every write and discards it.
    static File StandardOutput();
    // A file that takes every write and discards it.
    static File Discarding();

    bool IsOpen() const;
    // Reads up to size bytes; the count read, 0 at the end, -1 on failure.
    // Interrupted reads are retried.
    long Read(void* buffer, std::size_t size);
    // Reads up to size bytes from an absolute position, in one call, without
    // moving the position that Read goes on from: the count read, 0 at or
    // past the end, -1 on failure (a pipe, which has no positions, fails).
    // Interrupted reads are retried.
    long ReadAt(void* buffer, std::size_t size, std::uint64_t position);
    // Writes all bytes or fails; a short write counts as failed with the
    // "disk full" error (see LastErrorNumber).
    bool WriteAll(const void* data, std::size_t size);
    // Starts writing the given range of what was written to the disk and
    // returns without waiting for it, so that a later Sync has less left to
    // do (Linux); elsewhere, and for what is no file on a disk, nothing to
    // do. False only for a failure that Sync would report as well.
    bool StartWriteBack(std::uint64_t start, std::uint64_t length);
    // Forces what was written to the disk.
    bool Sync();
    bool Close();

private:
    explicit File(std::intptr_t handle, bool owned) : handle_(handle), owned_(owned) {}
    std::intptr_t handle_ = -1;
    bool owned_ = true;
    bool discarding_ = false;
};

// True if path names something that opens for reading and is no directory.
bool CanOpenForReading(const std::string& path);
bool RenameFile(const std::string& from, const std::string& to);
// Renames from over to, replacing to if it exists, as one step.
bool ReplaceFile(const std::string& from, const std::string& to);
bool RemoveFile(const std::string& path);

// File names: bytes in the texts' encoding (Shift-JIS, code page 932, on
// Windows; on POSIX the bytes the system takes, UTF-8 in practice). On
// Windows every name is turned into UTF-16 from code page 932, whatever the
// system's ANSI code page, and a character of a system-given name (the
// program's own path, the current directory) that code page 932 cannot hold
// is carried as the byte 0x01 and four hexadecimal digits of its UTF-16
// unit: Windows file names never hold the byte 0x01, and no byte of a
// Shift-JIS character is one, so the escape cannot be taken for a name's own
// text.

// The running program's own full path, empty when the system gives none.
// argv0 is the fallback where the system has no better source.
std::string ProgramPath(const char* argv0);

// The directory part of a program path, ending in its separator; empty when
// the path has none.
std::string DirectoryOfPath(const std::string& path);

// True when name holds a directory part: a separator or a drive.
bool HasDirectoryPart(const std::string& name);

// The current directory, for messages; empty when the system gives none.
std::string CurrentDirectory();

// The command line as words: any run of bytes 0x00 to 0x20 separates words,
// quotation marks mean nothing. The program name is not among the words.
std::vector<std::string> CommandWords(int argc, char** argv);

// True when the locale's character set is UTF-8, so that text typed on the
// command line arrives in UTF-8 rather than Shift-JIS.
bool LocaleIsUtf8();

// For names formed in upper case (font names): path itself if it opens for
// reading; otherwise the path whose components match path's ignoring ASCII
// case and that leads to a file that opens for reading (candidates tried in
// byte order); otherwise path. Where the file system ignores case, path.
std::string FindFileIgnoringCase(const std::string& path);

// The same search, keeping the file that it opened: true with file open for
// reading on the name found, which is put in found; false when none opens
// (found is then path, and file is left as it was).
bool OpenReadIgnoringCase(const std::string& path, File& file, std::string& found);

// True where a configuration file written in UTF-8 (what today's editors
// save) is turned into the texts' encoding before it is read: on Windows,
// whose names are code page 932 here. On POSIX names are UTF-8 already.
bool ConvertsUtf8Configuration();

// Valid UTF-8 turned into code page 932; a character that code page 932
// cannot hold becomes the file-name escape above. Only where
// ConvertsUtf8Configuration() is true.
std::string Utf8ToTextEncoding(const std::string& utf8);

// Writes one line (the line end is added) to standard error at once, for a
// short hint where the user would otherwise see nothing. Best effort: a
// program without standard error, or one that fails, just goes on.
void WriteStandardError(const std::string& line);

// True when standard error is a terminal (a console on Windows), where a
// line rewritten in place shows progress; false for a file or a pipe.
bool StandardErrorIsTerminal();

// Standard input read, and standard output written, as bytes, where the
// system knows a text mode that would change line ends (Windows); elsewhere
// nothing to do.
void SetBinaryStandardInput();
void SetBinaryStandardOutput();

// To be called first in main, before any file is opened: where the system
// may start a program with a standard stream closed, a file opened later
// must not take its place (POSIX: /dev/null takes a closed descriptor 0, 1
// or 2, so standard output then discards what is written).
void PrepareStandardStreams();

// Ctrl-C, and the requests to end that come from outside (POSIX: SIGTERM
// and SIGHUP; Windows: Ctrl-Break and the closing of the console), end the
// program at once. Before that, the file named by SetInterruptCleanup (if
// any) is removed. Ctrl-C ends with status 255 and no message; on POSIX the
// other signals then end the program by their default action (the parent
// sees the signal), on Windows they end it with status 255 too. The name is
// copied into storage the handler can reach without allocating.
void InstallInterruptHandler();
void SetInterruptCleanup(const std::string& path);
// Two files at once (the font builder's pair); the second may be empty.
void SetInterruptCleanup(const std::string& path, const std::string& second);
void ClearInterruptCleanup();

// The running program's process number, for names of temporary files.
int ProcessId();

}  // namespace platform
