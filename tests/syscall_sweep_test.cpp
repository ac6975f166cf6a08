// Faults injected by strace at the programs' file and descriptor system
// calls, one call at a time: each call name seen in a traced run without
// faults, at each of its invocation numbers, fails with EIO; the calls that
// write or create with ENOSPC, the calls that name a file with EACCES, the
// calls that a signal can interrupt with EINTR. After every run the files
// must be as the run may leave them: the host's lines converted, or kept
// in "jwc_temp.$$$" beside a placeholder, or untouched, and a later run
// converts them; a tool's output file whole or the old one as it was; no
// temporary file; and a status that is not 0 where the result is not
// whole. Last, mojicad killed (SIGKILL) at each call, then run again: the
// host's lines must come out converted every time.
//
// strace counts the invocations of each call per thread: "when=K" fails
// the K-th call of that name in every thread that makes one, so that a run
// with workers may fail in several threads at once. The invocation numbers
// swept run to the most that any one thread made. Each run's log tells
// whether the fault was injected at all; a run it never reached is judged
// as a run without faults.
//
// By default the calls made most often in the larger runs (copy mode,
// mojifont) are swept at a fixed subset of their invocation numbers;
// MOJI_FULL_SWEEP=1 sweeps all of them.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "mojicad/copy_mode.h"
#include "tests/fixtures.h"
#include "tests/test_support.h"
#include "util/text_file.h"

using namespace fixtures;
using testing_support::ListDir;

namespace {

bool InCi() {
    const char* ci = std::getenv("CI");
    return ci != nullptr && std::string(ci) == "true";
}

bool FullSweep() {
    const char* full = std::getenv("MOJI_FULL_SWEEP");
    return full != nullptr && std::string(full) == "1";
}

// Built with AddressSanitizer: its run-time makes system calls of its own
// (its memory maps, a probe write into a pipe, a symbolizer for reports),
// which the faults then hit instead of the program's, and which end the run
// by the sanitizer's check rather than the program's handling. The sweeps
// are made in the plain build.
// strace on the test's PATH (or in /usr/bin), empty when there is none.
std::string StraceProgram() {
    const char* path = std::getenv("PATH");
    std::string dirs = std::string(path && *path ? path : "") + ":/usr/bin:/bin";
    std::size_t pos = 0;
    while (pos <= dirs.size()) {
        std::size_t end = dirs.find(':', pos);
        if (end == std::string::npos) end = dirs.size();
        const std::string candidate = dirs.substr(pos, end - pos) + "/strace";
        if (end > pos && ::access(candidate.c_str(), X_OK) == 0) return candidate;
        pos = end + 1;
    }
    return std::string();
}

// The placeholder's one line starts with "he" and 変換が終わっていません
// (Shift-JIS) and ends with the only CR LF.
const std::string kPlaceholderStart =
    "he\x95\xCF\x8A\xB7\x82\xAA\x8FI\x82\xED\x82\xC1\x82\xC4\x82\xA2\x82\xDC\x82\xB9\x82\xF1";

bool IsPlaceholder(const std::string& bytes) {
    return bytes.compare(0, kPlaceholderStart.size(), kPlaceholderStart) == 0 &&
           bytes.find("\r\n") == bytes.size() - 2;
}

// A traced run's calls by name: the most invocations of that name that any
// one thread made.
using CallCounts = std::map<std::string, int>;

CallCounts CountCalls(const std::string& log) {
    std::map<std::string, CallCounts> perThread;
    std::istringstream lines(log);
    std::string line;
    while (std::getline(lines, line)) {
        std::size_t start = 0;
        while (start < line.size() && (std::isdigit(static_cast<unsigned char>(line[start])) != 0)) ++start;
        const std::string thread = line.substr(0, start);
        while (start < line.size() && line[start] == ' ') ++start;
        // Continued calls ("<... read resumed>"), signals, exits.
        if (line.compare(start, 1, "<") == 0 || line.compare(start, 3, "---") == 0 ||
            line.compare(start, 3, "+++") == 0) {
            continue;
        }
        const std::size_t paren = line.find('(', start);
        if (paren == std::string::npos || paren == start) continue;
        ++perThread[thread][line.substr(start, paren - start)];
    }
    CallCounts most;
    for (const auto& thread : perThread) {
        for (const auto& call : thread.second) most[call.first] = std::max(most[call.first], call.second);
    }
    return most;
}

int CountOf(const std::string& text, const std::string& piece) {
    int n = 0;
    for (std::size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + piece.size())) ++n;
    return n;
}

