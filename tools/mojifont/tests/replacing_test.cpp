// The pair BASE.qs1 and BASE.qs2 replaced by the built mojifont: the
// temporary files an earlier, killed run left, a file size limit below the
// files' sizes, and runs killed on the way, at each rename and at system
// calls throughout: what is found on disk, and what the next run leaves.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "tests/test_support.h"
#include "tools/mojifont/tests/source_fonts.h"

namespace {

using testing_support::ListDir;
using testing_support::PathExists;
using testing_support::ReadFile;
using testing_support::RunOptions;
using testing_support::RunResult;
using testing_support::TempDir;
using testing_support::WriteFile;

struct Source {
    const char* label;
    const char* path;
};
const Source kGothic{"IPA Gothic", GOTHIC_FONT_PATH};

const std::string kOld1 = "old one";
const std::string kOld2 = "old two";

RunResult Mojifont(const std::string& dir, const std::string& rows, RunOptions options = {}) {
    options.cwd = dir;
    options.env = {"LC_ALL=C"};
    options.captureStderr = true;
    options.timeoutMs = 120000;
    return testing_support::Run(MOJIFONT_PATH, {"-q", "--rows", rows, kGothic.path, "f"}, options);
}

void WriteOldPair(const std::string& dir) {
    WriteFile(dir + "/f.qs1", kOld1);
    WriteFile(dir + "/f.qs2", kOld2);
}

struct Pair {
    std::string first, second;
};

// The pair a complete run writes.
Pair NewPair(const std::string& rows) {
    TempDir dir;
    const RunResult r = Mojifont(dir.path(), rows);
    EXPECT_EQ(r.status, 0) << r.errors;
    return {ReadFile(dir / "f.qs1"), ReadFile(dir / "f.qs2")};
}

// What is on disk: "old pair", "new .qs1, old .qs2", "new pair", or
// anything else described.
std::string PairState(const std::string& dir, const Pair& fresh) {
    const std::string first = PathExists(dir + "/f.qs1") ? ReadFile(dir + "/f.qs1") : "(none)";
    const std::string second = PathExists(dir + "/f.qs2") ? ReadFile(dir + "/f.qs2") : "(none)";
    const auto which = [](const std::string& now, const std::string& old, const std::string& fresh) {
        return now == old ? "old" : now == fresh ? "new" : "other";
    };
    const std::string a = which(first, kOld1, fresh.first);
    const std::string b = which(second, kOld2, fresh.second);
    if (a == b) return a + " pair";
    return a + " .qs1, " + b + " .qs2";
}

// The names beside the pair other than the pair.
std::vector<std::string> Besides(const std::string& dir) {
    std::vector<std::string> names = ListDir(dir);
    names.erase(std::remove_if(names.begin(), names.end(),
                               [](const std::string& n) { return n == "f.qs1" || n == "f.qs2"; }),
                names.end());
    return names;
}

// A temporary file of the pair: "f.qs1.<16 hexadecimal digits>.tmp" (or
// .qs2), a regular file.
bool IsTemporaryOfThePair(const std::string& dir, const std::string& name) {
    if (name.size() != 5 + 1 + 16 + 4 || (name.compare(0, 6, "f.qs1.") != 0 && name.compare(0, 6, "f.qs2.") != 0)) {
        return false;
    }
    const std::string tag = name.substr(6, 16);
    if (name.compare(22, 4, ".tmp") != 0 || tag.find_first_not_of("0123456789abcdef") != std::string::npos) return false;
    struct stat st;
    return ::lstat((dir + "/" + name).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

TEST(ReplacedPair, OrphansOfTheSameBaseGoOthersStay) {
    // What a killed run leaves goes with the next run of the same base; a
    // name that only looks like it, or that is no regular file, stays.
    REQUIRE_FONT(kGothic);
    TempDir dir;
    WriteOldPair(dir.path());
    WriteFile(dir / "victim", "victim");
    enum Kind { kRegular, kDirectory, kLink, kFifo };
    struct Planted {
        const char* name;
        Kind kind;
        bool removed;
    };
    const Planted planted[] = {
        {"f.qs1.0123456789abcdef.tmp", kRegular, true},
        {"f.qs2.fedcba9876543210.tmp", kRegular, true},
        {"f.qs1.0123456789ABCDEF.tmp", kRegular, false},  // no tag of ours
        {"f.qs1.0123456789abcde.tmp", kRegular, false},   // 15 digits
        {"f.qs2.0123456789abcdef.tmp~", kRegular, false},
        {"g.qs1.0123456789abcdef.tmp", kRegular, false},  // another base
        {"f.qs2.1111111111111111.tmp", kDirectory, false},
        {"f.qs1.2222222222222222.tmp", kLink, false},
        {"f.qs2.3333333333333333.tmp", kFifo, false},
    };
    std::vector<std::string> kept = {"victim"};
    for (const Planted& p : planted) {
        const std::string path = dir / p.name;
        switch (p.kind) {
            case kRegular: WriteFile(path, "left by a killed run"); break;
            case kDirectory: ASSERT_EQ(::mkdir(path.c_str(), 0755), 0); break;
            case kLink: ASSERT_EQ(::symlink("victim", path.c_str()), 0); break;
            case kFifo: ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); break;
        }
        if (!p.removed) kept.push_back(p.name);
    }
    std::sort(kept.begin(), kept.end());

    const RunResult r = Mojifont(dir.path(), "1");
    ASSERT_FALSE(r.timedOut);
    EXPECT_EQ(r.status, 0) << r.errors;
    EXPECT_EQ(PairState(dir.path(), NewPair("1")), "new pair");
    EXPECT_EQ(Besides(dir.path()), kept);
    EXPECT_EQ(ReadFile(dir / "victim"), "victim");
    struct stat st;
    ASSERT_EQ(::lstat((dir / "f.qs1.2222222222222222.tmp").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    ASSERT_EQ(::lstat((dir / "f.qs2.3333333333333333.tmp").c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

TEST(ReplacedPair, SourceFontAsAFileOfThePairIsRefused) {
    // The source font as BASE.qs1 or BASE.qs2, by its own name, a second
    // hard link or a symbolic link: refused before anything is written.
    REQUIRE_FONT(kGothic);
    TempDir dir;
    testing_support::CopyFile(kGothic.path, dir / "src.ttf");
    const std::string source = ReadFile(dir / "src.ttf");
    ASSERT_EQ(::link((dir / "src.ttf").c_str(), (dir / "a.qs1").c_str()), 0);
    ASSERT_EQ(::symlink("src.ttf", (dir / "b.qs2").c_str()), 0);
    struct Case {
        const char* font;
        const char* base;
        const char* errors;
    };
    const Case cases[] = {
        {"a.qs1", "a", "mojifont: a.qs1 is the source font a.qs1: choose another BASENAME\n"},
        {"src.ttf", "a", "mojifont: a.qs1 is the source font src.ttf: choose another BASENAME\n"},
        {"src.ttf", "b", "mojifont: b.qs2 is the source font src.ttf: choose another BASENAME\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.errors);
        RunOptions options;
        options.cwd = dir.path();
        options.env = {"LC_ALL=C"};
        options.captureStderr = true;
        const RunResult r = testing_support::Run(MOJIFONT_PATH, {"-q", "--rows", "1", c.font, c.base}, options);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.errors, c.errors);
        EXPECT_EQ(ListDir(dir.path()), (std::vector<std::string>{"a.qs1", "b.qs2", "src.ttf"}));
        EXPECT_TRUE(ReadFile(dir / "src.ttf") == source);
    }
}

TEST(ReplacedPair, SizeLimitKeepsTheOldPair) {
    // RLIMIT_FSIZE with SIGXFSZ at its default action, below one file's size
    // or both: a failed write, not a kill, and the old pair as it was, even
    // where the other file was written whole. Row 1 makes .qs1 the larger
    // file, row 48 .qs2.
    REQUIRE_FONT(kGothic);
    for (const char* rows : {"1", "48"}) {
        const Pair fresh = NewPair(rows);
        const long long sizes[2] = {static_cast<long long>(fresh.first.size()),
                                    static_cast<long long>(fresh.second.size())};
        const long long smaller = std::min(sizes[0], sizes[1]);
        const long long larger = std::max(sizes[0], sizes[1]);
        ASSERT_GT(smaller, 1000);
        ASSERT_NE(smaller, larger);
        for (const long long limit : {1000LL, smaller - 1, larger - 1, larger}) {
            SCOPED_TRACE(std::string("rows ") + rows + ", size limit " + std::to_string(limit) + ", sizes " +
                         std::to_string(sizes[0]) + " and " + std::to_string(sizes[1]));
            TempDir dir;
            WriteOldPair(dir.path());
            RunOptions options;
            options.fileSizeLimit = limit;
            const RunResult r = Mojifont(dir.path(), rows, options);
            EXPECT_EQ(Besides(dir.path()), std::vector<std::string>{});
            if (limit >= larger) {
                EXPECT_EQ(r.status, 0) << r.errors;
                EXPECT_EQ(PairState(dir.path(), fresh), "new pair");
                continue;
            }
            EXPECT_EQ(r.status, 1) << r.errors;
            // The first file written (.qs1) that does not fit.
            const std::string failing = sizes[0] > limit ? "f.qs1" : "f.qs2";
            EXPECT_EQ(r.errors, "mojifont: cannot write " + failing + ": File too large\n");
            EXPECT_EQ(PairState(dir.path(), fresh), "old pair");
        }
    }
}

TEST(ReplacedPair, FaultsAtTheRenames) {
    // Faults injected by strace at the renames and at the folder's syncs
    // that follow them (the files' own syncs are the first two). SIGKILL is
    // delivered as the rename is entered, before it is done: killed at the
    // first, the old pair and the temporary files are found; at the second,
    // the new .qs1 beside the old .qs2, with the .qs2's temporary file. A
    // failed rename is reported, puts the old pair back and removes the
    // temporary files; a folder
    // that cannot be forced to the disk after a rename does not keep the
    // other rename from following. The next run puts the new pair in place
    // and removes what was left.
    REQUIRE_FONT(kGothic);
    const std::string strace = "/usr/bin/strace";
    if (!PathExists(strace)) GTEST_SKIP() << "no " << strace;
    if (!testing_support::CanTraceChildren()) GTEST_SKIP() << "this system lets no test trace its child";
    const Pair fresh = NewPair("1");
    struct Case {
        const char* inject;
        int status;
        const char* found;
        std::vector<std::string> temporaries;  // their names up to the tag
        const char* errors;
    };
    const Case cases[] = {
        // Besides the new files' temporary ones, the old .qs1 under a second
        // name until both renames are done.
        {"/^rename:signal=SIGKILL:when=1", 128 + SIGKILL, "old pair", {"f.qs1.", "f.qs1.", "f.qs2."}, ""},
        {"/^rename:signal=SIGKILL:when=2", 128 + SIGKILL, "new .qs1, old .qs2", {"f.qs1.", "f.qs2."}, ""},
        {"/^rename:error=EIO:when=1", 1, "old pair", {}, "mojifont: cannot write f.qs1: Input/output error\n"},
        // The old .qs1 is put back.
        {"/^rename:error=EIO:when=2", 1, "old pair", {},
         "mojifont: cannot write f.qs2: Input/output error; f.qs1 is the old one again\n"},
        {"fsync:error=EIO:when=3+", 1, "new pair", {},
         "mojifont: f.qs1 and f.qs2 are written, but their folder could not be forced to the disk: "
         "Input/output error\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.inject);
        TempDir dir;
        WriteOldPair(dir.path());
        RunOptions options;
        options.cwd = dir.path();
        // The leak check of a sanitized build cannot work under strace.
        options.env = {"LC_ALL=C", "ASAN_OPTIONS=detect_leaks=0"};
        options.captureStderr = true;
        options.timeoutMs = 120000;
        const RunResult r = testing_support::Run(
            strace, {"-o", "/dev/null", "-e", "trace=/^rename,fsync", "-e", std::string("inject=") + c.inject,
                     MOJIFONT_PATH, "-q", "--rows", "1", kGothic.path, "f"},
            options);
        EXPECT_EQ(r.status, c.status) << r.errors;
        EXPECT_EQ(r.errors, c.errors);
        EXPECT_EQ(PairState(dir.path(), fresh), c.found);
        const std::vector<std::string> left = Besides(dir.path());
        ASSERT_EQ(left.size(), c.temporaries.size());
        for (std::size_t i = 0; i < left.size(); ++i) {
            EXPECT_TRUE(IsTemporaryOfThePair(dir.path(), left[i])) << left[i];
            EXPECT_EQ(left[i].rfind(c.temporaries[i], 0), 0u) << left[i];
        }
        const RunResult again = Mojifont(dir.path(), "1");
        EXPECT_EQ(again.status, 0) << again.errors;
        EXPECT_EQ(PairState(dir.path(), fresh), "new pair");
        EXPECT_EQ(Besides(dir.path()), std::vector<std::string>{});
    }
}

TEST(ReplacedPair, KilledAtAnySystemCall) {
    // SIGKILL at system calls throughout a run (every one near its end, where
    // the files are finished and renamed): no handler runs, yet the pair is
    // the old one, the new one, or the new .qs1 beside the old .qs2; what is
    // left beside it is temporary files of the pair; and the next run leaves
    // the new pair alone.
    REQUIRE_FONT(kGothic);
    if (!testing_support::CanTraceChildren()) GTEST_SKIP() << "this system lets no test trace its child";
    const Pair fresh = NewPair("1");
    TempDir dir;
    WriteOldPair(dir.path());
    RunOptions counting;
    counting.signalAtSystemCall = 1 << 30;
    const RunResult complete = Mojifont(dir.path(), "1", counting);
    ASSERT_EQ(complete.status, 0) << complete.errors;
    const int stops = complete.systemCallStops;
    ASSERT_GT(stops, 100);
    std::map<std::string, int> states;
    int runs = 0;
    for (int stop = 0; stop < stops; ++stop) {
        if (stop < stops - 100 && stop % 5 != 0) continue;
        SCOPED_TRACE("SIGKILL at stop " + std::to_string(stop) + " of " + std::to_string(stops));
        WriteOldPair(dir.path());
        RunOptions options;
        options.signalAtSystemCall = stop;
        options.interruptSignal = SIGKILL;
        const RunResult r = Mojifont(dir.path(), "1", options);
        ASSERT_TRUE(r.signalSent);
        EXPECT_EQ(r.status, 128 + SIGKILL);
        ++runs;
        const std::string state = PairState(dir.path(), fresh);
        ++states[state];
        EXPECT_TRUE(state == "old pair" || state == "new .qs1, old .qs2" || state == "new pair") << state;
        for (const std::string& name : Besides(dir.path())) {
            EXPECT_TRUE(IsTemporaryOfThePair(dir.path(), name)) << name;
        }
        const RunResult again = Mojifont(dir.path(), "1");
        EXPECT_EQ(again.status, 0) << again.errors;
        EXPECT_EQ(PairState(dir.path(), fresh), "new pair");
        ASSERT_EQ(Besides(dir.path()), std::vector<std::string>{});
    }
    // All three were found: the kills reached the renames and between them.
    EXPECT_GT(states["old pair"], 0);
    EXPECT_GT(states["new .qs1, old .qs2"], 0);
    EXPECT_GT(states["new pair"], 0);
    std::string summary;
    for (const auto& s : states) summary += " " + s.first + ": " + std::to_string(s.second) + ";";
    std::printf("[ kills ] %d runs killed of %d system-call stops;%s\n", runs, stops, summary.c_str());
}

}  // namespace
