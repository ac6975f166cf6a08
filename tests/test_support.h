// Helpers for tests: temporary directories, files, and running the built
// programs as a user would.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace testing_support {

// Whether the tests run under AddressSanitizer, which needs descriptors and
// memory of its own and slows system calls down.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kSanitized = true;
#else
inline constexpr bool kSanitized = false;
#endif
#else
inline constexpr bool kSanitized = false;
#endif

// A fresh temporary directory, removed with everything in it at the end.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

void WriteFile(const std::string& path, const std::string& bytes);
std::string ReadFile(const std::string& path);
bool PathExists(const std::string& path);
// The names in a directory, sorted, without "." and "..".
std::vector<std::string> ListDir(const std::string& path);
// Copies a file, keeping its permission bits.
void CopyFile(const std::string& from, const std::string& to);

struct RunResult {
    int status = -1;     // exit status, or 128 + signal number
    std::string output;  // standard output
    std::string errors;  // standard error, with RunOptions::captureStderr
    // The program's peak resident size in KiB (ru_maxrss). It counts from
    // the size of the test process at the fork: meaningful only where the
    // test holds no large data while the program runs.
    long peakRssKb = 0;
    bool timedOut = false;  // killed after RunOptions::timeoutMs
    // With RunOptions::signalAtSystemCall: the system-call stops seen
    // (entries and exits), and whether the signal was sent.
    int systemCallStops = 0;
    bool signalSent = false;
};

// The status of a run with RunOptions::unprivileged that could not drop its
// privileges.
constexpr int kCannotDropPrivileges = 125;

struct RunOptions {
    std::string cwd;                 // empty: the current directory
    std::vector<std::string> env;    // NAME=VALUE, added to a minimal environment
    std::string stdoutPath;          // empty: captured into RunResult::output
    bool captureStderr = false;      // standard error into RunResult::errors
    bool closeStdout = false;        // start the program with descriptor 1 closed
    int interruptAfterMs = -1;       // send interruptSignal after that many milliseconds
    int interruptSignal = 2;         // the signal of interruptAfterMs and interruptWhen (SIGINT)
    // Send interruptSignal as soon as this returns true, asked every 10 milliseconds
    // while the program runs (and once 60 seconds have passed in any case).
    std::function<bool()> interruptWhen;
    // Where >= 0: the largest file size the program may write (RLIMIT_FSIZE),
    // with SIGXFSZ at its default action, as a shell leaves it: a write
    // beyond it fails (EFBIG) only where the program ignores the signal.
    long long fileSizeLimit = -1;
    // Where >= 0: the most descriptors the program may have open
    // (RLIMIT_NOFILE), the three standard ones among them.
    int openFileLimit = -1;
    // Where >= 0: the most processes and threads the program's user may
    // have (RLIMIT_NPROC), set after unprivileged has taken effect, so that
    // the program itself starts but a thread it starts beyond the limit
    // does not. It binds only a user without privileges: as root, set
    // unprivileged as well.
    int processLimit = -1;
    // When the tests run as root: run the program as the user and group 65534
    // without supplementary groups, so that file permissions bind. Status
    // kCannotDropPrivileges where the system refuses.
    bool unprivileged = false;
    // Where > 0: kill the program (SIGKILL) after that many milliseconds.
    int timeoutMs = -1;
    // Where >= 0: the program runs traced, stopping at every entry to and
    // exit from a system call; at stop number n (from 0) it is sent
    // interruptSignal and let go. A number beyond the run's stops runs it
    // to its end, counting them. Leak checking is off in such runs (the
    // sanitizer's leak check cannot trace a traced program).
    int signalAtSystemCall = -1;
};

// True where this system lets a test trace its child (RunOptions::signalAtSystemCall).
bool CanTraceChildren();

// Runs program with args (argv[0] is program itself) and waits for it.
RunResult Run(const std::string& program, const std::vector<std::string>& args,
              const RunOptions& options = RunOptions());

// Wine, for running the Windows build: the "wine" found on PATH, empty when
// it is not installed.
std::string WineProgram();

// The Wine prefix (Wine's Windows installation) that the tests use:
// WINEPREFIX where it is set, otherwise the one that scripts/test-windows.sh
// sets up, ${XDG_CACHE_HOME:-$HOME/.cache}/moji/wine.
std::string WinePrefix();

// Runs a Windows program under Wine ("wine program args") as Run does. The
// environment gets WINEPREFIX=WinePrefix() and WINEDEBUG=-all, which keeps
// Wine's own messages off; options.env comes on top (the locale, say).
RunResult RunUnderWine(const std::string& program, const std::vector<std::string>& args,
                       const RunOptions& options = RunOptions());

// Joins lines with CR LF after each.
std::string CrLf(const std::vector<std::string>& lines);

}  // namespace testing_support