int TotalCalls(const CallCounts& calls) {
    int total = 0;
    for (const auto& call : calls) total += call.second;
    return total;
}

// One fault: the nth call of a name (per thread) fails with an error, or
// the program is killed as it makes it.
struct Fault {
    std::string error;  // "EIO", "ENOSPC", ... or "SIGKILL"
    std::string call;
    int nth = 0;

    bool Kill() const { return error == "SIGKILL"; }
    std::string Inject() const {
        return "inject=" + call + (Kill() ? ":signal=SIGKILL" : ":error=" + error) + ":when=" + std::to_string(nth);
    }
    std::string Name() const { return error + " at " + call + " #" + std::to_string(nth); }
    // A file left because its own removal was what failed.
    bool RemovalFailed() const { return call == "unlink" || call == "unlinkat"; }
};

// The errors swept, and the calls each is swept at (empty: every call).
struct ErrorSweep {
    const char* error;
    std::set<std::string> calls;
};

const ErrorSweep kErrorSweeps[] = {
    {"EIO", {}},
    // A full disk: where data are written or names and blocks are taken.
    {"ENOSPC",
     {"write", "writev", "pwrite64", "fsync", "fdatasync", "sync_file_range", "close", "openat", "open", "creat",
      "link", "linkat", "rename", "renameat", "renameat2", "fchmod", "ftruncate", "mkdir", "mkdirat"}},
    // No permission: where a name is looked up or changed.
    {"EACCES",
     {"openat", "open", "creat", "newfstatat", "stat", "lstat", "statx", "access", "faccessat", "faccessat2",
      "readlink", "readlinkat", "link", "linkat", "rename", "renameat", "renameat2", "unlink", "unlinkat",
      "fchmod", "chmod", "mkdir", "mkdirat", "getdents64"}},
    // A signal in the middle of a call that can wait.
    {"EINTR",
     {"read", "readv", "pread64", "write", "writev", "pwrite64", "openat", "open", "flock", "fcntl", "fsync",
      "fdatasync", "close", "sync_file_range"}},
};

// The invocation numbers swept of a call made n times: all of them, or the
// first four, the last four and eight spread evenly between.
std::vector<int> Invocations(int n, bool strided) {
    std::set<int> chosen;
    if (!strided || n <= 16) {
        for (int k = 1; k <= n; ++k) chosen.insert(k);
    } else {
        for (int k = 1; k <= 4; ++k) chosen.insert({k, n + 1 - k});
        for (int i = 1; i <= 8; ++i) chosen.insert(1 + i * (n - 1) / 9);
    }
    return std::vector<int>(chosen.begin(), chosen.end());
}

// What a run left, as the summary counts it, and what was wrong with it
// (empty: nothing).
struct Verdict {
    std::string state;
    std::string fault;
};

void AddProblem(std::string& problems, const std::string& problem) {
    if (!problems.empty()) problems += "; ";
    problems += problem;
}

std::string Sizes(const std::string& bytes) { return std::to_string(bytes.size()) + " bytes"; }

std::string Joined(const std::vector<std::string>& names) {
    std::string s;
    for (const std::string& name : names) s += (s.empty() ? "" : ", ") + name;
    return s;
}

// The outcomes of a sweep per error, and its faults.
class Tally {
public:
    void Add(const Fault& fault, const Verdict& verdict) {
        ++counts_[fault.error][verdict.state];
        ++runs_;
        if (!verdict.fault.empty()) faults_[fault.call].push_back(fault.Name() + ": " + verdict.fault);
    }
    std::string Summary() const {
        std::string s;
        for (const ErrorSweep& sweep : kErrorSweeps) s += Part(sweep.error);
        s += Part("SIGKILL");
        return s;
    }
    int runs() const { return runs_; }
    int faults() const {
        int n = 0;
        for (const auto& call : faults_) n += static_cast<int>(call.second.size());
        return n;
    }
    // By call, the first few of each: one call that fails often hides
    // none of the others.
    std::string Faults() const {
        std::string s;
        for (const auto& call : faults_) {
            const std::size_t shown = std::min<std::size_t>(call.second.size(), 6);
            for (std::size_t i = 0; i < shown; ++i) s += "\n  " + call.second[i];
            if (shown < call.second.size()) {
                s += "\n  (and " + std::to_string(call.second.size() - shown) + " more at " + call.first + ")";
            }
        }
        return s;
    }

private:
    std::string Part(const std::string& error) const {
        const auto found = counts_.find(error);
        if (found == counts_.end()) return std::string();
        std::string s = " " + error + ":";
        for (const auto& state : found->second) s += " " + state.first + " " + std::to_string(state.second) + ",";
        s.back() = ';';
        return s;
    }

