// The Windows side of the platform layer. Every file name goes through the
// wide API, turned into UTF-16 from code page 932 (and the escape of
// platform.h), so that Shift-JIS names mean the same whatever the system's
// ANSI code page is; standard output is written raw, so every line ends with
// exactly the CR LF that the programs write.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
// <windows.h> names ReplaceFileW so; here the name is the platform layer's.
#undef ReplaceFile

#include "platform/platform.h"

#include <fcntl.h>
#include <io.h>
#include <cstdio>

#include <algorithm>
#include <cstring>
#include <utility>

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

// The code page of the names and texts, fixed: not the system's ANSI one.
constexpr UINT kTextCodePage = 932;

// The escape of a UTF-16 unit that code page 932 cannot hold: this byte and
// four hexadecimal digits.
constexpr char kUnitEscape = '\x01';

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// The four digits after an escape at i, or -1 where there is no escape.
long EscapedUnitAt(const std::string& bytes, std::size_t i) {
    if (bytes[i] != kUnitEscape || bytes.size() - i < 5) return -1;
    long unit = 0;
    for (std::size_t k = 1; k <= 4; ++k) {
        const int digit = HexDigit(bytes[i + k]);
        if (digit < 0) return -1;
        unit = unit * 16 + digit;
    }
    return unit;
}

void AppendFromCodePage(std::wstring& out, UINT codePage, const char* bytes, std::size_t size) {
    if (size == 0) return;
    const int n = ::MultiByteToWideChar(codePage, 0, bytes, static_cast<int>(size), nullptr, 0);
    if (n <= 0) return;
    const std::size_t at = out.size();
    out.resize(at + static_cast<std::size_t>(n));
    ::MultiByteToWideChar(codePage, 0, bytes, static_cast<int>(size), &out[at], n);
}

// Code page 932 bytes, escapes included, as UTF-16. An escape stands between
// whole characters (no Shift-JIS byte is 0x01), so the bytes around it are
// converted as runs of their own.
std::wstring Wide(const std::string& bytes) {
    std::wstring out;
    std::size_t run = 0;
    std::size_t i = 0;
    while (i < bytes.size()) {
        const long unit = EscapedUnitAt(bytes, i);
        if (unit < 0) {
            ++i;
            continue;
        }
        AppendFromCodePage(out, kTextCodePage, bytes.data() + run, i - run);
        out += static_cast<wchar_t>(unit);
        i += 5;
        run = i;
    }
    AppendFromCodePage(out, kTextCodePage, bytes.data() + run, bytes.size() - run);
    return out;
}

// UTF-16 as code page 932 bytes; a unit that does not come back as itself
// from code page 932 (no best-fit stand-ins: é does not become e) is
// escaped, and so is U+0001, which would read as an escape.
std::string Narrow(const wchar_t* text, std::size_t size) {
    std::string out;
    for (std::size_t i = 0; i < size; ++i) {
        const wchar_t unit = text[i];
        char bytes[8];
        int n = 0;
        if (unit != 1) {
            BOOL usedDefault = FALSE;
            n = ::WideCharToMultiByte(kTextCodePage, WC_NO_BEST_FIT_CHARS, &unit, 1, bytes, sizeof bytes,
                                      nullptr, &usedDefault);
            wchar_t back = 0;
            if (n <= 0 || usedDefault ||
                ::MultiByteToWideChar(kTextCodePage, MB_ERR_INVALID_CHARS, bytes, n, &back, 1) != 1 ||
                back != unit) {
                n = 0;
            }
        }
        if (n > 0) {
            out.append(bytes, static_cast<std::size_t>(n));
            continue;
        }
        static const char kDigits[] = "0123456789ABCDEF";
        const unsigned value = static_cast<unsigned>(unit);
        out += kUnitEscape;
        for (int shift = 12; shift >= 0; shift -= 4) out += kDigits[(value >> shift) & 0xF];
    }
    return out;
}

