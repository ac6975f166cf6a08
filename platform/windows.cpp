// The Windows side of the platform layer. Files go through the ANSI API, so
// that Shift-JIS file names pass through as bytes (in the ANSI code page 932
// of a Japanese system); standard output is written raw, so every line ends
// with exactly the CR LF that the programs write.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
// <windows.h> names ReplaceFileA so; here the name is the platform layer's.
#undef ReplaceFile

#include "platform/platform.h"

#include <algorithm>
#include <cstring>

namespace platform {

namespace {

// GetLastError codes -> the old system's run-time error numbers. The codes
// below 32 are the DOS codes themselves, which Windows kept for the same
// causes; the device errors 19 to 31 are the DOS critical errors 0 to 12,
// which the old system reported as 150 to 162.
struct ErrorMapping {
    DWORD native;
    int number;
};

constexpr ErrorMapping kErrors[] = {
    {ERROR_FILE_NOT_FOUND, 2},         // file not found
    {ERROR_PATH_NOT_FOUND, 3},         // path not found
    {ERROR_INVALID_NAME, 3},           //
    {ERROR_BAD_PATHNAME, 3},           //
    {ERROR_FILENAME_EXCED_RANGE, 3},   //
    {ERROR_DIRECTORY, 3},              //
    {ERROR_BAD_NETPATH, 3},            //
    {ERROR_TOO_MANY_OPEN_FILES, 4},    // too many open files
    {ERROR_ACCESS_DENIED, 5},          // file access denied
    {ERROR_SHARING_VIOLATION, 5},      //
    {ERROR_LOCK_VIOLATION, 5},         //
    {ERROR_FILE_EXISTS, 5},            //
    {ERROR_ALREADY_EXISTS, 5},         //
    {ERROR_CANNOT_MAKE, 5},            //
    {ERROR_DIR_NOT_EMPTY, 5},          //
    {ERROR_CURRENT_DIRECTORY, 5},      //
    {ERROR_INVALID_HANDLE, 6},         // invalid file handle
    {ERROR_NOT_ENOUGH_MEMORY, 8},      // not enough memory
    {ERROR_OUTOFMEMORY, 8},            //
    {ERROR_INVALID_ACCESS, 12},        // invalid file access code
    {ERROR_INVALID_PARAMETER, 12},     //
    {ERROR_INVALID_DRIVE, 15},         // invalid drive number
    {ERROR_NOT_SAME_DEVICE, 17},       // not the same device
    {ERROR_HANDLE_DISK_FULL, 101},     // disk write error
    {ERROR_DISK_FULL, 101},            //
    {ERROR_WRITE_PROTECT, 150},        // disk is write-protected
    {ERROR_BAD_UNIT, 151},             // unknown unit
    {ERROR_NOT_READY, 152},            // drive not ready
    {ERROR_DEV_NOT_EXIST, 152},        //
    {ERROR_BAD_COMMAND, 153},          // unknown command
    {ERROR_CRC, 154},                  // CRC error in data
    {ERROR_BAD_LENGTH, 155},           // bad drive request structure length
    {ERROR_SEEK, 156},                 // disk seek error
    {ERROR_NOT_DOS_DISK, 157},         // unknown media type
    {ERROR_SECTOR_NOT_FOUND, 158},     // sector not found
    {ERROR_OUT_OF_PAPER, 159},         // printer out of paper
    {ERROR_WRITE_FAULT, 160},          // device write fault
    {ERROR_READ_FAULT, 161},           // device read fault
    {ERROR_GEN_FAILURE, 162},          // hardware failure
};

HANDLE ToHandle(std::intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }
std::intptr_t FromHandle(HANDLE handle) { return reinterpret_cast<std::intptr_t>(handle); }

// One call of ReadFile or WriteFile moves at most this many bytes.
constexpr std::size_t kMaxTransfer = 1u << 30;

}  // namespace

int ErrorNumberOf(IoOp op, int nativeError) {
    const DWORD code = static_cast<DWORD>(nativeError);
    for (const ErrorMapping& m : kErrors) {
        if (m.native == code) return m.number;
    }
    if (op == IoOp::Write) return 101;
    return 162;
}

int LastErrorNumber(IoOp op) { return ErrorNumberOf(op, static_cast<int>(::GetLastError())); }

File::~File() {
    if (owned_ && handle_ != -1) ::CloseHandle(ToHandle(handle_));
}

File::File(File&& other) noexcept
    : handle_(other.handle_), owned_(other.owned_), discarding_(other.discarding_) {
    other.handle_ = -1;
    other.discarding_ = false;
}

File& File::operator=(File&& other) noexcept {
    if (this != &other) {
        if (owned_ && handle_ != -1) ::CloseHandle(ToHandle(handle_));
        handle_ = other.handle_;
        owned_ = other.owned_;
        discarding_ = other.discarding_;
        other.handle_ = -1;
        other.discarding_ = false;
    }
    return *this;
}

bool File::OpenRead(const std::string& path) {
    // Others may go on reading, writing, renaming and deleting the file.
    HANDLE h = ::CreateFileA(path.c_str(), GENERIC_READ,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                             OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    // Without backup semantics a directory does not open at all; should a
    // system open one all the same, it is refused here.
    BY_HANDLE_FILE_INFORMATION info;
    if (::GetFileType(h) == FILE_TYPE_DISK && ::GetFileInformationByHandle(h, &info) &&
        (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        ::CloseHandle(h);
        ::SetLastError(ERROR_ACCESS_DENIED);
        return false;
    }
    *this = File(FromHandle(h), true);
    return true;
}

bool File::Create(const std::string& path) {
    // FILE_SHARE_DELETE: Ctrl-C removes a file that is still being written.
    HANDLE h = ::CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                             nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    *this = File(FromHandle(h), true);
    return true;
}

File File::StandardOutput() {
    // Started without a console (detached), or with the handle closed: what
    // is written is discarded.
    HANDLE h = ::GetStdHandle(STD_OUTPUT_HANDLE);
    if (h == nullptr || h == INVALID_HANDLE_VALUE) return Discarding();
    if (::GetFileType(h) == FILE_TYPE_UNKNOWN && ::GetLastError() == ERROR_INVALID_HANDLE) return Discarding();
    return File(FromHandle(h), false);
}

File File::Discarding() {
    File f;
    f.discarding_ = true;
    return f;
}

bool File::IsOpen() const { return handle_ != -1 || discarding_; }

long File::Read(void* buffer, std::size_t size) {
    DWORD got = 0;
    const DWORD want = static_cast<DWORD>(std::min(size, kMaxTransfer));
    if (::ReadFile(ToHandle(handle_), buffer, want, &got, nullptr)) return static_cast<long>(got);
    // A pipe whose writer has gone has reached its end.
    if (::GetLastError() == ERROR_BROKEN_PIPE) return 0;
    return -1;
}

bool File::Seek(std::uint64_t position) {
    LARGE_INTEGER to;
    to.QuadPart = static_cast<LONGLONG>(position);
    return ::SetFilePointerEx(ToHandle(handle_), to, nullptr, FILE_BEGIN) != 0;
}

bool File::WriteAll(const void* data, std::size_t size) {
    if (discarding_) return true;
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        DWORD done = 0;
        const DWORD chunk = static_cast<DWORD>(std::min(size, kMaxTransfer));
        if (!::WriteFile(ToHandle(handle_), p, chunk, &done, nullptr)) return false;
        if (done == 0) {
            ::SetLastError(ERROR_DISK_FULL);
            return false;
        }
        p += done;
        size -= done;
    }
    return true;
}

bool File::Sync() {
    if (discarding_) return true;
    HANDLE h = ToHandle(handle_);
    // A console or a pipe has nothing to force to a disk (and flushing a pipe
    // would wait for its reader).
    if (::GetFileType(h) != FILE_TYPE_DISK) return true;
    if (::FlushFileBuffers(h)) return true;
    const DWORD error = ::GetLastError();
    return error == ERROR_INVALID_HANDLE || error == ERROR_INVALID_FUNCTION;
}

bool File::Close() {
    discarding_ = false;
    if (handle_ == -1) return true;
    HANDLE h = ToHandle(handle_);
    handle_ = -1;
    if (!owned_) return true;
    return ::CloseHandle(h) != 0;
}

bool CanOpenForReading(const std::string& path) {
    if (path.empty()) return false;
    File f;
    return f.OpenRead(path);
}

bool RenameFile(const std::string& from, const std::string& to) {
    return ::MoveFileA(from.c_str(), to.c_str()) != 0;
}

bool ReplaceFile(const std::string& from, const std::string& to) {
    return ::MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

bool RemoveFile(const std::string& path) { return ::DeleteFileA(path.c_str()) != 0; }

std::string ProgramPath(const char* argv0) {
    // In the ANSI code page: a character that the code page cannot hold
    // comes out as '?', and the directory is then not found.
    std::string path(MAX_PATH, '\0');
    for (;;) {
        const DWORD n = ::GetModuleFileNameA(nullptr, &path[0], static_cast<DWORD>(path.size()));
        if (n == 0) break;
        if (n < path.size()) {
            path.resize(n);
            return path;
        }
        if (path.size() >= 32768) break;
        path.resize(path.size() * 2);
    }
    return argv0 ? std::string(argv0) : std::string();
}

std::string DirectoryOfPath(const std::string& path) {
    // "\" and ":" end the directory part, except a second byte of a Shift-JIS
    // character: a lead byte takes the byte after it along.
    std::size_t end = 0;
    for (std::size_t i = 0; i < path.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(path[i]);
        if ((c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC)) {
            ++i;
        } else if (c == '\\' || c == ':') {
            end = i + 1;
        }
    }
    return path.substr(0, end);
}

bool HasDirectoryPart(const std::string& name) {
    for (std::size_t i = 0; i < name.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(name[i]);
        if ((c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC)) {
            ++i;
        } else if (c == '\\' || c == '/' || c == ':') {
            return true;
        }
    }
    return false;
}

std::string CurrentDirectory() {
    std::string path(MAX_PATH, '\0');
    const DWORD n = ::GetCurrentDirectoryA(static_cast<DWORD>(path.size()), &path[0]);
    if (n == 0 || n >= path.size()) return std::string();
    path.resize(n);
    return path;
}

std::string ConfigurationText(std::string bytes) { return bytes; }

void WriteStandardError(const std::string& line) {
    HANDLE h = ::GetStdHandle(STD_ERROR_HANDLE);
    if (h == nullptr || h == INVALID_HANDLE_VALUE) return;
    const std::string text = line + "\r\n";
    DWORD done = 0;
    ::WriteFile(h, text.data(), static_cast<DWORD>(text.size()), &done, nullptr);
}

void PrepareStandardStreams() {}

std::vector<std::string> CommandWords(int, char**) {
    // The command line whole, as the system passed it: the words that the
    // C runtime made of it know quotation marks, and these do not.
    const char* p = ::GetCommandLineA();
    std::vector<std::string> words;
    if (p == nullptr) return words;
    // The program's name: quotation marks in it enclose blanks, and it ends
    // at the first separator outside them.
    bool quoted = false;
    for (; *p != '\0'; ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        if (c == '"') {
            quoted = !quoted;
        } else if (c <= 0x20 && !quoted) {
            break;
        }
    }
    std::string word;
    for (; *p != '\0'; ++p) {
        if (static_cast<unsigned char>(*p) <= 0x20) {
            if (!word.empty()) words.push_back(word);
            word.clear();
        } else {
            word += *p;
        }
    }
    if (!word.empty()) words.push_back(word);
    return words;
}

// The command line arrives in the ANSI code page, never in UTF-8.
bool LocaleIsUtf8() { return false; }

// The file system ignores case itself.
std::string FindFileIgnoringCase(const std::string& path) { return path; }

namespace {

// The console control handler runs on a thread of its own: the lock keeps it
// from reading the name while the main thread changes it.
SRWLOCK gCleanupLock = SRWLOCK_INIT;
char gCleanupPath[8192];
bool gCleanupSet = false;

BOOL WINAPI OnControl(DWORD event) {
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
    ::AcquireSRWLockExclusive(&gCleanupLock);
    if (gCleanupSet) ::DeleteFileA(gCleanupPath);
    // No exit handlers, no flushing: the end is immediate, as on POSIX.
    ::TerminateProcess(::GetCurrentProcess(), 255);
    return TRUE;
}

}  // namespace

void InstallInterruptHandler() { ::SetConsoleCtrlHandler(OnControl, TRUE); }

void SetInterruptCleanup(const std::string& path) {
    ::AcquireSRWLockExclusive(&gCleanupLock);
    const std::size_t n = std::min(path.size(), sizeof gCleanupPath - 1);
    std::memcpy(gCleanupPath, path.data(), n);
    gCleanupPath[n] = '\0';
    gCleanupSet = n == path.size();
    ::ReleaseSRWLockExclusive(&gCleanupLock);
}

void ClearInterruptCleanup() {
    ::AcquireSRWLockExclusive(&gCleanupLock);
    gCleanupSet = false;
    ::ReleaseSRWLockExclusive(&gCleanupLock);
}

}  // namespace platform