    std::map<std::string, std::map<std::string, int>> counts_;
    std::map<std::string, std::vector<std::string>> faults_;  // by call
    int runs_ = 0;
};

// One program's sweep: how it is run, what is put in place before each run,
// and how a run's end is judged (fault null: a run without one).
struct Subject {
    std::string label;
    std::string program;
    std::vector<std::string> args;
    RunOptions options;
    bool strided = false;  // a subset of the invocations of calls made often (not with MOJI_FULL_SWEEP)
    std::set<std::string> only;  // the calls swept; empty: all
    std::function<void()> prepare;
    std::function<Verdict(const RunResult&, const Fault*)> judge;
};

// The host's selection for copy mode: size records, then blocks of records
// to echo and two texts to draw each.
std::string Selection(int blocks) {
    std::string s = CrLf({"hs 100 100 100 100 100 100 100 100 100 100 100 100 100 100 100 100",
                          "hcw 1 3 6 1 1 1 1 1 1 1", "hch 1 4 3 1 1 1 1 1 1 1", "hcd 1 1 0 1 1 1 1 1 1 1"});
    for (int i = 0; i < blocks; ++i) {
        s += CrLf({"lg1", "cn" + std::to_string(1 + i % 3), "ch " + std::to_string(i) + " 2000 1 0 \"" + kA + kB,
                   "1 2 3 " + std::to_string(i), "pt 1 2",
                   "cv 1000 " + std::to_string(i) + " 0 1 \"" + kA + "B" + kSecondFile});
    }
    return s;
}

constexpr int kSelectionBlocks = 20;
// Enough for a result of more than three output blocks.
constexpr int kSeveralBlocksOfTexts = 900;

class SyscallSweep : public InstalledPrograms {
protected:
    void SetUp() override {
        if (testing_support::kSanitized) GTEST_SKIP() << "the sweeps run in the build without the sanitizers";
        strace_ = StraceProgram();
        if (strace_.empty()) {
            if (InCi()) FAIL() << "strace is not installed; with CI=true the system-call sweeps must run";
            GTEST_SKIP() << "strace is not installed (Debian: strace); the sweeps need its fault injection";
        }
        if (!testing_support::CanTraceChildren()) GTEST_SKIP() << "this system lets no test trace its child";
        Install(ConverterFont());
    }

    RunOptions Options() const {
        RunOptions options;
        options.cwd = Work("");
        options.env = {"LC_ALL=C"};
        options.captureStderr = true;
        options.timeoutMs = 60000;
        return options;
    }

    // The names in the host's directory beyond the ones given.
    std::vector<std::string> Others(const std::set<std::string>& expected) const {
        std::vector<std::string> others;
        for (const std::string& name : ListDir(Work(""))) {
            if (expected.count(name) == 0) others.push_back(name);
        }
        return others;
    }

    // Empties the host's directory but for the font.
    void Clear() const {
        for (const std::string& name : Others({"fix.qs1", "fix.qs2"})) ::unlink(Work(name).c_str());
    }

    // program under strace; fault null: none injected. The log tells how
    // often the fault was injected.
    struct Traced {
        RunResult result;
        std::string log;
        int injected = 0;
    };
    Traced RunTraced(const Subject& s, const Fault* fault) {
        const std::string log = dir_ / "trace.log";
        std::vector<std::string> args = {"-f", "-o", log, "-e", "trace=%file,%desc"};
        if (fault != nullptr) args.insert(args.end(), {"-e", fault->Inject()});
        args.push_back("--");
        args.push_back(s.program);
        args.insert(args.end(), s.args.begin(), s.args.end());
        Traced t;
        t.result = testing_support::Run(strace_, args, s.options);
        t.log = PathExists(log) ? ReadFile(log) : std::string();
        ::unlink(log.c_str());
        if (fault != nullptr) {
            t.injected = fault->Kill() ? CountOf(t.log, "+++ killed by SIGKILL +++")
                                       : CountOf(t.log, "(INJECTED)");
        }
        return t;
    }

