// The host's lines across runs of the built mojicad: a run that did not
// finish (killed, interrupted, stopped by an error) leaves a placeholder that
// says so and the host's lines in "jwc_temp.$$$", and the next run converts
// them; two runs at once in one folder take turns; a lock held elsewhere
// stops a run before it touches anything; the host file's permission bits
// come back with the result.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <functional>
#include <future>
#include <map>
#include <string>
#include <vector>

#include "tests/fixtures.h"
#include "tests/test_support.h"

using namespace fixtures;
using testing_support::ListDir;

namespace {

class ExchangeRuns : public InstalledPrograms {
protected:
    void SetUp() override { Install(ConverterFont()); }

    RunResult Cad(const std::vector<std::string>& args, RunOptions options = RunOptions()) {
        options.cwd = Work("");
        options.env.push_back("LC_ALL=C");
        options.captureStderr = true;
        if (options.timeoutMs < 0) options.timeoutMs = 60000;
        RunResult r = testing_support::Run(mojicad_, args, options);
        EXPECT_FALSE(r.timedOut);
        return r;
    }

    void Host(const std::string& bytes) {
        PutHostFile(Work(""), bytes);
    }

    // The result of a run without faults on host.
    std::string Converted(const std::string& host, const std::vector<std::string>& args) {
        Host(host);
        const RunResult r = Cad(args);
        EXPECT_EQ(r.status, 0) << r.errors;
        return ReadFile(Work("jwc_temp.txt"));
    }

