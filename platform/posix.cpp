// The POSIX side of the platform layer.
#include "platform/platform.h"

#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <utility>

namespace platform {

namespace {

// errno -> the run-time error number of the same meaning.
struct ErrorMapping {
    int native;
    int number;
};

constexpr ErrorMapping kErrors[] = {
    {ENOENT, 2},        // file not found
    {ENOTDIR, 3},       // path not found
    {ENAMETOOLONG, 3},  //
    {ELOOP, 3},         //
    {EMFILE, 4},        // too many open files
    {ENFILE, 4},        //
    {EACCES, 5},        // file access denied
    {EPERM, 5},         //
    {EISDIR, 5},        //
    {EBUSY, 5},         //
    {EWOULDBLOCK, 5},   // locked by another run
    {ETXTBSY, 5},       //
    {EEXIST, 5},        //
    {ENOTEMPTY, 5},     //
    {EBADF, 6},         // invalid file handle
    {ENOMEM, 8},        // not enough memory
    {EINVAL, 12},       // invalid file access code
    {EXDEV, 17},        // not the same device
    {ENOSPC, 101},      // disk write error
    {EFBIG, 101},       //
    {EDQUOT, 101},      //
    {EROFS, 150},       // disk is write-protected
    {ENXIO, 152},       // drive not ready
    {ENODEV, 152},      //
};

}  // namespace

int ErrorNumberOf(IoOp op, int nativeError) {
    if (nativeError == EIO) {
        if (op == IoOp::Read) return 161;  // device read fault
        if (op == IoOp::Write || op == IoOp::Close) return 160;  // device write fault
        return 162;  // hardware failure
    }
    for (const ErrorMapping& m : kErrors) {
        if (m.native == nativeError) return m.number;
    }
    if (op == IoOp::Write) return 101;
    return 162;
}

int LastErrorNumber(IoOp op) { return ErrorNumberOf(op, errno); }

int LastNativeError() { return errno; }

namespace {

// strerror_r's result, either version: the XSI one fills the buffer and
// returns 0, the GNU one returns the text.
[[maybe_unused]] const char* ErrorTextOf(int result, const char* buffer) { return result == 0 ? buffer : nullptr; }
[[maybe_unused]] const char* ErrorTextOf(const char* result, const char*) { return result; }

}  // namespace

std::string ErrorText(int nativeError) {
    char buffer[256] = "";
    const char* text = ErrorTextOf(::strerror_r(nativeError, buffer, sizeof buffer), buffer);
    std::string words = text != nullptr && *text != '\0' ? text : "error " + std::to_string(nativeError);
    // "Permission denied" -> "permission denied"; "I/O error" stays.
    if (words.size() > 1 && words[0] >= 'A' && words[0] <= 'Z' && words[1] >= 'a' && words[1] <= 'z') {
        words[0] = static_cast<char>(words[0] - 'A' + 'a');
    }
    return words;
}

File::~File() {
    if (owned_ && handle_ >= 0) ::close(static_cast<int>(handle_));
}

File::File(File&& other) noexcept
    : handle_(other.handle_), owned_(other.owned_), discarding_(other.discarding_) {
    other.handle_ = -1;
    other.discarding_ = false;
}

File& File::operator=(File&& other) noexcept {
    if (this != &other) {
        if (owned_ && handle_ >= 0) ::close(static_cast<int>(handle_));
        handle_ = other.handle_;
        owned_ = other.owned_;
        discarding_ = other.discarding_;
        other.handle_ = -1;
        other.discarding_ = false;
    }
    return *this;
}

namespace {

// A descriptor open for reading on path, or -1 (errno telling why); a
// directory is refused. Opened without blocking, so that a FIFO without a
// writer cannot hold the program; regular tells whether it is a plain file.
int OpenForReading(const std::string& path, bool& regular) {
    int fd;
    do {
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return -1;
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        const int error = errno;
        ::close(fd);
        errno = error;
        return -1;
    }
    if (S_ISDIR(st.st_mode)) {
        ::close(fd);
        // No file by that name: a directory is none.
        errno = EISDIR;
        return -1;
    }
    regular = S_ISREG(st.st_mode);
    return fd;
}

}  // namespace

bool File::OpenRead(const std::string& path) {
    bool regular = false;
    const int fd = OpenForReading(path, regular);
    if (fd < 0) return false;
    // Reads block as usual once the file is open; a plain file never blocks,
    // whatever the flag says.
    if (!regular) {
        int flags = ::fcntl(fd, F_GETFL);
        if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    }
    *this = File(fd, true);
    return true;
}

bool File::Create(const std::string& path) {
    int fd;
    do {
        fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return false;
    *this = File(fd, true);
    return true;
}

bool File::CreateNew(const std::string& path, unsigned mode) {
    int fd;
    do {
        fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC,
                    static_cast<mode_t>(mode));
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return false;
    // A new regular file never blocks; the flag only kept the open from it.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    *this = File(fd, true);
    return true;
}

bool File::OpenWrite(const std::string& path) {
    int fd;
    do {
        fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return false;
    *this = File(fd, true);
    return true;
}

bool File::SetMode(unsigned mode) {
    if (handle_ < 0) return true;
    return ::fchmod(static_cast<int>(handle_), static_cast<mode_t>(mode)) == 0;
}

File File::StandardOutput() {
    // PrepareStandardStreams has put /dev/null where descriptor 1 was closed;
    // without it, a closed descriptor still discards rather than fails.
    if (::fcntl(STDOUT_FILENO, F_GETFD) < 0 && errno == EBADF) return Discarding();
    return File(STDOUT_FILENO, false);
}

File File::Discarding() {
    File f;
    f.discarding_ = true;
    return f;
}

bool File::IsOpen() const { return handle_ >= 0 || discarding_; }

long File::Read(void* buffer, std::size_t size) {
    for (;;) {
        ssize_t n = ::read(static_cast<int>(handle_), buffer, size);
        if (n >= 0) return static_cast<long>(n);
        if (errno != EINTR) return -1;
    }
}

long File::ReadAt(void* buffer, std::size_t size, std::uint64_t position) {
    if (position > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max())) return 0;
    for (;;) {
        ssize_t n = ::pread(static_cast<int>(handle_), buffer, size, static_cast<off_t>(position));
        if (n >= 0) return static_cast<long>(n);
        if (errno == ESPIPE) return 0;
        if (errno != EINTR) return -1;
    }
}

bool File::WriteAll(const void* data, std::size_t size) {
    if (discarding_) return true;
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        ssize_t n = ::write(static_cast<int>(handle_), p, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) {
            errno = ENOSPC;
            return false;
        }
        p += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

bool File::WriteAllGathered(const Bytes* pieces, std::size_t count) {
    if (discarding_) return true;
    // At most this many pieces go into one call.
    constexpr std::size_t kMostPieces = 64;
    iovec vector[kMostPieces];
    std::size_t next = 0;      // the first piece not in vector yet
    std::size_t skipped = 0;   // of the first piece in vector, bytes written already
    while (next < count) {
        std::size_t n = 0;
        for (std::size_t i = next; i < count && n < kMostPieces; ++i) {
            const std::size_t skip = i == next ? skipped : 0;
            if (pieces[i].size == skip) continue;
            vector[n].iov_base = const_cast<char*>(static_cast<const char*>(pieces[i].data) + skip);
            vector[n].iov_len = pieces[i].size - skip;
            ++n;
        }
        if (n == 0) return true;
        ssize_t written = ::writev(static_cast<int>(handle_), vector, static_cast<int>(n));
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (written == 0) {
            errno = ENOSPC;
            return false;
        }
        // Past the pieces written whole; into the one written in part.
        std::size_t left = static_cast<std::size_t>(written);
        while (next < count && left >= pieces[next].size - skipped) {
            left -= pieces[next].size - skipped;
            skipped = 0;
            ++next;
        }
        skipped += left;
    }
    return true;
}

bool File::StartWriteBack(std::uint64_t start, std::uint64_t length) {
#if defined(__linux__)
    if (discarding_ || handle_ < 0 || length == 0) return true;
    if (::sync_file_range(static_cast<int>(handle_), static_cast<off_t>(start), static_cast<off_t>(length),
                          SYNC_FILE_RANGE_WRITE) == 0) {
        return true;
    }
    // A pipe, a terminal or a device has nothing to write back.
    return errno == ESPIPE || errno == EINVAL || errno == ENOSYS;
#else
    (void)start;
    (void)length;
    return true;
#endif
}

bool File::Sync() {
    if (discarding_) return true;
    if (::fsync(static_cast<int>(handle_)) == 0) return true;
    // Standard output on a pipe or terminal cannot be synced; that is no failure.
    return errno == EINVAL || errno == EROFS || errno == ENOTSUP;
}

bool File::Close() {
    discarding_ = false;
    if (handle_ < 0) return true;
    int fd = static_cast<int>(handle_);
    handle_ = -1;
    if (!owned_) return true;
    // After close() fails the descriptor is gone all the same; EINTR is no failure.
    return ::close(fd) == 0 || errno == EINTR;
}

bool CanOpenForReading(const std::string& path) {
    if (path.empty()) return false;
    bool regular = false;
    const int fd = OpenForReading(path, regular);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

Probe ProbeForReading(const std::string& path) {
    if (path.empty()) return Probe::Missing;
    bool regular = false;
    const int fd = OpenForReading(path, regular);
    if (fd >= 0) {
        ::close(fd);
        return Probe::Opens;
    }
    return LastFailureIsMissing() ? Probe::Missing : Probe::Fails;
}

bool AlreadyExists() { return errno == EEXIST; }

// A name too long for the system names no file either.
bool LastFailureIsMissing() {
    return errno == ENOENT || errno == ENOTDIR || errno == EISDIR || errno == ENAMETOOLONG;
}

Kind KindOf(const std::string& path) {
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0) return Kind::Missing;
    if (S_ISREG(st.st_mode)) return Kind::Regular;
    if (S_ISDIR(st.st_mode)) return Kind::Directory;
    if (S_ISLNK(st.st_mode)) return Kind::Link;
    return Kind::Other;
}

bool SizeOfFile(const std::string& path, std::uint64_t& size) {
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    size = static_cast<std::uint64_t>(st.st_size);
    return true;
}

bool LinkFile(const std::string& from, const std::string& to) {
    return ::link(from.c_str(), to.c_str()) == 0;
}

bool NoLinks() { return errno == EPERM || errno == ENOTSUP || errno == EOPNOTSUPP || errno == EMLINK; }

std::string UnpredictableTag() {
    unsigned char bytes[8] = {};
    std::size_t got = 0;
    while (got < sizeof bytes) {
        const ssize_t n = ::getrandom(bytes + got, sizeof bytes - got, 0);
        if (n > 0) {
            got += static_cast<std::size_t>(n);
        } else if (n < 0 && errno != EINTR) {
            break;
        }
    }
    if (got < sizeof bytes) {
        // No random source: the time and the process still differ from run
        // to run; the exclusive creation keeps a guessed name harmless.
        struct timespec t;
        ::clock_gettime(CLOCK_REALTIME, &t);
        std::uint64_t v = static_cast<std::uint64_t>(t.tv_nsec) ^ (static_cast<std::uint64_t>(t.tv_sec) << 30) ^
                          (static_cast<std::uint64_t>(::getpid()) << 48);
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

bool SyncDirectoryOf(const std::string& path) {
    std::string dir = DirectoryOfPath(path);
    if (dir.empty()) dir = ".";
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = ::fsync(fd) == 0 || errno == EINVAL || errno == EROFS || errno == ENOTSUP;
    const int error = errno;
    ::close(fd);
    errno = error;
    return ok;
}

std::string FollowLinks(const std::string& path) {
    std::string p = path;
    for (int hop = 0; hop < 40; ++hop) {
        struct stat st;
        if (::lstat(p.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return p;
        std::string link(4096, '\0');
        const ssize_t n = ::readlink(p.c_str(), &link[0], link.size());
        if (n <= 0 || static_cast<std::size_t>(n) >= link.size()) return p;
        link.resize(static_cast<std::size_t>(n));
        p = link[0] == '/' ? link : DirectoryOfPath(p) + link;
    }
    return p;
}

bool SameFile(const std::string& a, const std::string& b) {
    struct stat x;
    struct stat y;
    if (::stat(a.c_str(), &x) != 0 || ::stat(b.c_str(), &y) != 0) return false;
    return x.st_dev == y.st_dev && x.st_ino == y.st_ino;
}

void RemoveOrphanTemporaries(const std::string& target) {
    const std::string dir = DirectoryOfPath(target);
    const std::string name = target.substr(dir.size());
    DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
    if (d == nullptr) return;
    std::vector<std::string> orphans;
    while (struct dirent* entry = ::readdir(d)) {
        const std::string found(entry->d_name);
        // NAME.<16 hexadecimal digits>.tmp
        if (found.size() != name.size() + 21 || found.compare(0, name.size(), name) != 0 ||
            found[name.size()] != '.' || found.compare(found.size() - 4, 4, ".tmp") != 0) {
            continue;
        }
        const std::string tag = found.substr(name.size() + 1, 16);
        if (tag.find_first_not_of("0123456789abcdef") == std::string::npos) orphans.push_back(dir + found);
    }
    ::closedir(d);
    for (const std::string& orphan : orphans) {
        if (KindOf(orphan) == Kind::Regular) ::unlink(orphan.c_str());
    }
}

namespace {

// The signals that end a run like Ctrl-C: a request from outside to end.
constexpr int kEndSignals[] = {SIGINT, SIGTERM, SIGHUP};

// Keeps the handler from running while its names change (in this thread;
// the others do not take the signals, see InstallInterruptHandler).
class InterruptsHeld {
public:
    InterruptsHeld() {
        sigset_t set;
        sigemptyset(&set);
        for (int signal : kEndSignals) sigaddset(&set, signal);
        ::pthread_sigmask(SIG_BLOCK, &set, &saved_);
    }
    ~InterruptsHeld() { ::pthread_sigmask(SIG_SETMASK, &saved_, nullptr); }
    InterruptsHeld(const InterruptsHeld&) = delete;
    InterruptsHeld& operator=(const InterruptsHeld&) = delete;

private:
    sigset_t saved_;
};

}  // namespace

ReplacingFile::~ReplacingFile() { Abandon(); }

bool ReplacingFile::Begin(const std::string& target, bool followLinks) {
    Abandon();
    targetIsDirectory_ = false;
    direct_ = false;
    target_ = followLinks ? FollowLinks(target) : target;
    struct stat st;
    bool keepMode = false;
    mode_t mode = 0;
    if (::lstat(target_.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        // Not followed (or a loop of links): the name itself is replaced.
    } else if (::lstat(target_.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) {
            targetIsDirectory_ = true;
            errno = EISDIR;
            return false;
        }
        if (!S_ISREG(st.st_mode)) {
            // A device or a FIFO: written into, as a redirection would.
            direct_ = true;
            written_ = target_;
            return file_.OpenWrite(target_);
        }
        keepMode = true;
        mode = st.st_mode & 0777;
    } else if (errno != ENOENT) {
        return false;
    }
    for (int attempt = 0; attempt < 8; ++attempt) {
        written_ = target_ + "." + UnpredictableTag() + ".tmp";
        // Registered first: an interrupt between the two finds no file, or
        // removes it.
        cleanupSlot_ = AddInterruptCleanup(written_);
        if (file_.CreateNew(written_, 0666)) {
            pending_ = true;
            if (keepMode && !file_.SetMode(mode)) {
                const int error = errno;
                Abandon();
                errno = error;
                return false;
            }
            return true;
        }
        const int error = errno;
        RemoveInterruptCleanup(cleanupSlot_);
        cleanupSlot_ = -1;
        errno = error;
        if (error != EEXIST) return false;
    }
    return false;
}

bool ReplacingFile::Finish() {
    if (!file_.IsOpen()) return true;
    if (!file_.Sync()) return false;
    return file_.Close();
}

bool ReplacingFile::Rename() {
    if (direct_ || !pending_) return true;
    if (::rename(written_.c_str(), target_.c_str()) != 0) return false;
    pending_ = false;
    RemoveInterruptCleanup(cleanupSlot_);
    cleanupSlot_ = -1;
    return SyncDirectoryOf(target_);
}

void ReplacingFile::Abandon() {
    const int error = errno;
    { File closing = std::move(file_); }
    if (pending_) ::unlink(written_.c_str());
    pending_ = false;
    if (cleanupSlot_ >= 0) RemoveInterruptCleanup(cleanupSlot_);
    cleanupSlot_ = -1;
    errno = error;
}

FolderLock::~FolderLock() { Release(); }

bool FolderLock::Acquire(const std::string& path, int waitMs) {
    Release();
    timedOut_ = false;
    struct timespec start;
    ::clock_gettime(CLOCK_MONOTONIC, &start);
    for (;;) {
        // An interrupt waits until the lock file, if it is made ours here,
        // is among the names to remove.
        InterruptsHeld deferred;
        // Created here, or there already: a file made here is removed again
        // where the lock cannot be had.
        bool created = true;
        int fd = ::open(path.c_str(), O_RDONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
        if (fd < 0 && errno == EEXIST) {
            created = false;
            fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
            // Removed by the run that held it in between: made afresh.
            if (fd < 0 && errno == ENOENT) continue;
        }
        if (fd < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        const auto fail = [&](int error) {
            ::close(fd);
            if (created) ::unlink(path.c_str());
            errno = error;
            return false;
        };
        struct stat held;
        if (::fstat(fd, &held) != 0) return fail(errno);
        if (!S_ISREG(held.st_mode)) return fail(EACCES);  // a name of ours taken by something else
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            // The run that held it may have removed the file in between: the
            // lock counts only on the file that the name still names.
            struct stat named;
            if (::stat(path.c_str(), &named) != 0) {
                if (errno != ENOENT) return fail(errno);
            } else if (named.st_dev == held.st_dev && named.st_ino == held.st_ino) {
                handle_ = fd;
                path_ = path;
                cleanupSlot_ = AddInterruptCleanup(path);
                return true;
            }
            ::close(fd);
            continue;
        }
        const int error = errno;
        if (error != EWOULDBLOCK && error != EINTR) return fail(error);
        ::close(fd);
        struct timespec now;
        ::clock_gettime(CLOCK_MONOTONIC, &now);
        const long elapsed = (now.tv_sec - start.tv_sec) * 1000L + (now.tv_nsec - start.tv_nsec) / 1000000L;
        if (elapsed >= waitMs) {
            timedOut_ = true;
            errno = EWOULDBLOCK;
            return false;
        }
        Sleep(20);
    }
}

void FolderLock::Release() {
    if (handle_ < 0) return;
    // Removed while still locked: a run waiting on this file finds it gone
    // and opens the name afresh.
    ::unlink(path_.c_str());
    ::close(static_cast<int>(handle_));
    handle_ = -1;
    RemoveInterruptCleanup(cleanupSlot_);
    cleanupSlot_ = -1;
}

void Sleep(int ms) {
    struct timespec t;
    t.tv_sec = ms / 1000;
    t.tv_nsec = static_cast<long>(ms % 1000) * 1000000L;
    while (::nanosleep(&t, &t) != 0 && errno == EINTR) {
    }
}

bool RenameFile(const std::string& from, const std::string& to) {
    return ::rename(from.c_str(), to.c_str()) == 0;
}

bool ReplaceFile(const std::string& from, const std::string& to) {
    return ::rename(from.c_str(), to.c_str()) == 0;
}

bool RemoveFile(const std::string& path) { return ::unlink(path.c_str()) == 0; }

std::string ProgramPath(const char* argv0) {
    std::string path(4096, '\0');
    ssize_t n = ::readlink("/proc/self/exe", &path[0], path.size());
    if (n > 0 && static_cast<std::size_t>(n) < path.size()) {
        path.resize(static_cast<std::size_t>(n));
        return path;
    }
    return argv0 ? std::string(argv0) : std::string();
}

std::string DirectoryOfPath(const std::string& path) {
    std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return std::string();
    return path.substr(0, slash + 1);
}

bool HasDirectoryPart(const std::string& name) { return name.find('/') != std::string::npos; }

// Debian's librecad-data puts its line fonts here.
std::string SystemLineFontFolder() { return "/usr/share/librecad/fonts/"; }

std::string CurrentDirectory() {
    std::string path(4096, '\0');
    if (::getcwd(&path[0], path.size()) == nullptr) return std::string();
    path.resize(std::strlen(path.c_str()));
    return path;
}

bool LooksInInstalledFolders() { return true; }

std::string UserConfigurationHome() {
    const auto folder = [](const char* path) {
        std::string f(path);
        if (f.back() != '/') f += '/';
        return f;
    };
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config != nullptr && config[0] == '/') return folder(config);
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] == '/') return folder(home) + ".config/";
    return std::string();
}

bool ConvertsUtf8Configuration() { return false; }

std::string Utf8ToTextEncoding(const std::string& utf8) { return utf8; }

void WriteStandardError(const std::string& line) {
    // A hint comes before the report of a failure, whose errno it keeps.
    const int error = errno;
    struct KeepError {
        int error;
        ~KeepError() { errno = error; }
    } keep{error};
    const std::string text = line + "\n";
    const char* p = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        ssize_t n = ::write(STDERR_FILENO, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        p += n;
        left -= static_cast<std::size_t>(n);
    }
}

bool StandardErrorIsTerminal() { return ::isatty(STDERR_FILENO) == 1; }

void SetBinaryStandardInput() {}
void SetBinaryStandardOutput() {}

void PrepareStandardStreams() {
    for (int fd = 0; fd <= 2; ++fd) {
        if (::fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
        // The lowest free descriptor is this one.
        const int null = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
        if (null >= 0 && null != fd) {
            ::dup2(null, fd);
            ::close(null);
        }
    }
}

std::vector<std::string> CommandWords(int argc, char** argv) {
    std::vector<std::string> words;
    for (int i = 1; i < argc; ++i) {
        std::string word;
        for (const char* p = argv[i]; *p; ++p) {
            if (static_cast<unsigned char>(*p) <= 0x20) {
                if (!word.empty()) words.push_back(word);
                word.clear();
            } else {
                word += *p;
            }
        }
        if (!word.empty()) words.push_back(word);
    }
    return words;
}

std::string TextOfWord(const std::string& word) { return word; }

std::vector<std::string> Arguments(int argc, char** argv) {
    return argc > 1 ? std::vector<std::string>(argv + 1, argv + argc) : std::vector<std::string>();
}

bool LocaleIsUtf8() {
    const char* names[] = {"LC_ALL", "LC_CTYPE", "LANG"};
    for (const char* name : names) {
        const char* value = std::getenv(name);
        if (value == nullptr || *value == '\0') continue;
        std::string v(value);
        std::size_t dot = v.find('.');
        if (dot == std::string::npos) return false;
        std::string charset = v.substr(dot + 1, v.find('@', dot) - dot - 1);
        std::string lower;
        for (char c : charset) {
            if (c != '-') lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c + 0x20 : c);
        }
        return lower == "utf8";
    }
    return false;
}

namespace {

bool AsciiEqualIgnoringCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]);
        unsigned char y = static_cast<unsigned char>(b[i]);
        if (x >= 'a' && x <= 'z') x -= 0x20;
        if (y >= 'a' && y <= 'z') y -= 0x20;
        if (x != y) return false;
    }
    return true;
}


}  // namespace

namespace {

// The names in directory dir (prefix, "" for the current one) that spell
// part ignoring ASCII case: part itself first where it exists, then the
// others in byte order.
// A directory that cannot be read (other than by being missing) sets failed
// to its error: a failing device must not pass for a missing file.
std::vector<std::string> CaseVariants(const std::string& dir, const std::string& part, int& failed) {
    std::vector<std::string> names;
    DIR* d;
    do {
        d = ::opendir(dir.empty() ? "." : dir.c_str());
    } while (d == nullptr && errno == EINTR);
    if (d == nullptr) {
        if (!LastFailureIsMissing()) failed = errno;
        return names;
    }
    for (;;) {
        errno = 0;
        struct dirent* entry = ::readdir(d);
        if (entry == nullptr) {
            if (errno != 0) failed = errno;
            break;
        }
        std::string name(entry->d_name);
        if (name != part && AsciiEqualIgnoringCase(name, part)) names.push_back(name);
    }
    ::closedir(d);
    std::sort(names.begin(), names.end());
    struct stat st;
    if (::lstat((dir + part).c_str(), &st) == 0) {
        names.insert(names.begin(), part);
    } else if (!LastFailureIsMissing()) {
        failed = errno;
    }
    return names;
}

// Finds the rest of the path's components from found on; true with found
// completed and file open on it when a file that opens for reading is
// reached. failed keeps the error of a file found that would not open for
// another reason than being missing (no permission).
bool FindRest(const std::vector<std::string>& parts, std::size_t next, std::string& found, File& file,
              int& failed) {
    if (next == parts.size()) {
        if (file.OpenRead(found)) return true;
        if (!LastFailureIsMissing()) failed = errno;
        return false;
    }
    const std::string& part = parts[next];
    const std::string separator = next + 1 < parts.size() ? "/" : "";
    if (part.empty() || part == "." || part == "..") {
        found += part + separator;
        return FindRest(parts, next + 1, found, file, failed);
    }
    const std::size_t keep = found.size();
    for (const std::string& name : CaseVariants(found, part, failed)) {
        found += name + separator;
        if (FindRest(parts, next + 1, found, file, failed)) return true;
        found.resize(keep);
    }
    return false;
}

}  // namespace

bool OpenReadIgnoringCase(const std::string& path, File& file, std::string& found) {
    found = path;
    if (path.empty()) return false;
    File opened;
    if (opened.OpenRead(path)) {
        file = std::move(opened);
        return true;
    }
    // A file that is there and fails (too many open files) is no reason to
    // look for another.
    if (!LastFailureIsMissing()) return false;
    const int missing = errno;
    std::vector<std::string> parts;
    std::string name;
    std::size_t pos = 0;
    if (path[0] == '/') {
        name = "/";
        pos = 1;
    }
    for (;;) {
        std::size_t end = path.find('/', pos);
        if (end == std::string::npos) {
            parts.push_back(path.substr(pos));
            break;
        }
        parts.push_back(path.substr(pos, end - pos));
        pos = end + 1;
    }
    int failed = 0;
    if (!FindRest(parts, 0, name, opened, failed)) {
        errno = failed != 0 ? failed : missing;
        return false;
    }
    found = name;
    file = std::move(opened);
    return true;
}

std::string FindFileIgnoringCase(const std::string& path) {
    File file;
    std::string found;
    OpenReadIgnoringCase(path, file, found);
    return found;
}

namespace {

constexpr int kCleanupSlots = 4;
char gCleanupPath[kCleanupSlots][4096];
volatile sig_atomic_t gCleanupUsed[kCleanupSlots] = {};
char gMessagePath[4096];
char gMessageBytes[1024];
volatile sig_atomic_t gMessageSize = -1;  // -1: no message


extern "C" void OnInterrupt(int signal) {
    // The message first: the lock file is among the names, and a run waiting
    // for it must find the message whole.
    if (gMessageSize >= 0) {
        const int fd = ::open(gMessagePath, O_WRONLY | O_TRUNC | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0) {
            ssize_t unused = ::write(fd, gMessageBytes, static_cast<std::size_t>(gMessageSize));
            (void)unused;
            ::close(fd);
        }
    }
    for (int i = 0; i < kCleanupSlots; ++i) {
        if (gCleanupUsed[i]) ::unlink(gCleanupPath[i]);
    }
    if (signal == SIGINT) ::_exit(255);
    // The others end the program by their own default action, so that the
    // parent sees the signal.
    ::signal(signal, SIG_DFL);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, signal);
    ::pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
    ::raise(signal);
    ::_exit(128 + signal);
}

}  // namespace

void InstallInterruptHandler() {
    // A write beyond the file-size limit fails (EFBIG), and a write to a
    // pipe without reader fails (EPIPE): both end the run as a failed write.
    ::signal(SIGXFSZ, SIG_IGN);
    ::signal(SIGPIPE, SIG_IGN);
    struct sigaction sa;
    std::memset(&sa, 0, sizeof sa);
    sa.sa_handler = OnInterrupt;
    // One handler at a time: a second signal waits until the first has
    // removed the files.
    sigemptyset(&sa.sa_mask);
    for (int signal : kEndSignals) sigaddset(&sa.sa_mask, signal);
    for (int signal : kEndSignals) {
        struct sigaction old;
        // A signal that the starting program set to be ignored stays ignored
        // (nohup), as the shells do it.
        if (signal != SIGINT && ::sigaction(signal, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
        ::sigaction(signal, &sa, nullptr);
    }
}

int AddInterruptCleanup(const std::string& path) {
    if (path.empty() || path.size() >= sizeof gCleanupPath[0]) return -1;
    InterruptsHeld held;
    for (int i = 0; i < kCleanupSlots; ++i) {
        if (gCleanupUsed[i]) continue;
        std::memcpy(gCleanupPath[i], path.data(), path.size());
        gCleanupPath[i][path.size()] = '\0';
        gCleanupUsed[i] = 1;
        return i;
    }
    return -1;
}

void RemoveInterruptCleanup(int slot) {
    if (slot < 0 || slot >= kCleanupSlots) return;
    InterruptsHeld held;
    gCleanupUsed[slot] = 0;
}

unsigned UsableProcessors() {
#if defined(__linux__)
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) {
        return static_cast<unsigned>(CPU_COUNT(&set));
    }
#endif
    const long online = ::sysconf(_SC_NPROCESSORS_ONLN);
    return online > 0 ? static_cast<unsigned>(online) : 1u;
}

void StartThreadsWithoutInterrupts(const std::function<void()>& start) {
    InterruptsHeld held;
    start();
}

void SetInterruptMessage(const std::string& path, const std::string& bytes) {
    InterruptsHeld held;
    gMessageSize = -1;
    if (path.empty() || path.size() >= sizeof gMessagePath || bytes.size() > sizeof gMessageBytes) return;
    std::memcpy(gMessagePath, path.data(), path.size());
    gMessagePath[path.size()] = '\0';
    std::memcpy(gMessageBytes, bytes.data(), bytes.size());
    gMessageSize = static_cast<sig_atomic_t>(bytes.size());
}

}  // namespace platform