    // Sweeps the errors (or SIGKILL alone) over the calls of s's run.
    void Sweep(const Subject& s, bool kill) {
        const auto start = std::chrono::steady_clock::now();
        s.prepare();
        const Traced plain = RunTraced(s, nullptr);
        ASSERT_FALSE(plain.result.timedOut);
        const Verdict whole = s.judge(plain.result, nullptr);
        ASSERT_EQ(whole.fault, "") << "the traced run without a fault (status " << plain.result.status << ")\n"
                                   << plain.result.errors;
        const CallCounts calls = CountCalls(plain.log);
        ASSERT_GT(TotalCalls(calls), 10) << plain.log;
        const bool strided = s.strided && !FullSweep();

        std::vector<Fault> faults;
        int swept = 0;
        for (const auto& call : calls) {
            if (!s.only.empty() && s.only.count(call.first) == 0) continue;
            const std::vector<int> invocations = Invocations(call.second, strided);
            swept += static_cast<int>(invocations.size());
            for (int nth : invocations) {
                if (kill) {
                    faults.push_back({"SIGKILL", call.first, nth});
                    continue;
                }
                for (const ErrorSweep& sweep : kErrorSweeps) {
                    if (sweep.calls.empty() || sweep.calls.count(call.first) != 0) {
                        faults.push_back({sweep.error, call.first, nth});
                    }
                }
            }
        }
        Tally tally;
        int multiple = 0;
        for (const Fault& fault : faults) {
            s.prepare();
            const Traced t = RunTraced(s, &fault);
            Verdict v;
            if (t.result.timedOut) {
                v = {"hung", "did not end within 60 s"};
            } else if (t.injected == 0) {
                // Strace leaves its own exec of the program alone; other
                // calls may not come as often in this run (the workers).
                v = s.judge(t.result, nullptr);
                v.state = fault.call == "execve" ? "not injected (strace's exec of the program)" : "not reached";
                if (!v.fault.empty()) v.fault = "not reached, yet: " + v.fault;
            } else {
                // (A killed process's every thread ends "killed".)
                if (t.injected > 1 && !fault.Kill()) ++multiple;
                v = s.judge(t.result, &fault);
            }
            tally.Add(fault, v);
        }
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::printf("[ sweep ] %s: %s at %d of %d calls (%zu names%s), %d runs in %.1f s (%d failing in more than "
                    "one thread);%s\n",
                    s.label.c_str(), kill ? "SIGKILL" : "errors", swept, TotalCalls(calls), calls.size(),
                    strided ? ", the frequent ones at a subset" : "", tally.runs(), seconds, multiple,
                    tally.Summary().c_str());
        std::fflush(stdout);
        EXPECT_EQ(tally.faults(), 0) << "runs that left the files wrong:" << tally.Faults();
    }