    std::string Exchange() const { return ReadFile(Work("jwc_temp.txt")); }
    bool Aside() const { return PathExists(Work("jwc_temp.$$$")); }
};

TEST_F(ExchangeRuns, ARunAfterOneThatDidNotFinishConvertsTheHostsLines) {
    // Each way a run can end early, then a plain run: the host's lines are
    // converted, not lost to a leftover's deletion.
    const std::string host = Selection(3000);
    const std::string complete = Converted(host, {"-C1"});
    struct Case {
        const char* name;
        int signal;            // sent once the result has begun; 0: none
        long fileSizeLimit;    // -1: none
        int status;            // of the run that does not finish
        std::string placeholder;  // what it leaves as "jwc_temp.txt"
    };
    const Case cases[] = {
        // Killed: nothing of the program runs, the placeholder stays as made.
        {"killed", SIGKILL, -1, 128 + SIGKILL, Placeholder()},
        {"Ctrl-C", SIGINT, -1, 255, Placeholder(kInterruptedReason)},
        {"terminated", SIGTERM, -1, 128 + SIGTERM, Placeholder(kInterruptedReason)},
        {"hung up", SIGHUP, -1, 128 + SIGHUP, Placeholder(kInterruptedReason)},
        // The file size limit is large enough for the placeholder with its
        // reason, not for the result.
        {"file size limit", 0, 100000, 101, Placeholder(RuntimeErrorReason("101", kDiskFullWords))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Host(host);
        RunOptions options;
        options.fileSizeLimit = c.fileSizeLimit;
        if (c.signal != 0) {
            options.interruptSignal = c.signal;
            options.interruptWhen = [&] { return ResultBegun(Work("")); };
        }
        RunResult r = Cad({"-C1"}, options);
        ASSERT_EQ(r.status, c.status) << r.errors;
        EXPECT_EQ(Exchange(), c.placeholder);
        EXPECT_TRUE(ReadFile(Work("jwc_temp.$$$")) == host);
        r = Cad({"-C1"});
        EXPECT_EQ(r.status, 0) << r.errors;
        EXPECT_EQ(r.output, kBanner);
        EXPECT_TRUE(Exchange() == complete) << "the re-run did not convert the host's lines";
        EXPECT_FALSE(Aside());
        EXPECT_EQ(ExchangeLeftovers(Work("")), std::vector<std::string>{});
    }
}

TEST_F(ExchangeRuns, WhatTheHostWroteSinceDecidesOverALeftoverCopy) {
    const std::string host = CrLf({"hp 1 100 200", "ch 0 0 1 0 \"" + kA});
    const std::string other = CrLf({"hp 1 100 200", "ch 0 0 1 0 \"" + kB});
    const std::string converted = Converted(host, {"-C1"});
    const std::string otherConverted = Converted(other, {"-C1"});
    ASSERT_NE(converted, otherConverted);
    struct Case {
        const char* name;
        std::string exchange;  // "jwc_temp.txt" beside the copy of host
        std::string result;
    };
    const Case cases[] = {
        // A run of an earlier version left the exchange file empty.
        {"empty exchange file", "", converted},
        {"placeholder", Placeholder(), converted},
        {"placeholder with a reason", Placeholder(RuntimeErrorReason("101", kDiskFullWords)), converted},
        // A run stopped for a font file that did not open: once the font is
        // there, the host's lines are converted.
        {"a font file's message", "he" + kFontFile + "fix.qs2" + kNotFound + "\r\n", converted},
        // The host wrote its file anew: the copy is a stale leftover.
        {"the host's new file", other, otherConverted},
        // More than one line is the host's.
        {"two lines", Placeholder() + Placeholder(), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Host(c.exchange);
        WriteFile(Work("jwc_temp.$$$"), host);
        const RunResult r = Cad({"-C1"});
        EXPECT_EQ(r.status, 0) << r.errors;
        if (!c.result.empty()) {
            EXPECT_EQ(Exchange(), c.result);
        }
        EXPECT_NE(Exchange(), c.exchange);
        EXPECT_FALSE(Aside());
        EXPECT_EQ(ExchangeLeftovers(Work("")), std::vector<std::string>{});
    }
}

TEST_F(ExchangeRuns, TwoRunsAtOnceTakeTurns) {
    // As a host started twice would: the second run waits for the first and
    // then converts what the first handed back. Never a loss, never a mixed
    // file, and each status is true to what happened.
    struct Case {
        const char* name;
        std::string host;
        int pairs;
    };
    const Case cases[] = {
        {"sample", CrLf(kSelection), 100},
        {"large file", Selection(1500), 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string once = Converted(c.host, {"-C1"});
        ASSERT_EQ(Cad({"-C1"}).status, 0);
        const std::string twice = Exchange();
        std::map<std::string, int> outcomes;
        for (int pair = 0; pair < c.pairs; ++pair) {
            SCOPED_TRACE("pair " + std::to_string(pair));
            Host(c.host);
            auto first = std::async(std::launch::async, [&] { return Cad({"-C1"}); });
            auto second = std::async(std::launch::async, [&] { return Cad({"-C1"}); });
            const RunResult a = first.get();
            const RunResult b = second.get();
            const std::string result = Exchange();
            std::string outcome = "status " + std::to_string(std::min(a.status, b.status)) + " and " +
                                  std::to_string(std::max(a.status, b.status));
            if (a.status == 0 && b.status == 0) {
                EXPECT_TRUE(result == twice) << "both ended in order, but the result is not converted twice";
            } else {
                // One gave up waiting: it touched nothing and says so.
                ASSERT_EQ(std::min(a.status, b.status), 0);
                ASSERT_EQ(std::max(a.status, b.status), 5);
                const RunResult& gaveUp = a.status == 5 ? a : b;
                EXPECT_NE(gaveUp.errors.find("another run"), std::string::npos) << gaveUp.errors;
                EXPECT_TRUE(result == once);
            }
            EXPECT_FALSE(Aside());
            EXPECT_EQ(ExchangeLeftovers(Work("")), std::vector<std::string>{});
            ++outcomes[outcome];
        }
        std::string summary;
        for (const auto& o : outcomes) summary += " " + o.first + ": " + std::to_string(o.second) + ";";
        std::printf("[ runs ] %s: %d pairs of runs at once (%zu bytes converted);%s\n", c.name, c.pairs,
                    once.size(), summary.c_str());
    }
}

TEST_F(ExchangeRuns, ALockHeldElsewhereStopsTheRunBeforeItTouchesAFile) {
    const std::string host = CrLf(kSelection);
    Host(host);
    const int lock = ::open(Work("jwc_temp.lck").c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(lock, 0);
    ASSERT_EQ(::flock(lock, LOCK_EX), 0);
    const auto start = std::chrono::steady_clock::now();
    const RunResult r = Cad({"-C1"});
    const auto waited = std::chrono::steady_clock::now() - start;
    ::close(lock);
    EXPECT_EQ(r.status, 5);
    EXPECT_EQ(r.output, kBanner + "Runtime error 005 at 0001:0090.\r\n");
    EXPECT_NE(r.errors.find("another run"), std::string::npos) << r.errors;
    // It waited its time for the other run to end.
    EXPECT_GE(waited, std::chrono::seconds(9));
    EXPECT_EQ(Exchange(), host);
    EXPECT_FALSE(Aside());
    EXPECT_EQ(ListDir(Work("")), (std::vector<std::string>{"fix.qs1", "fix.qs2", "jwc_temp.lck", "jwc_temp.txt"}));
    // Its own lock file is removed when it ends; one it found is not its own.
    ASSERT_EQ(Cad({"-C1"}).status, 0);
    EXPECT_EQ(ListDir(Work("")), (std::vector<std::string>{"fix.qs1", "fix.qs2", "jwc_temp.txt"}));
}

TEST_F(ExchangeRuns, TheHostFilesPermissionBitsComeBack) {
    for (mode_t mode : {0600, 0640, 0664}) {
        SCOPED_TRACE(mode);
        Host(CrLf(kSelection));
        ASSERT_EQ(::chmod(Work("jwc_temp.txt").c_str(), mode), 0);
        ASSERT_EQ(Cad({"-C1"}).status, 0);
        struct stat st;
        ASSERT_EQ(::stat(Work("jwc_temp.txt").c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, mode);
    }
}

}  // namespace
