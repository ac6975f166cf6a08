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
// RtlGenRandom, the system's random source.
#include <ntsecapi.h>
// CommandLineToArgvW.
#include <shellapi.h>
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

// The error that OpenRead leaves where the name is a folder: no file by that
// name, and access denied as a run-time error. Bit 29 marks an
// application's own code, which no system error has.
constexpr DWORD kFoundDirectory = 0x20000000u | ERROR_DIRECTORY;

// GetLastError codes -> the run-time error numbers. The codes below 32 are
// the run-time error numbers themselves, for the same causes; the device
// errors 19 to 31 are the run-time errors 150 to 162.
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
    {kFoundDirectory, 5},              //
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

int LastNativeError() { return static_cast<int>(::GetLastError()); }

std::string ErrorText(int nativeError) {
    const DWORD code = static_cast<DWORD>(nativeError);
    wchar_t buffer[512];
    const DWORD n = ::FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0,
                                     buffer, sizeof buffer / sizeof buffer[0], nullptr);
    std::wstring text(buffer, n);
    // "Access is denied.\r\n" -> "access is denied"
    while (!text.empty() && (text.back() == L'\r' || text.back() == L'\n' || text.back() == L'.' ||
                             text.back() == L' ')) {
        text.pop_back();
    }
    if (text.empty()) return "error " + std::to_string(code);
    if (text.size() > 1 && text[0] >= L'A' && text[0] <= L'Z' && text[1] >= L'a' && text[1] <= L'z') {
        text[0] = static_cast<wchar_t>(text[0] - L'A' + L'a');
    }
    return Narrow(text);
}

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
    if (h == INVALID_HANDLE_VALUE) {
        // Without backup semantics a directory does not open at all, as
        // access denied: no file by that name.
        if (::GetLastError() == ERROR_ACCESS_DENIED) {
            const DWORD attributes = ::GetFileAttributesW(Wide(path).c_str());
            ::SetLastError(attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0
                               ? kFoundDirectory
                               : ERROR_ACCESS_DENIED);
        }
        return false;
    }
    // Should a system open one all the same, it is refused here.
    BY_HANDLE_FILE_INFORMATION info;
    if (::GetFileType(h) == FILE_TYPE_DISK && ::GetFileInformationByHandle(h, &info) &&
        (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        ::CloseHandle(h);
        ::SetLastError(kFoundDirectory);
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
    // A pipe or a console has no positions: no bytes at any.
    if (::GetFileType(ToHandle(handle_)) != FILE_TYPE_DISK) return 0;
    // On a handle opened for synchronous use the offset in OVERLAPPED is
    // where the read starts, the call waits for it, and the handle's
    // position moves to the end of the bytes read (see File::ReadAt).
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

// WriteFileGather takes only whole pages of a file opened without its
// cache: each piece is written in turn.
bool File::WriteAllGathered(const Bytes* pieces, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        if (!WriteAll(pieces[i].data, pieces[i].size)) return false;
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

std::string SystemLineFontFolder() { return std::string(); }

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

bool LooksInInstalledFolders() { return false; }

std::string UserConfigurationHome() { return std::string(); }

bool ConvertsUtf8Configuration() { return true; }

std::string Utf8ToTextEncoding(const std::string& utf8) {
    std::wstring wide;
    AppendFromCodePage(wide, CP_UTF8, utf8.data(), utf8.size());
    return Narrow(wide);
}

namespace {

void WriteLineToStandardError(const std::string& line) {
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

}  // namespace

void WriteStandardError(const std::string& line) {
    // A hint comes between a failure and its report: the failure's error
    // stays the last one (GetConsoleMode fails on a file or a pipe).
    const DWORD error = ::GetLastError();
    WriteLineToStandardError(line);
    ::SetLastError(error);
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

namespace {

// The command line whole, as the system passed it, in UTF-16.
const wchar_t* WideCommandLine() {
    const wchar_t* line = ::GetCommandLineW();
    return line != nullptr ? line : L"";
}

std::string Utf8Of(const std::wstring& text) {
    if (text.empty()) return std::string();
    const int n = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                        nullptr, nullptr);
    if (n <= 0) return std::string();
    std::string out(static_cast<std::size_t>(n), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &out[0], n, nullptr, nullptr);
    return out;
}

bool IsHighSurrogate(long unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(long unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

}  // namespace

std::vector<std::string> CommandWords(int, char**) {
    // The words that the C runtime made of the command line know quotation
    // marks, and these do not. Split in UTF-16, before the conversion, which
    // may put an escape (a byte below 0x20) into a word.
    const wchar_t* p = WideCommandLine();
    std::vector<std::string> words;
    // The program's name: quotation marks in it enclose blanks, and it ends
    // at the first separator outside them.
    bool quoted = false;
    for (; *p != L'\0'; ++p) {
        if (*p == L'"') {
            quoted = !quoted;
        } else if (*p <= 0x20 && !quoted) {
            break;
        }
    }
    std::wstring word;
    for (; *p != L'\0'; ++p) {
        if (*p <= 0x20) {
            if (!word.empty()) words.push_back(Narrow(word));
            word.clear();
        } else {
            word += *p;
        }
    }
    if (!word.empty()) words.push_back(Narrow(word));
    return words;
}

std::string TextOfWord(const std::string& word) {
    std::string text;
    for (std::size_t i = 0; i < word.size(); ++i) {
        const long unit = EscapedUnitAt(word, i);
        if (unit < 0) {
            text += word[i];
            continue;
        }
        // A character of two UTF-16 units is one '?'.
        i += 4;
        if (IsHighSurrogate(unit) && i + 1 < word.size() && IsLowSurrogate(EscapedUnitAt(word, i + 1))) i += 5;
        text += '?';
    }
    return text;
}

std::vector<std::string> Arguments(int, char**) {
    std::vector<std::string> arguments;
    int count = 0;
    wchar_t** split = ::CommandLineToArgvW(WideCommandLine(), &count);
    if (split == nullptr) return arguments;
    for (int i = 1; i < count; ++i) arguments.push_back(Utf8Of(split[i]));
    ::LocalFree(split);
    return arguments;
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

// The console control handler runs on a thread of its own while the main
// thread goes on. The lock keeps it from reading the names while they
// change; the handler takes it and never gives it back, so that from then
// on the main thread, which takes it to create, rename or register a file
// that the handler removes, waits until the process has ended. Names are
// kept in UTF-16, ready for the wide calls.
constexpr int kCleanupSlots = 4;
constexpr std::size_t kMaxName = 32768;
SRWLOCK gInterruptLock = SRWLOCK_INIT;
wchar_t gCleanupPath[kCleanupSlots][kMaxName];
bool gCleanupUsed[kCleanupSlots] = {};
wchar_t gMessagePath[kMaxName];
char gMessageBytes[1024];
long gMessageSize = -1;  // -1: no message

class InterruptsHeld {
public:
    InterruptsHeld() { ::AcquireSRWLockExclusive(&gInterruptLock); }
    ~InterruptsHeld() { ::ReleaseSRWLockExclusive(&gInterruptLock); }
    InterruptsHeld(const InterruptsHeld&) = delete;
    InterruptsHeld& operator=(const InterruptsHeld&) = delete;
};

// A free slot given the name, with the lock held; -1 when none is free.
int AddCleanupHeld(const std::wstring& name) {
    if (name.empty() || name.size() >= kMaxName) return -1;
    for (int i = 0; i < kCleanupSlots; ++i) {
        if (gCleanupUsed[i]) continue;
        std::memcpy(gCleanupPath[i], name.data(), name.size() * sizeof name[0]);
        gCleanupPath[i][name.size()] = L'\0';
        gCleanupUsed[i] = true;
        return i;
    }
    return -1;
}

void RemoveCleanupHeld(int slot) {
    if (slot >= 0 && slot < kCleanupSlots) gCleanupUsed[slot] = false;
}

BOOL WINAPI OnControl(DWORD event) {
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT && event != CTRL_CLOSE_EVENT) return FALSE;
    // Kept to the end (see above).
    ::AcquireSRWLockExclusive(&gInterruptLock);
    if (gMessageSize >= 0) {
        // The file as it is, never one that a link there points to.
        HANDLE h = ::CreateFileW(gMessagePath, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                 nullptr, TRUNCATE_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT,
                                 nullptr);
        if (h != INVALID_HANDLE_VALUE) {
            DWORD done = 0;
            ::WriteFile(h, gMessageBytes, static_cast<DWORD>(gMessageSize), &done, nullptr);
            ::CloseHandle(h);
        }
    }
    for (int i = 0; i < kCleanupSlots; ++i) {
        if (gCleanupUsed[i]) ::DeleteFileW(gCleanupPath[i]);
    }
    // The lock file goes with the process's handles, after the message is
    // whole. No exit handlers, no flushing: the end is immediate, as on POSIX.
    ::TerminateProcess(::GetCurrentProcess(), 255);
    return TRUE;
}

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// What path names, a link not followed, and a regular file's size. The name
// is opened for its attributes alone, which no other program's sharing mode
// keeps from us (a folder's lock file held by another run included); where
// even that fails, the folder's entry tells. Missing with the last error
// set where neither finds the name.
Kind Inspect(const std::string& path, std::uint64_t& size) {
    const std::wstring wide = Wide(path);
    DWORD attributes = 0;
    bool symbolic = true;  // a reparse point whose tag is not known counts as a link
    HANDLE h = ::CreateFileW(wide.c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING,
                             FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (h != INVALID_HANDLE_VALUE) {
        // A device (NUL, CON) or a pipe.
        if (::GetFileType(h) != FILE_TYPE_DISK) {
            ::CloseHandle(h);
            return Kind::Other;
        }
        BY_HANDLE_FILE_INFORMATION info;
        const bool known = ::GetFileInformationByHandle(h, &info) != 0;
        FILE_ATTRIBUTE_TAG_INFO tag;
        if (known && (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 &&
            ::GetFileInformationByHandleEx(h, FileAttributeTagInfo, &tag, sizeof tag)) {
            symbolic = tag.ReparseTag == IO_REPARSE_TAG_SYMLINK || tag.ReparseTag == IO_REPARSE_TAG_MOUNT_POINT;
        }
        const DWORD error = ::GetLastError();
        ::CloseHandle(h);
        if (!known) {
            ::SetLastError(error);
            return Kind::Missing;
        }
        attributes = info.dwFileAttributes;
        size = static_cast<std::uint64_t>(info.nFileSizeHigh) << 32 | info.nFileSizeLow;
    } else {
        WIN32_FILE_ATTRIBUTE_DATA data;
        if (!::GetFileAttributesExW(wide.c_str(), GetFileExInfoStandard, &data)) {
            // The console (CON) opens only for reading or writing.
            const DWORD error = ::GetLastError();
            h = ::CreateFileW(wide.c_str(), GENERIC_WRITE, kShareAll, nullptr, OPEN_EXISTING, 0, nullptr);
            if (h != INVALID_HANDLE_VALUE) {
                const bool device = ::GetFileType(h) != FILE_TYPE_DISK;
                ::CloseHandle(h);
                if (device) return Kind::Other;
            }
            ::SetLastError(error);
            return Kind::Missing;
        }
        attributes = data.dwFileAttributes;
        size = static_cast<std::uint64_t>(data.nFileSizeHigh) << 32 | data.nFileSizeLow;
    }
    // Other reparse points (a file kept in the cloud, a deduplicated one)
    // are read and written like the files they stand for.
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 && symbolic) return Kind::Link;
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return Kind::Directory;
    return Kind::Regular;
}

}  // namespace

bool File::CreateNew(const std::string& path, unsigned) {
    // CREATE_NEW fails where the name exists as anything; a link there is
    // the name itself, never followed. FILE_SHARE_DELETE: Ctrl-C removes the
    // file while it is still being written.
    HANDLE h = ::CreateFileW(Wide(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                             CREATE_NEW, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    *this = File(FromHandle(h), true);
    return true;
}

bool File::OpenWrite(const std::string& path) {
    HANDLE h = ::CreateFileW(Wide(path).c_str(), GENERIC_WRITE, kShareAll, nullptr, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    *this = File(FromHandle(h), true);
    return true;
}

// Windows files have no permission bits to set.
bool File::SetMode(unsigned) { return true; }

Probe ProbeForReading(const std::string& path) {
    if (path.empty()) return Probe::Missing;
    File f;
    if (f.OpenRead(path)) return Probe::Opens;
    // A folder in the file's place counts as missing (see OpenRead).
    return LastFailureIsMissing() ? Probe::Missing : Probe::Fails;
}

bool AlreadyExists() {
    const DWORD error = ::GetLastError();
    return error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS;
}

bool LastFailureIsMissing() {
    const DWORD error = ::GetLastError();
    // A name too long for the system names no file either.
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND || error == kFoundDirectory ||
           error == ERROR_FILENAME_EXCED_RANGE;
}

Kind KindOf(const std::string& path) {
    std::uint64_t size = 0;
    return Inspect(path, size);
}

bool SizeOfFile(const std::string& path, std::uint64_t& size) {
    std::uint64_t found = 0;
    if (Inspect(path, found) != Kind::Regular) return false;
    size = found;
    return true;
}

bool LinkFile(const std::string& from, const std::string& to) {
    // A read-only file's name cannot be replaced by another file afterwards:
    // such a file gets no second name, and is moved instead (NoLinks).
    const DWORD attributes = ::GetFileAttributesW(Wide(from).c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0) {
        ::SetLastError(ERROR_NOT_SUPPORTED);
        return false;
    }
    return ::CreateHardLinkW(Wide(to).c_str(), Wide(from).c_str(), nullptr) != 0;
}

bool NoLinks() {
    // FAT and exFAT answer a second name with "invalid function", shares and
    // other redirectors with "not supported"; a file with the most names a
    // file system allows has no room for one more. Access denied is taken
    // alike: it is what Wine reports where the Unix file system refuses hard
    // links (FAT there too), and where it means what it says the rename that
    // is done instead fails in the same way, before anything has changed.
    const DWORD error = ::GetLastError();
    return error == ERROR_INVALID_FUNCTION || error == ERROR_NOT_SUPPORTED || error == ERROR_ACCESS_DENIED ||
           error == ERROR_TOO_MANY_LINKS;
}

std::string UnpredictableTag() {
    unsigned char bytes[8] = {};
    // The system's random source (advapi32, which Windows always has).
    if (!::RtlGenRandom(bytes, sizeof bytes)) {
        // None: the time and the process still differ from run to run; the
        // exclusive creation keeps a guessed name harmless.
        LARGE_INTEGER counter;
        ::QueryPerformanceCounter(&counter);
        std::uint64_t v = static_cast<std::uint64_t>(counter.QuadPart) ^
                          static_cast<std::uint64_t>(::GetCurrentProcessId()) << 44 ^
                          static_cast<std::uint64_t>(::GetTickCount64()) << 20;
        for (unsigned char& b : bytes) {
            b = static_cast<unsigned char>(v);
            v = v >> 8 | v << 56;
        }
    }
    static const char kHex[] = "0123456789abcdef";
    std::string tag;
    for (unsigned char b : bytes) {
        tag += kHex[b >> 4];
        tag += kHex[b & 15];
    }
    return tag;
}

// The renames here write through (MOVEFILE_WRITE_THROUGH): nothing is left
// to force.
bool SyncDirectoryOf(const std::string&) { return true; }

// A symbolic link on Windows (which takes a privilege to make) is not
// followed: the link itself is what a ReplacingFile replaces, with the
// followLinks of Begin or without.
std::string FollowLinks(const std::string& path) { return path; }

namespace {

bool IdentityOf(const std::string& path, BY_HANDLE_FILE_INFORMATION& info) {
    HANDLE h = ::CreateFileW(Wide(path).c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING,
                             FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    const bool ok = ::GetFileInformationByHandle(h, &info) != 0;
    ::CloseHandle(h);
    return ok;
}

bool IsLowerHexDigit(wchar_t c) { return (c >= L'0' && c <= L'9') || (c >= L'a' && c <= L'f'); }

bool SameIgnoringCase(const wchar_t* a, const wchar_t* b, std::size_t size) {
    return ::CompareStringOrdinal(a, static_cast<int>(size), b, static_cast<int>(size), TRUE) == CSTR_EQUAL;
}

}  // namespace

bool SameFile(const std::string& a, const std::string& b) {
    BY_HANDLE_FILE_INFORMATION x;
    BY_HANDLE_FILE_INFORMATION y;
    if (!IdentityOf(a, x) || !IdentityOf(b, y)) return false;
    return x.dwVolumeSerialNumber == y.dwVolumeSerialNumber && x.nFileIndexHigh == y.nFileIndexHigh &&
           x.nFileIndexLow == y.nFileIndexLow;
}

void RemoveOrphanTemporaries(const std::string& target) {
    const std::string dir = DirectoryOfPath(target);
    const std::wstring name = Wide(target.substr(dir.size()));
    if (name.empty()) return;
    WIN32_FIND_DATAW entry;
    HANDLE find = ::FindFirstFileW((Wide(dir) + L"*").c_str(), &entry);
    if (find == INVALID_HANDLE_VALUE) return;
    std::vector<std::wstring> orphans;
    do {
        // NAME.<16 lower-case hexadecimal digits>.tmp, NAME and the suffix in
        // any case, as the file system takes them; regular files only.
        const std::wstring found = entry.cFileName;
        if ((entry.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0 ||
            found.size() != name.size() + 21 || !SameIgnoringCase(found.data(), name.data(), name.size()) ||
            found[name.size()] != L'.' || !SameIgnoringCase(found.data() + found.size() - 4, L".tmp", 4)) {
            continue;
        }
        const std::wstring tag = found.substr(name.size() + 1, 16);
        if (std::all_of(tag.begin(), tag.end(), IsLowerHexDigit)) orphans.push_back(Wide(dir) + found);
    } while (::FindNextFileW(find, &entry));
    ::FindClose(find);
    // A read-only one stays.
    for (const std::wstring& orphan : orphans) ::DeleteFileW(orphan.c_str());
}

ReplacingFile::~ReplacingFile() { Abandon(); }

bool ReplacingFile::Begin(const std::string& target, bool followLinks) {
    Abandon();
    targetIsDirectory_ = false;
    direct_ = false;
    target_ = followLinks ? FollowLinks(target) : target;
    std::uint64_t size = 0;
    const Kind kind = Inspect(target_, size);
    if (kind == Kind::Missing && !LastFailureIsMissing()) return false;
    if (kind == Kind::Directory) {
        targetIsDirectory_ = true;
        ::SetLastError(ERROR_ACCESS_DENIED);
        return false;
    }
    if (kind == Kind::Other) {
        // A device (NUL, CON) or a pipe: written into, as a redirection would.
        direct_ = true;
        written_ = target_;
        return file_.OpenWrite(target_);
    }
    for (int attempt = 0; attempt < 8; ++attempt) {
        written_ = target_ + "." + UnpredictableTag() + ".tmp";
        const std::wstring wide = Wide(written_);
        DWORD error = NO_ERROR;
        {
            // Registered and created in one step: an interrupt finds the
            // file there and registered, or neither.
            InterruptsHeld held;
            cleanupSlot_ = AddCleanupHeld(wide);
            if (file_.CreateNew(written_)) {
                pending_ = true;
                return true;
            }
            error = ::GetLastError();
            RemoveCleanupHeld(cleanupSlot_);
            cleanupSlot_ = -1;
        }
        ::SetLastError(error);
        if (!AlreadyExists()) return false;
    }
    return false;
}

bool ReplacingFile::Finish() {
    if (!file_.IsOpen()) return true;
    if (!file_.Sync()) return false;
    return file_.Close();
}

namespace {

// How long a replacement is tried again while the target is open elsewhere.
constexpr ULONGLONG kReplaceWaitMs = 2000;

// Whether a failed replacement may have met the target open in another
// program for a moment (a virus scanner; a run in the same folder checking,
// before it waits for the lock, that the exchange file is there): a file
// that any handle is open on cannot be replaced. A read-only file or a
// folder never can.
bool MayBeOpenElsewhere(const std::wstring& target, DWORD error) {
    if (error != ERROR_ACCESS_DENIED && error != ERROR_SHARING_VIOLATION) return false;
    const DWORD attributes = ::GetFileAttributesW(target.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES &&
           (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)) == 0;
}

}  // namespace

bool ReplacingFile::Rename() {
    if (direct_ || !pending_) return true;
    const std::wstring from = Wide(written_);
    const std::wstring to = Wide(target_);
    const ULONGLONG start = ::GetTickCount64();
    for (;;) {
        DWORD error = NO_ERROR;
        {
            // Renamed and unregistered in one step: an interrupt never
            // removes the file that has just taken the target's name.
            InterruptsHeld held;
            if (::MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
                pending_ = false;
                RemoveCleanupHeld(cleanupSlot_);
                cleanupSlot_ = -1;
            } else {
                error = ::GetLastError();
            }
        }
        if (!pending_) return SyncDirectoryOf(target_);
        if (!MayBeOpenElsewhere(to, error) || ::GetTickCount64() - start >= kReplaceWaitMs) {
            ::SetLastError(error);
            return false;
        }
        ::Sleep(20);
    }
}

void ReplacingFile::Abandon() {
    const DWORD error = ::GetLastError();
    { File closing = std::move(file_); }
    if (pending_) ::DeleteFileW(Wide(written_).c_str());
    pending_ = false;
    if (cleanupSlot_ >= 0) RemoveInterruptCleanup(cleanupSlot_);
    cleanupSlot_ = -1;
    ::SetLastError(error);
}

FolderLock::~FolderLock() { Release(); }

namespace {

// Whether a failed open of the lock file means that another run holds it:
// a sharing violation, or access denied on a name that is going away (its
// last handle closed while some other program, a virus scanner say, still
// had it open), which a moment later is free.
bool HeldByAnother(const std::wstring& path, DWORD error) {
    if (error == ERROR_SHARING_VIOLATION) return true;
    if (error != ERROR_ACCESS_DENIED) return false;
    return ::GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES && ::GetLastError() == ERROR_ACCESS_DENIED;
}

}  // namespace

bool FolderLock::Acquire(const std::string& path, int waitMs) {
    Release();
    timedOut_ = false;
    // A name of ours taken by something else (a folder, a link) is not
    // opened, let alone removed at the end.
    const Kind kind = KindOf(path);
    if (kind != Kind::Missing && kind != Kind::Regular) {
        ::SetLastError(ERROR_ACCESS_DENIED);
        return false;
    }
    const std::wstring wide = Wide(path);
    const ULONGLONG start = ::GetTickCount64();
    for (;;) {
        // Shared with no one: the next run's open fails with a sharing
        // violation until this handle is closed, and then the file is gone,
        // also when the program ends in any other way.
        HANDLE h = ::CreateFileW(wide.c_str(), GENERIC_READ | DELETE, 0, nullptr, OPEN_ALWAYS,
                                 FILE_ATTRIBUTE_NORMAL | FILE_FLAG_DELETE_ON_CLOSE | FILE_FLAG_OPEN_REPARSE_POINT,
                                 nullptr);
        if (h != INVALID_HANDLE_VALUE) {
            handle_ = FromHandle(h);
            path_ = path;
            return true;
        }
        const DWORD error = ::GetLastError();
        if (!HeldByAnother(wide, error)) {
            ::SetLastError(error);
            return false;
        }
        if (::GetTickCount64() - start >= static_cast<ULONGLONG>(waitMs < 0 ? 0 : waitMs)) {
            timedOut_ = true;
            ::SetLastError(ERROR_SHARING_VIOLATION);  // run-time error 5
            return false;
        }
        ::Sleep(20);
    }
}

void FolderLock::Release() {
    if (handle_ == -1) return;
    // Closing removes the file (FILE_FLAG_DELETE_ON_CLOSE), and so does the
    // end of the process: an interrupt needs no name of it (cleanupSlot_
    // stays unused here).
    ::CloseHandle(ToHandle(handle_));
    handle_ = -1;
}

void Sleep(int ms) { ::Sleep(static_cast<DWORD>(ms < 0 ? 0 : ms)); }

void InstallInterruptHandler() { ::SetConsoleCtrlHandler(OnControl, TRUE); }

int AddInterruptCleanup(const std::string& path) {
    const std::wstring wide = Wide(path);
    InterruptsHeld held;
    return AddCleanupHeld(wide);
}

void RemoveInterruptCleanup(int slot) {
    InterruptsHeld held;
    RemoveCleanupHeld(slot);
}

// The handler has a thread of its own and waits for the lock: no thread
// needs to keep interrupts away.
void StartThreadsWithoutInterrupts(const std::function<void()>& start) { start(); }

unsigned UsableProcessors() {
    DWORD_PTR process = 0, system = 0;
    unsigned count = 0;
    if (::GetProcessAffinityMask(::GetCurrentProcess(), &process, &system)) {
        for (; process != 0; process &= process - 1) ++count;
    }
    if (count == 0) {
        SYSTEM_INFO info;
        ::GetSystemInfo(&info);
        count = info.dwNumberOfProcessors;
    }
    return count > 0 ? count : 1u;
}

void SetInterruptMessage(const std::string& path, const std::string& bytes) {
    const std::wstring wide = Wide(path);
    InterruptsHeld held;
    gMessageSize = -1;
    if (wide.empty() || wide.size() >= kMaxName || bytes.size() > sizeof gMessageBytes) return;
    std::memcpy(gMessagePath, wide.data(), wide.size() * sizeof wide[0]);
    gMessagePath[wide.size()] = L'\0';
    std::memcpy(gMessageBytes, bytes.data(), bytes.size());
    gMessageSize = static_cast<long>(bytes.size());
}

}  // namespace platform