    // The host's files after a mojicad run, and a re-run without faults,
    // which must end with the host's lines converted.
    Verdict JudgeExchange(const RunResult& r, const Fault* fault, const std::string& host,
                          const std::string& complete, const Subject& s) {
        const std::string txtName = Work("jwc_temp.txt");
        const std::string asideName = Work("jwc_temp.$$$");
        const bool txt = PathExists(txtName);
        const bool aside = PathExists(asideName);
        const std::string txtBytes = txt ? ReadFile(txtName) : "";
        const std::string asideBytes = aside ? ReadFile(asideName) : "";
        const bool killed = fault != nullptr && fault->Kill();
        std::string state;
        std::string problems;
        const bool converted = txt && txtBytes == complete && !aside;
        // Stopped after the result took the placeholder's place, before the
        // host's copy was deleted: converted all the same (the next run
        // takes the copy for a stale one, as after every complete run).
        const bool convertedCopyAside = txt && txtBytes == complete && aside && asideBytes == host;
        if (converted) {
            state = "converted";
        } else if (convertedCopyAside) {
            state = "converted, copy aside";
        } else if (txt && txtBytes == host && !aside) {
            state = "untouched";
        } else if (aside && asideBytes == host && txt && IsPlaceholder(txtBytes)) {
            state = "kept aside";
        } else if (aside && asideBytes == host && txt && txtBytes == host) {
            // Stopped after giving the host's file its second name, before
            // the placeholder took the first.
            state = "untouched, a second name aside";
        } else {
            auto what = [&](bool there, const std::string& bytes) {
                if (!there) return std::string("absent");
                if (bytes == complete) return std::string("the result");
                if (bytes == host) return std::string("the host's lines");
                if (IsPlaceholder(bytes)) return std::string("a placeholder");
                return Sizes(bytes) + " of neither";
            };
            state = "wrong";
            AddProblem(problems, "jwc_temp.txt " + what(txt, txtBytes) + ", jwc_temp.$$$ " + what(aside, asideBytes));
        }
        if (fault == nullptr && state != "converted") AddProblem(problems, "no fault, yet " + state);
        if (r.status == 0 && state != "converted") AddProblem(problems, "status 0");
        const std::vector<std::string> left = Others({"fix.qs1", "fix.qs2", "jwc_temp.txt", "jwc_temp.$$$"});
        if (!left.empty()) {
            if (killed || (fault != nullptr && fault->RemovalFailed())) {
                state += ", files left";
            } else {
                AddProblem(problems, "left behind: " + Joined(left));
            }
        }
        if (!killed) state += r.status == 0 ? " (status 0)" : " (failed)";

        // The host runs the converter again: on what is there where its
        // lines were not converted, which the run must then convert; after a
        // conversion on its lines anew, as for its next selection, which
        // whatever the run left must not disturb.
        if (converted || convertedCopyAside) WriteFile(txtName, host);
        const RunResult again = testing_support::Run(mojicad_, s.args, s.options);
        const std::string result = PathExists(txtName) ? ReadFile(txtName) : "";
        std::string rerun;
        if (again.status != 0) AddProblem(rerun, "status " + std::to_string(again.status));
        if (result != complete) {
            AddProblem(rerun, "jwc_temp.txt " + (result == host ? std::string("the host's lines")
                                                                : Sizes(result) + " that are not the result"));
        }
        const std::vector<std::string> after = Others({"fix.qs1", "fix.qs2", "jwc_temp.txt"});
        if (!after.empty()) AddProblem(rerun, "left behind: " + Joined(after));
        if (!rerun.empty()) AddProblem(problems, "the re-run: " + rerun);
        if (!problems.empty()) problems = "status " + std::to_string(r.status) + ": " + problems;
        return {state, problems};
    }

    // Output files written in place of old ones: all new (and whole), or all
    // as they were; names: the files that may be in the directory.
    struct Output {
        std::string path;
        std::string before;
        std::string after;
    };
    Verdict JudgeReplaced(const RunResult& r, const Fault* fault, const std::vector<Output>& outputs,
                          const std::set<std::string>& names) const {
        std::string problems;
        int renewed = 0;
        int kept = 0;
        std::string what;
        for (const Output& o : outputs) {
            const std::string bytes = PathExists(o.path) ? ReadFile(o.path) : "(absent)";
            const std::string name = o.path.substr(o.path.rfind('/') + 1);
            if (bytes == o.after) {
                ++renewed;
                what += " " + name + " new";
            } else if (bytes == o.before) {
                ++kept;
                what += " " + name + " old";
            } else {
                what += " " + name + " " + (PathExists(o.path) ? Sizes(bytes) + " of neither" : "absent");
            }
        }
        const int n = static_cast<int>(outputs.size());
        std::string state = renewed == n ? "written" : kept == n ? "old kept" : "wrong";
        if (state == "wrong") AddProblem(problems, "the output:" + what);
        if (fault == nullptr && state != "written") AddProblem(problems, "no fault, yet " + state);
        if (r.status == 0 && state != "written") AddProblem(problems, "status 0");
        const std::vector<std::string> left = Others(names);
        if (!left.empty()) {
            if (fault != nullptr && (fault->Kill() || fault->RemovalFailed())) {
                state += ", files left";
            } else {
                AddProblem(problems, "left behind: " + Joined(left));
            }
        }
        state += r.status == 0 ? " (status 0)" : " (failed)";
        if (!problems.empty()) problems = "status " + std::to_string(r.status) + ": " + problems;
        return {state, problems};
    }

