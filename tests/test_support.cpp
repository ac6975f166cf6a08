/*
 * Gives tests scratch directories and whole-file reading and writing, and starts programs in a
 * forked child under controlled conditions. Run does the central work: it prepares arguments,
 * environment and capture files before the fork, lets the child set up descriptors, limits and
 * privileges before execve, and has the parent trace, signal, time and reap it. RunUnderWine puts
 * wine in front of the command and hands over to Run, and CanTraceChildren probes tracing with a
 * trial Run. Failed setup in the test process throws std::runtime_error, while failed setup in the
 * child shows only as an exit status.
 */
#include "tests/test_support.h"

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <pwd.h>
#include <signal.h>
#include <sys/ptrace.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace testing_support {

TempDir::TempDir() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/moji-test-XXXXXX";
    // mkdtemp replaces the X's in place, so it needs a writable, NUL-terminated buffer.
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    if (::mkdtemp(buf.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = buf.data();
}

TempDir::~TempDir() {
    // Permissions come back first, since rm cannot empty a directory that a test has made
    // unreadable or unwritable.
    std::string command = "chmod -R u+rwx '" + path_ + "' 2>/dev/null; rm -rf '" + path_ + "'";
    if (std::system(command.c_str()) != 0) {
        // Leftovers in /tmp are no reason to fail a test.
    }
}

void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    if (!f) throw std::runtime_error("cannot write " + path);
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!f) throw std::runtime_error("cannot write " + path);
}

std::string ReadFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    if (!f) throw std::runtime_error("cannot read " + path);
    std::ostringstream s;
    // For an empty file this sets the failure bit of s, but str() still returns an empty string,
    // so the stream is not checked.
    s << f.rdbuf();
    return s.str();
}

bool PathExists(const std::string& path) {
    struct stat st;
    // lstat does not follow links, so a symbolic link whose target is gone still counts as
    // existing.
    return ::lstat(path.c_str(), &st) == 0;
}