std::string Narrow(const std::wstring& text) { return Narrow(text.data(), text.size()); }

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
    HANDLE h = ::CreateFileW(Wide(path).c_str(), GENERIC_READ,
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
    HANDLE h = ::CreateFileW(Wide(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                             nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    *this = File(FromHandle(h), true);
    return true;
}

File File::StandardOutput() {
    // Started without a console (detached) the handle is null; a handle
    // that was closed leaves a value with nothing behind it; and under Wine a
    // standard output that the Unix parent closed is the directory that Wine
    // opened in its place. What is written then is discarded. A standard
    // output that is there but fails (a full disk) stays an error.
    HANDLE h = ::GetStdHandle(STD_OUTPUT_HANDLE);
    if (h == nullptr || h == INVALID_HANDLE_VALUE) return Discarding();
    ::SetLastError(NO_ERROR);
    const DWORD type = ::GetFileType(h);
    if (type == FILE_TYPE_UNKNOWN && ::GetLastError() == ERROR_INVALID_HANDLE) return Discarding();
    FILE_BASIC_INFO info;
    if (type == FILE_TYPE_DISK && ::GetFileInformationByHandleEx(h, FileBasicInfo, &info, sizeof info) &&
        (info.FileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return Discarding();
    }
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

long File::ReadAt(void* buffer, std::size_t size, std::uint64_t position) {
    // On a handle opened for synchronous use the offset in OVERLAPPED is
    // where the read starts, and the call waits for it.
    OVERLAPPED at = {};
    at.Offset = static_cast<DWORD>(position);
    at.OffsetHigh = static_cast<DWORD>(position >> 32);
    DWORD got = 0;
    const DWORD want = static_cast<DWORD>(std::min(size, kMaxTransfer));
    if (::ReadFile(ToHandle(handle_), buffer, want, &got, &at)) return static_cast<long>(got);
    // At or past the end; a pipe whose writer has gone has reached its end.
    const DWORD error = ::GetLastError();
    if (error == ERROR_HANDLE_EOF || error == ERROR_BROKEN_PIPE) return 0;
    return -1;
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

// The system writes a file back by itself; nothing to start here.
bool File::StartWriteBack(std::uint64_t, std::uint64_t) { return true; }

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
    return ::MoveFileW(Wide(from).c_str(), Wide(to).c_str()) != 0;
}

bool ReplaceFile(const std::string& from, const std::string& to) {
    const DWORD flags = MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH;
    return ::MoveFileExW(Wide(from).c_str(), Wide(to).c_str(), flags) != 0;
}

bool RemoveFile(const std::string& path) { return ::DeleteFileW(Wide(path).c_str()) != 0; }

std::string ProgramPath(const char* argv0) {
    // In code page 932 with escapes: a program in a folder whose name code
    // page 932 cannot hold still finds the files beside it.
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = ::GetModuleFileNameW(nullptr, &path[0], static_cast<DWORD>(path.size()));
        if (n == 0) break;
        if (n < path.size()) return Narrow(path.data(), n);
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
    // The size asked for first may change before the second call: then the
    // call is made again.
    for (int attempt = 0; attempt < 3; ++attempt) {
        const DWORD size = ::GetCurrentDirectoryW(0, nullptr);
        if (size == 0) return std::string();
        std::wstring path(size, L'\0');
        const DWORD n = ::GetCurrentDirectoryW(size, &path[0]);
        if (n == 0) return std::string();
        if (n < size) return Narrow(path.data(), n);
    }
    return std::string();
}

bool ConvertsUtf8Configuration() { return true; }

std::string Utf8ToTextEncoding(const std::string& utf8) {
    std::wstring wide;
    AppendFromCodePage(wide, CP_UTF8, utf8.data(), utf8.size());
    return Narrow(wide);
}

void WriteStandardError(const std::string& line) {
    HANDLE h = ::GetStdHandle(STD_ERROR_HANDLE);
    if (h == nullptr || h == INVALID_HANDLE_VALUE) return;
    DWORD done = 0;
    DWORD mode = 0;
    if (::GetConsoleMode(h, &mode)) {
        // The console shows Unicode, whatever its own code page.
        const std::wstring text = Wide(line) + L"\r\n";
        ::WriteConsoleW(h, text.data(), static_cast<DWORD>(text.size()), &done, nullptr);
        return;
    }
    const std::string text = line + "\r\n";
    ::WriteFile(h, text.data(), static_cast<DWORD>(text.size()), &done, nullptr);
}

bool StandardErrorIsTerminal() {
    HANDLE h = ::GetStdHandle(STD_ERROR_HANDLE);
    DWORD mode = 0;
    return h != nullptr && h != INVALID_HANDLE_VALUE && ::GetConsoleMode(h, &mode) != 0;
}

void SetBinaryStandardInput() { _setmode(_fileno(stdin), _O_BINARY); }
void SetBinaryStandardOutput() { _setmode(_fileno(stdout), _O_BINARY); }

// Windows never hands a new file the value of a closed standard handle.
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

bool OpenReadIgnoringCase(const std::string& path, File& file, std::string& found) {
    found = path;
    File opened;
    if (path.empty() || !opened.OpenRead(path)) return false;
    file = std::move(opened);
    return true;
}

namespace {

// The console control handler runs on a thread of its own: the lock keeps it
// from reading the name while the main thread changes it. The name is kept
// in UTF-16, ready for DeleteFileW.
SRWLOCK gCleanupLock = SRWLOCK_INIT;
wchar_t gCleanupPath[2][32768];
int gCleanupSet = 0;  // how many of the names are set

BOOL WINAPI OnControl(DWORD event) {
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT && event != CTRL_CLOSE_EVENT) return FALSE;
    ::AcquireSRWLockExclusive(&gCleanupLock);
    for (int i = 0; i < gCleanupSet; ++i) ::DeleteFileW(gCleanupPath[i]);
    // No exit handlers, no flushing: the end is immediate, as on POSIX.
    ::TerminateProcess(::GetCurrentProcess(), 255);
    return TRUE;
}

}  // namespace

void InstallInterruptHandler() { ::SetConsoleCtrlHandler(OnControl, TRUE); }

void SetInterruptCleanup(const std::string& path) { SetInterruptCleanup(path, std::string()); }

void SetInterruptCleanup(const std::string& path, const std::string& second) {
    const std::wstring wide[2] = {Wide(path), Wide(second)};
    ::AcquireSRWLockExclusive(&gCleanupLock);
    int count = 0;
    for (const std::wstring& name : wide) {
        if (name.empty() || name.size() >= sizeof gCleanupPath[0] / sizeof gCleanupPath[0][0]) break;
        std::memcpy(gCleanupPath[count], name.data(), name.size() * sizeof name[0]);
        gCleanupPath[count][name.size()] = L'\0';
        ++count;
    }
    gCleanupSet = count;
    ::ReleaseSRWLockExclusive(&gCleanupLock);
}

int ProcessId() { return static_cast<int>(::GetCurrentProcessId()); }

void ClearInterruptCleanup() {
    ::AcquireSRWLockExclusive(&gCleanupLock);
    gCleanupSet = 0;
    ::ReleaseSRWLockExclusive(&gCleanupLock);
}

}  // namespace platform