    // Copy mode or text mode of mojicad on host.
    Subject Converter(const std::string& label, const std::string& host, const std::vector<std::string>& args,
                      int workers) {
        Subject s;
        s.label = label;
        s.program = mojicad_;
        s.args = args;
        s.options = Options();
        if (workers > 0) s.options.env.push_back("MOJICAD_THREADS=" + std::to_string(workers));
        s.prepare = [this, host] {
            Clear();
            WriteFile(Work("jwc_temp.txt"), host);
        };
        // The result of a run without faults.
        s.prepare();
        const RunResult r = testing_support::Run(mojicad_, args, s.options);
        EXPECT_EQ(r.status, 0) << r.errors;
        EXPECT_EQ(r.output, kBanner);
        const std::string complete = ReadFile(Work("jwc_temp.txt"));
        EXPECT_NE(complete, host);
        EXPECT_FALSE(complete.empty());
        EXPECT_EQ(Others({"fix.qs1", "fix.qs2", "jwc_temp.txt"}), std::vector<std::string>());
        const Subject how = s;
        s.judge = [this, host, complete, how](const RunResult& run, const Fault* fault) {
            return JudgeExchange(run, fault, host, complete, how);
        };
        return s;
    }

    std::string strace_;
};

// Copy mode with one worker (the converter alone), two and eight: an exchange
// file with more texts than the converter draws before its workers start.
class SyscallSweepCopyMode : public SyscallSweep, public ::testing::WithParamInterface<int> {
protected:
    Subject CopyMode(int blocks = kSelectionBlocks) {
        const int workers = GetParam();
        EXPECT_GT(2 * blocks, mojicad::kSerialTexts);
        Subject s = Converter("mojicad -C1, " + std::to_string(workers) + (workers == 1 ? " worker" : " workers") +
                                  (blocks == kSelectionBlocks ? "" : ", " + std::to_string(2 * blocks) + " texts"),
                              Selection(blocks), {"-C1"}, workers);
        s.strided = true;
        return s;
    }
};

INSTANTIATE_TEST_SUITE_P(Workers, SyscallSweepCopyMode, ::testing::Values(1, 2, 8),
                         [](const ::testing::TestParamInfo<int>& info) { return std::to_string(info.param); });

TEST_P(SyscallSweepCopyMode, ErrorAtEveryCall) {
    const Subject s = CopyMode();
    if (HasFailure()) return;
    Sweep(s, false);
}

TEST_P(SyscallSweepCopyMode, ErrorAtEveryCallOverSeveralOutputBlocks) {
    // A result of several output blocks: the workers' lines go out from
    // their own blocks in gathered writes, each of which the sweep fails,
    // as it fails every call that writes the result (the other calls are
    // those of the smaller run above).
    Subject s = CopyMode(kSeveralBlocksOfTexts);
    if (HasFailure()) return;
    s.only = {"write", "writev", "sync_file_range", "fsync", "fdatasync"};
    ASSERT_GT(ReadFile(Work("jwc_temp.txt")).size(), 3 * util::kOutputBlock);
    Sweep(s, false);
}

TEST_P(SyscallSweepCopyMode, KilledAtEveryCallThenRunAgain) {
    // SIGKILL leaves no handler a chance: whatever the run had done stays,
    // a temporary file and the lock file among it. The host's lines must be
    // safe all the same, and the next run convert them and clear up.
    const Subject s = CopyMode();
    if (HasFailure()) return;
    Sweep(s, true);
}

TEST_F(SyscallSweep, TextMode) {
    // The text on the command line, drawn at point 1 of the host's file.
    const Subject s = Converter("mojicad text mode", kTextModeHost, {kA + kB + kSecondFile}, 0);
    if (HasFailure()) return;
    Sweep(s, false);
}