std::vector<std::string> ListDir(const std::string& path) {
    std::vector<std::string> names;
    DIR* dir = ::opendir(path.c_str());
    if (dir == nullptr) throw std::runtime_error("cannot list " + path);
    while (const dirent* entry = ::readdir(dir)) {
        std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    ::closedir(dir);
    // readdir promises no order; sorting lets tests compare whole lists.
    std::sort(names.begin(), names.end());
    return names;
}

void CopyFile(const std::string& from, const std::string& to) {
    WriteFile(to, ReadFile(from));
    struct stat st;
    // A newly created file gets its mode from the umask, hence the explicit chmod. The mask drops
    // the file type: 0100755 becomes 0755.
    if (::stat(from.c_str(), &st) == 0) ::chmod(to.c_str(), st.st_mode & 07777);
}

RunResult Run(const std::string& program, const std::vector<std::string>& args,
              const RunOptions& options) {
    std::string outPath = options.stdoutPath;
    std::string capture;
    // capture stays empty when the caller names a file. At the end it decides whether the output
    // is read back and the file deleted.
    if (outPath.empty()) {
        char name[] = "/tmp/moji-out-XXXXXX";
        // mkstemp creates the file and so reserves the name; the child opens it again by that
        // name.
        int fd = ::mkstemp(name);
        if (fd < 0) throw std::runtime_error("mkstemp failed");
        ::close(fd);
        capture = name;
        outPath = capture;
    }
    std::string errPath;
    if (options.captureStderr) {
        char name[] = "/tmp/moji-err-XXXXXX";
        int fd = ::mkstemp(name);
        if (fd < 0) throw std::runtime_error("mkstemp failed");
        ::close(fd);
        errPath = name;
    }
    std::vector<std::string> argStrings;
    argStrings.push_back(program);
    argStrings.insert(argStrings.end(), args.begin(), args.end());
    std::vector<std::string> envStrings = {"PATH=/usr/bin:/bin"};
    const bool traced = options.signalAtSystemCall >= 0;
    // Keep the sanitizers' settings of the test run for the programs.
    for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"}) {
        const char* v = std::getenv(name);
        std::string value = v ? v : "";
        // The option joins existing ones with a colon: "a=1" becomes "a=1:detect_leaks=0", and an
        // empty value becomes "detect_leaks=0" alone.
        if (traced && std::string(name) == "ASAN_OPTIONS") value += (value.empty() ? "" : ":") + std::string("detect_leaks=0");
        if (!value.empty()) envStrings.push_back(std::string(name) + "=" + value);
    }
    envStrings.insert(envStrings.end(), options.env.begin(), options.env.end());

#if defined(__GLIBC__)
    // The child's peak resident size starts from this process's size at the
    // fork: give back what the tests have freed.
    ::malloc_trim(0);
#endif
    pid_t pid = ::fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        std::vector<char*> argv;
        // The pointers refer into argStrings, which must stay unchanged until execve.
        for (std::string& s : argStrings) argv.push_back(&s[0]);
        argv.push_back(nullptr);
        std::vector<char*> envp;
        for (std::string& s : envStrings) envp.push_back(&s[0]);
        envp.push_back(nullptr);
        // Setup failures in the child end with 126 and a failed execve with 127. _exit runs no
        // destructors and flushes no inherited stdio buffers, which belong to the test process.
        if (!options.cwd.empty() && ::chdir(options.cwd.c_str()) != 0) ::_exit(126);
        int out = ::open(outPath.c_str(), O_WRONLY | O_TRUNC | O_CREAT, 0644);
        // Second try for an existing target that refuses to be created or truncated.
        if (out < 0) out = ::open(outPath.c_str(), O_WRONLY);
        if (out < 0) ::_exit(126);
        ::dup2(out, STDOUT_FILENO);
        if (!errPath.empty()) {
            int err = ::open(errPath.c_str(), O_WRONLY | O_TRUNC);
            if (err < 0) ::_exit(126);
            ::dup2(err, STDERR_FILENO);
        }
        int in = ::open("/dev/null", O_RDONLY);
        ::dup2(in, STDIN_FILENO);
        // Last, so that no descriptor opened here takes its place.
        if (options.closeStdout) ::close(STDOUT_FILENO);
        // An ignored signal stays ignored across execve, so a test run started with SIGINT ignored
        // would otherwise pass that on to the program.
        for (int signal : {SIGINT, SIGTERM, SIGHUP}) ::signal(signal, SIG_DFL);
        if (options.fileSizeLimit >= 0) {
            struct rlimit limit;
            // The hard limit is lowered too, so an unprivileged program cannot raise the soft one
            // again.
            limit.rlim_cur = limit.rlim_max = static_cast<rlim_t>(options.fileSizeLimit);
            if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(126);
            // As a shell leaves it: the program itself must keep the signal
            // from killing it.
            ::signal(SIGXFSZ, SIG_DFL);
        }
        if (options.openFileLimit >= 0) {
            struct rlimit limit;
            limit.rlim_cur = limit.rlim_max = static_cast<rlim_t>(options.openFileLimit);
            if (::setrlimit(RLIMIT_NOFILE, &limit) != 0) ::_exit(126);
        }
        if (options.unprivileged && ::geteuid() == 0) {
            // Groups go first and the user last: after setuid the process no longer has the right
            // to change its groups.
            if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0) {
                ::_exit(kCannotDropPrivileges);
            }
        }
        if (options.processLimit >= 0) {
            struct rlimit limit;
            limit.rlim_cur = limit.rlim_max = static_cast<rlim_t>(options.processLimit);
            if (::setrlimit(RLIMIT_NPROC, &limit) != 0) ::_exit(126);
        }
        // From here on the parent is the tracer, and a successful execve stops the child with
        // SIGTRAP, which the parent waits for first.
        if (traced && ::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) ::_exit(126);
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    int wstatus = 0;
    bool ended = false;
    int systemCallStops = 0;
    bool signalSent = false;
    if (traced) {
        // The first stop is the exec's.
        if (::waitpid(pid, &wstatus, 0) != pid || !WIFSTOPPED(wstatus)) {
            // The child left before its exec, with 126 for example. This wait has already reaped
            // it, so no later one may run.
            ended = true;
        } else {
            ::ptrace(PTRACE_SETOPTIONS, pid, nullptr,
                     reinterpret_cast<void*>(static_cast<long>(PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL)));
            int forward = 0;
            for (;;) {
                ::ptrace(PTRACE_SYSCALL, pid, nullptr, reinterpret_cast<void*>(static_cast<long>(forward)));
                forward = 0;
                if (::waitpid(pid, &wstatus, 0) != pid) break;
                if (WIFEXITED(wstatus) || WIFSIGNALED(wstatus)) {
                    ended = true;
                    break;
                }
                // PTRACE_O_TRACESYSGOOD sets bit 0x80 in system-call stops, which tells them from
                // a real SIGTRAP. Any other signal is held in forward and delivered by the next
                // PTRACE_SYSCALL.
                if (WSTOPSIG(wstatus) != (SIGTRAP | 0x80)) {
                    forward = WSTOPSIG(wstatus);  // a signal of the program's own
                    continue;
                }
                // Compares before counting: with signalAtSystemCall 0 the first stop matches and
                // systemCallStops ends at 1. After the detach, ended is still false, so the
                // program is reaped further down.
                if (systemCallStops++ == options.signalAtSystemCall) {
                    ::kill(pid, options.interruptSignal);
                    signalSent = true;
                    ::ptrace(PTRACE_DETACH, pid, nullptr, nullptr);
                    break;
                }
            }
        }
    }
    // The watchdog of options.timeoutMs.
    std::mutex watchMutex;
    std::condition_variable watchWake;
    bool reaped = false;
    bool killed = false;
    std::thread watchdog;
    if (options.timeoutMs > 0) {
        watchdog = std::thread([&] {
            std::unique_lock<std::mutex> lock(watchMutex);
            // Returns false only if the time has passed and reaped is still unset; a normal end
            // wakes the thread early.
            if (!watchWake.wait_for(lock, std::chrono::milliseconds(options.timeoutMs), [&] { return reaped; })) {
                ::kill(pid, SIGKILL);
                killed = true;
            }
        });
    }
    if (options.interruptAfterMs >= 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(options.interruptAfterMs));
        ::kill(pid, options.interruptSignal);
    }
    struct rusage usage;
    // Stays zero when waitpid in the tracing loop reaped the program, so peakRssKb is then 0.
    std::memset(&usage, 0, sizeof usage);
    if (options.interruptWhen) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        for (;;) {
            // Polling comes before the signal, so a program that has already ended is reaped here
            // and its pid is not signalled.
            pid_t done = ::wait4(pid, &wstatus, WNOHANG, &usage);
            if (done == pid) {
                ended = true;
                break;
            }
            if (options.interruptWhen() || std::chrono::steady_clock::now() > deadline) {
                ::kill(pid, options.interruptSignal);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    while (!ended && ::wait4(pid, &wstatus, 0, &usage) < 0 && errno == EINTR) {
    }
    RunResult result;
    if (watchdog.joinable()) {
        {
            std::lock_guard<std::mutex> lock(watchMutex);
            // Set under the mutex, so the change cannot fall between the watchdog's check and its
            // sleep and lose the wake-up.
            reaped = true;
        }
        watchWake.notify_all();
        watchdog.join();
        // The join has ended the only writer of killed, so no lock is needed.
        result.timedOut = killed;
    }
    result.peakRssKb = usage.ru_maxrss;
    result.systemCallStops = systemCallStops;
    result.signalSent = signalSent;
    if (WIFEXITED(wstatus)) {
        result.status = WEXITSTATUS(wstatus);
    } else if (WIFSIGNALED(wstatus)) {
        // As shells report it: SIGKILL, number 9, gives 137.
        result.status = 128 + WTERMSIG(wstatus);
    }
    if (!capture.empty()) {
        result.output = ReadFile(capture);
        ::unlink(capture.c_str());
    }
    if (!errPath.empty()) {
        result.errors = ReadFile(errPath);
        ::unlink(errPath.c_str());
    }
    return result;
}

bool CanTraceChildren() {
    RunOptions options;
    // Far more stops than /bin/true makes, so it runs to its end untouched. Where PTRACE_TRACEME
    // is refused, the child exits with 126 and the result is false.
    options.signalAtSystemCall = 1 << 30;
    const RunResult r = Run("/bin/true", {}, options);
    return r.status == 0 && r.systemCallStops > 0;
}

std::string WineProgram() {
    const char* path = std::getenv("PATH");
    std::string dirs = path && *path ? path : "/usr/bin:/bin";
    std::size_t pos = 0;
    // For "/a:/b" pos goes 0, 3, 6 and the loop ends, as 6 exceeds the length 5. Empty entries are
    // skipped by end > pos.
    while (pos <= dirs.size()) {
        std::size_t end = dirs.find(':', pos);
        if (end == std::string::npos) end = dirs.size();
        std::string candidate = dirs.substr(pos, end - pos) + "/wine";
        if (end > pos && ::access(candidate.c_str(), X_OK) == 0) return candidate;
        pos = end + 1;
    }
    return std::string();
}

std::string WinePrefix() {
    if (const char* prefix = std::getenv("WINEPREFIX")) {
        if (*prefix) return prefix;
    }
    const char* cache = std::getenv("XDG_CACHE_HOME");
    if (cache && *cache) return std::string(cache) + "/moji/wine";
    const char* home = std::getenv("HOME");
    if (home == nullptr || *home == '\0') {
        // Without HOME, the user database supplies the home directory.
        const passwd* user = ::getpwuid(::getuid());
        home = user ? user->pw_dir : "";
    }
    return std::string(home) + "/.cache/moji/wine";
}

RunResult RunUnderWine(const std::string& program, const std::vector<std::string>& args,
                       const RunOptions& options) {
    std::vector<std::string> wineArgs;
    wineArgs.push_back(program);
    wineArgs.insert(wineArgs.end(), args.begin(), args.end());
    RunOptions wineOptions = options;
    wineOptions.env = {"WINEDEBUG=-all", "WINEPREFIX=" + WinePrefix()};
    // Run passes on no HOME of its own, so it is added here.
    if (const char* home = std::getenv("HOME")) wineOptions.env.push_back(std::string("HOME=") + home);
    wineOptions.env.insert(wineOptions.env.end(), options.env.begin(), options.env.end());
    // Without Wine the program name is empty, execve fails and the status is 127.
    return Run(WineProgram(), wineArgs, wineOptions);
}

std::string CrLf(const std::vector<std::string>& lines) {
    std::string s;
    for (const std::string& line : lines) s += line + "\r\n";
    return s;
}

}  // namespace testing_support
