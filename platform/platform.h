// Everything the programs need from the operating system, behind one small
// interface with a POSIX and a Windows side. Nothing here throws: failures are
// reported as false (or -1) and the caller asks LastErrorNumber() for the
// run-time error number of the failure.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace platform {

// The kind of file operation that failed; it picks the run-time error number
// where one native error means different things on reading and writing.
enum class IoOp { Open, Create, Read, Write, Close, Rename, Delete, Seek, Lock };

// The run-time error number of the same meaning (see the run-time error
// numbers in README.md) for the last failed operation of the calling thread.
int LastErrorNumber(IoOp op);

// Run-time error number for a native error code (errno on POSIX).
int ErrorNumberOf(IoOp op, int nativeError);

// The native error code of the last failed operation of the calling thread
// (errno on POSIX, GetLastError on Windows), to be put in words by ErrorText.
int LastNativeError();

// What a native error code means, in words, for a message ("permission
// denied", "no space left on device"): the system's own text, lower case at
// its start, without a full stop or line end.
std::string ErrorText(int nativeError);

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
    // Creates a new file for writing, exclusively: where the name exists
    // already, as anything (a file, a symbolic link, a FIFO), it fails with
    // AlreadyExists() true. Never follows a link and never blocks. mode: the
    // permission bits (POSIX; the umask applies), nothing on Windows.
    bool CreateNew(const std::string& path, unsigned mode = 0666);
    // Opens what path names for writing into it as it is, the way a shell's
    // redirection does (a device, a FIFO: waits for its reader).
    bool OpenWrite(const std::string& path);
    // Sets the permission bits of the open file (POSIX; true elsewhere).
    bool SetMode(unsigned mode);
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
    // Reads up to size bytes from an absolute position, in one call: the
    // count read, 0 at or past the end and for a file that has no positions
    // (a pipe), -1 on failure (a device error). Interrupted reads are
    // retried. Where Read goes on from afterwards differs: on POSIX it has
    // not moved, on Windows it follows the bytes read (a synchronous handle's
    // position moves with a read at an offset), so a file is read by one of
    // the two alone.
    long ReadAt(void* buffer, std::size_t size, std::uint64_t position);
    // Writes all bytes or fails; a short write counts as failed with the
    // "disk full" error (see LastErrorNumber).
    bool WriteAll(const void* data, std::size_t size);
    // Bytes that lie in several places, written one after another.
    struct Bytes {
        const void* data;
        std::size_t size;
    };
    // WriteAll of the pieces one after another, as one write where the
    // system can gather them (POSIX: writev, from where they lie, without a
    // copy); elsewhere each piece in turn.
    bool WriteAllGathered(const Bytes* pieces, std::size_t count);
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

// What opening a file for reading finds: the file, nothing by that name (no
// such file or folder, or a folder in its place), or a file that is there and cannot be read (access
// denied, a directory, too many open files, no memory...): the last is a
// run-time error of its own, never "not found". With Fails, LastErrorNumber
// (IoOp::Open) tells which.
enum class Probe { Opens, Missing, Fails };
Probe ProbeForReading(const std::string& path);

// True when the last failed call of the calling thread failed because the
// name exists already (CreateNew, LinkFile).
bool AlreadyExists();
// True when the last failed open found no file by that name: no such file
// or folder, or a folder where the file should be.
bool LastFailureIsMissing();

// What a name is, without following a symbolic link.
enum class Kind { Missing, Regular, Directory, Link, Other };
Kind KindOf(const std::string& path);
// The size of a regular file, false where path names none.
bool SizeOfFile(const std::string& path, std::uint64_t& size);

// Gives the file from also the name to (a second name of the same file),
// failing where to exists. False also where the file system has no such
// names (FAT): NoLinks() then tells that a rename must do instead.
bool LinkFile(const std::string& from, const std::string& to);
bool NoLinks();

// A tag no one can predict, for names of temporary files: 16 lower-case
// hexadecimal digits from the system's random source.
std::string UnpredictableTag();

// Forces the directory holding path, with its entries as renamed, to the
// disk (POSIX); nothing to do on Windows, whose renames here write through.
bool SyncDirectoryOf(const std::string& path);

// A file written under a temporary name beside its target, which replaces
// the target only when complete:
// - Begin creates "TARGET.<tag>.tmp" exclusively, with the target's
//   permission bits where the target exists, and registers it to be removed
//   on an interrupt. A target that is a symbolic link is followed: the file
//   it points to is replaced. A target that is a device or a FIFO is written
//   into directly, as a shell's redirection would, with no temporary file.
// - Finish forces the temporary file to the disk and closes it; Rename puts
//   it in the target's place and forces the directory to the disk; Commit
//   is both. A pair of files (a font's) is finished both, then renamed.
// - Abandon (and the destructor of an uncommitted file) closes and removes
//   the temporary file.
// Every call returns false on a failure, LastErrorNumber telling why.
class ReplacingFile {
public:
    ReplacingFile() = default;
    ~ReplacingFile();
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    // followLinks false: a target that is a symbolic link is replaced
    // itself (the exchange file, whose name alone is the host's).
    bool Begin(const std::string& target, bool followLinks = true);
    // Where Begin failed because the target is a directory.
    bool TargetIsDirectory() const { return targetIsDirectory_; }
    File& file() { return file_; }
    // The file written: the temporary one, or the device itself.
    const std::string& writtenName() const { return written_; }
    bool Finish();
    bool Rename();
    bool Commit() { return Finish() && Rename(); }
    void Abandon();

private:
    File file_;
    std::string target_;   // the file to replace (links followed)
    std::string written_;  // the temporary file, or the target written directly
    bool direct_ = false;
    bool pending_ = false;  // a temporary file exists that is ours to remove
    bool targetIsDirectory_ = false;
    int cleanupSlot_ = -1;
};