TEST_F(SyscallSweep, Dumper) {
    // Standard output into a file: whole with status 0; otherwise a part of
    // it (what the output blocks had written) and perhaps the run-time
    // error's line, with a status that is not 0.
    Subject s;
    s.label = "mojixy";
    s.program = mojixy_;
    s.args = {"-FONT=fix", kA + kB + kSecondFile};
    s.options = Options();
    const std::string out = dir_ / "points.out";
    s.options.stdoutPath = out;
    s.prepare = [this, out] {
        Clear();
        ::unlink(out.c_str());
    };
    s.prepare();
    const RunResult r = testing_support::Run(mojixy_, s.args, s.options);
    ASSERT_EQ(r.status, 0) << r.errors;
    const std::string complete = ReadFile(out);
    ASSERT_GT(complete.size(), 100u);
    s.judge = [this, out, complete](const RunResult& run, const Fault* fault) {
        const std::string bytes = PathExists(out) ? ReadFile(out) : "";
        std::string problems;
        std::string state;
        if (bytes == complete) {
            state = "whole";
        } else {
            // The part written, then the error's line.
            const std::size_t line = bytes.rfind("Runtime error ");
            const std::string part = bytes.substr(0, line == std::string::npos ? bytes.size() : line);
            const bool errorLine = line != std::string::npos && bytes.find("\r\n", line) == bytes.size() - 2;
            if (complete.compare(0, part.size(), part) != 0 || (line != std::string::npos && !errorLine)) {
                state = "wrong";
                AddProblem(problems, "standard output " + Sizes(bytes) + ", not a part of the points");
            } else {
                state = std::string(part.empty() ? "nothing" : "a part") + (errorLine ? " and the error" : "");
            }
            if (run.status == 0) AddProblem(problems, "status 0 with " + Sizes(bytes) + " of " + Sizes(complete));
        }
        if (fault == nullptr && state != "whole") AddProblem(problems, "no fault, yet " + state);
        const std::vector<std::string> left = Others({"fix.qs1", "fix.qs2"});
        if (!left.empty()) AddProblem(problems, "left behind: " + Joined(left));
        state += run.status == 0 ? " (status 0)" : " (failed)";
        if (!problems.empty()) problems = "status " + std::to_string(run.status) + ": " + problems;
        return Verdict{state, problems};
    };
    Sweep(s, false);
}

TEST_F(SyscallSweep, DxfWriter) {
    // mojidxf -o over an existing drawing.
    const std::string old = "0\nSECTION\n2\nENTITIES\n0\nENDSEC\n0\nEOF\n";
    const std::string out = Work("out.dxf");
    Subject s;
    s.label = "mojidxf -o";
    s.program = MOJIDXF_PATH;
    s.args = {"--font", "fix", "--sjis", kA + kB + kSecondFile, "-o", "out.dxf"};
    s.options = Options();
    s.prepare = [this, old, out] {
        Clear();
        WriteFile(out, old);
    };
    s.prepare();
    const RunResult r = testing_support::Run(s.program, s.args, s.options);
    ASSERT_EQ(r.status, 0) << r.errors;
    const std::string complete = ReadFile(out);
    ASSERT_NE(complete, old);
    s.judge = [this, old, out, complete](const RunResult& run, const Fault* fault) {
        return JudgeReplaced(run, fault, {{out, old, complete}}, {"fix.qs1", "fix.qs2", "out.dxf"});
    };
    Sweep(s, false);
}

TEST_F(SyscallSweep, Picture) {
    // mojisvg -o over an existing picture, of the dumper's points.
#if defined(MOJISVG_PATH)
    const RunResult points = testing_support::Run(mojixy_, {"-FONT=fix", kA + kB + kSecondFile}, Options());
    ASSERT_EQ(points.status, 0) << points.errors;
    const std::string input = points.output;
    const std::string old = "<svg xmlns=\"http://www.w3.org/2000/svg\"/>\n";
    const std::string out = Work("picture.svg");
    Subject s;
    s.label = "mojisvg -o";
    s.program = MOJISVG_PATH;
    s.args = {"-o", "picture.svg", "points.txt"};
    s.options = Options();
    s.prepare = [this, input, old, out] {
        Clear();
        WriteFile(Work("points.txt"), input);
        WriteFile(out, old);
    };
    s.prepare();
    const RunResult r = testing_support::Run(s.program, s.args, s.options);
    ASSERT_EQ(r.status, 0) << r.errors;
    const std::string complete = ReadFile(out);
    ASSERT_NE(complete.find("<path"), std::string::npos) << complete;
    s.judge = [this, old, out, complete](const RunResult& run, const Fault* fault) {
        return JudgeReplaced(run, fault, {{out, old, complete}}, {"fix.qs1", "fix.qs2", "points.txt", "picture.svg"});
    };
    Sweep(s, false);
#else
    GTEST_SKIP() << "built without the tools (MOJI_TOOLS=OFF)";
#endif
}