// Removes the temporary files of ReplacingFile left beside target by a run
// that could not remove them ("TARGET.<tag>.tmp", regular files only).
void RemoveOrphanTemporaries(const std::string& target);

// The name of the file a symbolic link points to, links followed (at most
// 40); path itself where it is no link. Relative links are taken from the
// link's own folder.
std::string FollowLinks(const std::string& path);

// True when the two names are one file (the same device and file number;
// the same file index on Windows); false where either is missing.
bool SameFile(const std::string& a, const std::string& b);

// An exclusive lock on a folder's exchange, held by one run at a time:
// Acquire creates (or opens) the lock file and locks it, trying again for
// up to waitMs while another run holds it; the file is removed on Release
// and on an interrupt (and, on Windows, when the program ends in any way). False when it could
// not be had: TimedOut() tells that another run held it all the while.
class FolderLock {
public:
    FolderLock() = default;
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    bool Acquire(const std::string& path, int waitMs);
    bool TimedOut() const { return timedOut_; }
    void Release();

private:
    std::intptr_t handle_ = -1;
    std::string path_;
    bool timedOut_ = false;
    int cleanupSlot_ = -1;
};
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

// The folder where the system keeps line fonts (LFF files) that other
// programs installed, ending in its separator; empty where there is none
// (Windows).
std::string SystemLineFontFolder();

// The current directory, for messages; empty when the system gives none.
std::string CurrentDirectory();

// The command line as words: any run of bytes 0x00 to 0x20 separates words,
// quotation marks mean nothing. The program name is not among the words. On
// Windows the words come from the wide command line and are turned into code
// page 932 (a character it cannot hold as the escape above), so that they
// are the same whatever the system's ANSI code page.
std::vector<std::string> CommandWords(int argc, char** argv);

// A command word as text to draw: a character that the texts' encoding
// cannot hold (on Windows carried as the escape above, which would draw as
// digits) becomes one '?'. Elsewhere the word itself.
std::string TextOfWord(const std::string& word);

// The command line as the tools (mojidxf, mojisvg, mojifont) take it: the
// arguments as the C run-time splits them (quotation marks hold blanks
// together), the program name not among them. On POSIX argv itself; on
// Windows the wide command line, each argument in UTF-8, so that no
// character is lost to the system's ANSI code page. Utf8ToTextEncoding makes
// a file name of an argument.
std::vector<std::string> Arguments(int argc, char** argv);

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

// True where a program may lie in the bin/ folder of an installed layout,
// whose fonts are then in share/moji/ and whose configuration files are in
// etc/moji/ beside it and in the user's configuration folder (POSIX); false
// where everything lies beside the program (Windows).
bool LooksInInstalledFolders();

// The user's folder of configuration files, ending in its separator:
// $XDG_CONFIG_HOME where it is an absolute path, otherwise $HOME/.config/
// where HOME is an absolute path; empty where neither gives one, and where
// LooksInInstalledFolders() is false.
std::string UserConfigurationHome();

// True where a configuration file written in UTF-8 (what today's editors
// save) is turned into the texts' encoding before it is read: on Windows,
// whose names are code page 932 here. On POSIX names are UTF-8 already.
bool ConvertsUtf8Configuration();

// Valid UTF-8 turned into the encoding of names and texts: on Windows code
// page 932, a character that code page 932 cannot hold as the file-name
// escape above; on POSIX, where names are UTF-8 already, utf8 itself. For a
// configuration file where ConvertsUtf8Configuration() is true, and for the
// tools' arguments (Arguments) and what their messages show.
std::string Utf8ToTextEncoding(const std::string& utf8);

// Writes one line (the line end is added) to standard error at once, for a
// short hint where the user would otherwise see nothing, and for the tools'
// messages. The line is in the encoding of names and texts: a Windows
// console shows it in Unicode, whatever the console's code page; a file or a
// pipe gets its bytes. Best effort: a program without standard error, or one
// that fails, just goes on.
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
// program at once. Before that, the files added by AddInterruptCleanup are
// removed and the message set by SetInterruptMessage is written. Ctrl-C
// ends with status 255 and no message; on POSIX the other signals then end
// the program by their default action (the parent sees the signal), on
// Windows they end it with status 255 too. Names and bytes are copied into
// storage the handler can reach without allocating.
// Also on POSIX: SIGXFSZ and SIGPIPE are ignored, so that a write beyond
// the file-size limit, or to a pipe whose reader has gone, fails as a
// write (a run-time error) instead of killing the program.
void InstallInterruptHandler();
// A file to remove on an interrupt; the slot to give back, -1 when all
// slots are taken (the name is then not removed).
int AddInterruptCleanup(const std::string& path);
void RemoveInterruptCleanup(int slot);
// Runs start, which starts the program's worker threads, with the interrupts
// blocked in the calling thread (POSIX), then unblocks them again: the new
// threads begin with them blocked and keep them so, and the interrupts go to
// the main thread alone, whose handler then never runs while that thread
// changes what it removes.
void StartThreadsWithoutInterrupts(const std::function<void()>& start);

// The processors this process may run on (its affinity), at least 1.
unsigned UsableProcessors();

// The file whose content an interrupt replaces by bytes (the exchange's
// placeholder, which then says that the run was interrupted); empty path:
// none.
void SetInterruptMessage(const std::string& path, const std::string& bytes);

// Waits for the given number of milliseconds.
void Sleep(int ms);

}  // namespace platform