TEST_F(SyscallSweep, FontBuilder) {
    // mojifont over an existing font pair: both files new, or both as
    // they were. The source is a small part of a TrueType font: its
    // full-width Latin letters and digits (row 3), from the ASCII glyphs.
#if defined(MOJIFONT_PATH) && defined(SWEEP_SOURCE_FONT)
    const std::string source = SWEEP_SOURCE_FONT;
    if (!PathExists(source)) {
        if (InCi()) FAIL() << source << " is not installed; with CI=true the mojifont sweep must run";
        GTEST_SKIP() << source << " is not installed (Debian: fonts-dejavu-core); it is the sweep's source font";
    }
    Subject s;
    s.label = "mojifont";
    s.program = MOJIFONT_PATH;
    s.args = {"-q", "--rows", "3", "--no-vertical", source, "fix"};
    s.options = Options();
    // The old pair: the converter's font, in a directory of its own.
    ASSERT_EQ(::mkdir((dir_ / "font").c_str(), 0755), 0);
    s.options.cwd = dir_ / "font";
    const std::string first = dir_ / "font/fix.qs1";
    const std::string second = dir_ / "font/fix.qs2";
    ASSERT_TRUE(ConverterFont().Write(dir_ / "old"));
    const std::string old1 = ReadFile(dir_ / "old.qs1");
    const std::string old2 = ReadFile(dir_ / "old.qs2");
    const std::string fontDir = dir_ / "font";
    auto others = [fontDir] {
        std::vector<std::string> names;
        for (const std::string& name : ListDir(fontDir)) {
            if (name != "fix.qs1" && name != "fix.qs2") names.push_back(name);
        }
        return names;
    };
    s.prepare = [fontDir, first, second, old1, old2, others] {
        for (const std::string& name : others()) ::unlink((fontDir + "/" + name).c_str());
        WriteFile(first, old1);
        WriteFile(second, old2);
    };
    s.prepare();
    const RunResult r = testing_support::Run(s.program, s.args, s.options);
    ASSERT_EQ(r.status, 0) << r.errors;
    const std::string new1 = ReadFile(first);
    const std::string new2 = ReadFile(second);
    ASSERT_NE(new1, old1);
    ASSERT_NE(new2, old2);
    s.strided = true;
    s.judge = [first, second, old1, old2, new1, new2, others](const RunResult& run, const Fault* fault) {
        std::string problems;
        const std::string b1 = PathExists(first) ? ReadFile(first) : "(absent)";
        const std::string b2 = PathExists(second) ? ReadFile(second) : "(absent)";
        auto what = [](const std::string& bytes, const std::string& before, const std::string& after) {
            return bytes == after ? "new" : bytes == before ? "old" : Sizes(bytes) + " of neither";
        };
        std::string state;
        if (b1 == new1 && b2 == new2) {
            state = "written";
        } else if (b1 == old1 && b2 == old2) {
            state = "old kept";
        } else {
            state = "wrong";
            AddProblem(problems, "fix.qs1 " + std::string(what(b1, old1, new1)) + ", fix.qs2 " + what(b2, old2, new2));
        }
        if (fault == nullptr && state != "written") AddProblem(problems, "no fault, yet " + state);
        if (run.status == 0 && state != "written") AddProblem(problems, "status 0");
        const std::vector<std::string> left = others();
        if (!left.empty()) {
            if (fault != nullptr && fault->RemovalFailed()) {
                state += ", files left";
            } else {
                AddProblem(problems, "left behind: " + Joined(left));
            }
        }
        state += run.status == 0 ? " (status 0)" : " (failed)";
        if (!problems.empty()) problems = "status " + std::to_string(run.status) + ": " + problems;
        return Verdict{state, problems};
    };
    Sweep(s, false);
#else
    GTEST_SKIP() << "built without the tools (MOJI_TOOLS=OFF)";
#endif
}

}  // namespace
