// Faults injected into runs of the built programs: a full disk for standard
// output and for the exchange file, at many sizes; files and directories the
// programs may not read or write; Ctrl-C at many points of a long run. After
// every one of them the host's data must be safe: either "jwc_temp.txt" holds
// the complete result, or "jwc_temp.$$$" holds the host's lines unchanged and
// "jwc_temp.txt" nothing of a partial conversion (a placeholder that says so);
// and no temporary file and no lock is left.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "font/font_writer.h"
#include "mojicad/copy_mode.h"
#include "tests/fixtures.h"
#include "tests/test_support.h"

using namespace fixtures;

namespace {

std::string RuntimeError(int number, const char* place) {
    char line[64];
    std::snprintf(line, sizeof line, "Runtime error %03d at 0001:%s.\r\n", number, place);
    return line;
}

// Ａ: a square; Ｂ: one point; 弌: a triangle.
font::StrokeFontWriter FixtureFont() {
    font::StrokeFontWriter w;
    w.SetGlyph(0x0321, {{{0, 0}, {682, 0}, {682, 1023}, {0, 1023}}});
    w.SetGlyph(0x0322, {{{341, 0}}});
    w.SetGlyph(0x3001, {{{0, 1023}, {1022, 1023}, {511, 0}}});
    return w;
}

// The files the host finds after a run.
struct HostFiles {
    bool exchange = false;  // "jwc_temp.txt"
    bool aside = false;     // "jwc_temp.$$$"
    bool pending = false;   // a temporary file or the lock
    std::string exchangeBytes;
    std::string asideBytes;
};

HostFiles Look(const TempDir& dir) {
    HostFiles f;
    const std::string work = dir / "work/";
    f.exchange = PathExists(work + "jwc_temp.txt");
    f.aside = PathExists(work + "jwc_temp.$$$");
    f.pending = !ExchangeLeftovers(work).empty();
    if (f.exchange) f.exchangeBytes = ReadFile(work + "jwc_temp.txt");
    if (f.aside) f.asideBytes = ReadFile(work + "jwc_temp.$$$");
    return f;
}

std::string Describe(const HostFiles& f) {
    auto file = [](bool there, const std::string& bytes) {
        return there ? std::to_string(bytes.size()) + " bytes" : std::string("absent");
    };
    return "jwc_temp.txt " + file(f.exchange, f.exchangeBytes) + ", jwc_temp.$$$ " + file(f.aside, f.asideBytes) +
           ", leftovers " + (f.pending ? "present" : "absent");
}

// Where the host's data stand after a run: untouched (the run stopped before
// the session began), untouched with a copy aside (stopped before the
// placeholder took the host's file's name), converted (the complete result,
// the moved-aside copy deleted), converted with the copy still aside
// (stopped between the last two steps of the session's end), or kept aside
// (the host's lines in "jwc_temp.$$$", a placeholder in "jwc_temp.txt").
// Empty when the data are not safe.
std::string HostState(const HostFiles& f, const std::string& original, const std::string& complete) {
    if (f.pending) return std::string();
    if (f.exchange && f.exchangeBytes == original && !f.aside) return "untouched";
    if (f.exchange && f.exchangeBytes == original && f.aside && f.asideBytes == original) {
        return "untouched, copy aside";
    }
    if (f.exchange && f.exchangeBytes == complete) {
        if (!f.aside) return "converted";
        if (f.asideBytes == original) return "converted, copy aside";
        return std::string();
    }
    if (f.aside && f.asideBytes == original && f.exchange && IsPlaceholderLine(f.exchangeBytes)) return "kept aside";
    return std::string();
}

// Where the host's lines stand after a run stopped by a file size limit
// below the complete result: below the banner the run stops before the
// session; below the placeholder, before the placeholder takes the host's
// file's name.
std::string ExpectedAtLimit(long long limit) {
    if (limit < static_cast<long long>(kBanner.size())) return "untouched";
    if (limit < static_cast<long long>(Placeholder().size())) return "untouched, copy aside";
    return "kept aside";
}

class FaultRun : public InstalledPrograms {
protected:
    void SetUp() override {
        Install(FixtureFont());
        // For the runs as an unprivileged user.
        ASSERT_EQ(::chmod(dir_.path().c_str(), 0755), 0);
    }

    RunOptions Options() const {
        RunOptions options;
        options.cwd = Work("");
        options.env = {"LC_ALL=C"};
        if (workers_ > 0) options.env.push_back("MOJICAD_THREADS=" + std::to_string(workers_));
        options.timeoutMs = 60000;
        return options;
    }

    RunResult Cad(const std::vector<std::string>& args, RunOptions options) {
        RunResult r = testing_support::Run(mojicad_, args, options);
        EXPECT_FALSE(r.timedOut);
        return r;
    }
    RunResult Cad(const std::vector<std::string>& args) { return Cad(args, Options()); }

    RunResult Xy(const std::vector<std::string>& args, RunOptions options) {
        RunResult r = testing_support::Run(mojixy_, args, options);
        EXPECT_FALSE(r.timedOut);
        return r;
    }

    // Removes what a run left in the host's directory and puts the host's
    // file there afresh.
    void Host(const std::string& bytes) {
        PutHostFile(Work(""), bytes);
    }

    // A run without faults: the complete result, for comparison.
    std::string Reference(const std::string& host, const std::vector<std::string>& args) {
        Host(host);
        RunResult r = Cad(args);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.output, kBanner);
        const HostFiles f = Look(dir_);
        EXPECT_TRUE(f.exchange && !f.aside && !f.pending) << Describe(f);
        EXPECT_FALSE(f.exchangeBytes.empty());
        return f.exchangeBytes;
    }

    // Copy mode's workers (MOJICAD_THREADS); 0: as many as the machine gives.
    int workers_ = 0;
};

// The runs on exchange files with far more texts than the converter draws
// alone, so that its workers take over: with one worker (the converter
// alone, as before the workers), two and eight. Every fault must end such a
// run as it ends the converter alone.
class FaultRunWorkers : public FaultRun, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override {
        FaultRun::SetUp();
        workers_ = GetParam();
    }

    std::string Label() const { return std::to_string(workers_) + (workers_ == 1 ? " worker" : " workers"); }
};

INSTANTIATE_TEST_SUITE_P(Workers, FaultRunWorkers, ::testing::Values(1, 2, 8),
                         [](const ::testing::TestParamInfo<int>& info) { return std::to_string(info.param); });

TEST_F(FaultRun, FullStandardOutput) {
    // /dev/full: every write fails with "no space". The report itself cannot
    // be written; the status tells.
    const std::string host = Selection(3);
    struct Case {
        const char* name;
        bool cad;
        std::vector<std::string> args;
        bool exchangeFile;
    };
    const Case cases[] = {
        {"mojicad copy mode", true, {"-C1"}, true},
        {"mojicad text mode", true, {"A"}, true},
        {"mojicad without an exchange file", true, {"-C"}, false},
        {"mojixy text", false, {"-FONT=fix", kA + kSecondFile}, false},
        {"mojixy usage", false, {}, false},
        // The not-found line is the only output; it cannot be written either.
        {"mojixy, font not found", false, {"-FONT=nofont", "A"}, false},
        {"mojixy, second font file not found", false, {"-FONT=half", "A" + kSecondFile}, false},
    };
    ASSERT_TRUE(FixtureFont().Write(Work("half")));
    ASSERT_EQ(::unlink(Work("half.qs2").c_str()), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Host(host);
        if (!c.exchangeFile) {
            ASSERT_EQ(::unlink(Work("jwc_temp.txt").c_str()), 0);
        }
        RunOptions options = Options();
        options.stdoutPath = "/dev/full";
        RunResult r = c.cad ? Cad(c.args, options) : Xy(c.args, options);
        EXPECT_EQ(r.status, 101);
        // mojicad stops at the banner, before it takes the host's file over.
        const HostFiles f = Look(dir_);
        EXPECT_EQ(f.exchange, c.exchangeFile);
        EXPECT_EQ(f.exchangeBytes, c.exchangeFile ? host : "");
        EXPECT_FALSE(f.aside || f.pending) << Describe(f);
    }
}

TEST_P(FaultRunWorkers, ExchangeFileSizeLimitSweep) {
    // The result is written in blocks of util::kOutputBlock (a multiple of
    // 64 KiB); limits below and beyond each 64 KiB, within the banner,
    // within the report and beyond the whole result put the failing write at
    // every stage of the run.
    const std::string host = Selection(1000);
    const std::string complete = Reference(host, {"-C1"});
    const long long size = static_cast<long long>(complete.size());
    static_assert(util::kOutputBlock % 65536 == 0, "the 64 KiB limits below hold each block end");
    const long long kBlock = static_cast<long long>(util::kOutputBlock);
    ASSERT_GT(size, 2 * kBlock);
    std::set<long long> limits = {0, 1, 26, 27, 28, 40, 59, 60, 61, 1000, size - 1, size, size + 1, 4 * size};
    for (long long block = 65536; block < size + 65536; block += 65536) {
        limits.insert({block - 100, block - 1, block, block + 1});
    }
    for (int i = 1; i < 30; ++i) limits.insert(size * i / 29 + i);
    std::map<std::string, int> states;
    for (long long limit : limits) {
        SCOPED_TRACE("limit " + std::to_string(limit));
        Host(host);
        RunOptions options = Options();
        options.fileSizeLimit = limit;
        RunResult r = Cad({"-C1"}, options);
        const HostFiles f = Look(dir_);
        const std::string state = HostState(f, host, complete);
        ASSERT_FALSE(state.empty()) << Describe(f);
        ++states[state];
        if (limit >= size) {
            EXPECT_EQ(r.status, 0);
            EXPECT_EQ(r.output, kBanner);
            EXPECT_EQ(state, "converted");
        } else {
            // The banner, then the report, as far as the limit lets them.
            EXPECT_EQ(r.status, 101);
            EXPECT_EQ(r.output, (kBanner + RuntimeError(101, "0040")).substr(0, limit));
            EXPECT_EQ(state, ExpectedAtLimit(limit));
        }
    }
    std::string summary;
    for (const auto& s : states) summary += " " + s.first + ": " + std::to_string(s.second) + ";";
    std::printf("[ faults ] %s: exchange file size limits: %zu, result %lld bytes;%s\n", Label().c_str(),
                limits.size(), size, summary.c_str());
}

TEST_P(FaultRunWorkers, SizeLimitAroundAStopInTheMiddle) {
    // A run that stops in the middle (a number beyond the real type's range,
    // in a text or in a size record), under file size limits before and
    // after the bytes written up to the stop: whichever comes first in the
    // result's order ends the run, as it ends the converter alone.
    struct Case {
        const char* name;
        std::string scale;  // of group 3, for text type 1 (1 wide, step 2)
    };
    const Case cases[] = {
        {"in a text", "8E37"},         // the second character's place
        {"in a size record", "1E38"},  // the step of text type 1
    };
    // Large texts right before the stop: many bytes of the result may still
    // be on their way to the file when the stop's record is read.
    std::string large;
    for (int i = 0; i < 12; ++i) large += "ch 0 " + std::to_string(i) + " 1 0 \"" + Repeat(kA, 127) + "\r\n";
    const std::string before = Selection(400) + large;
    workers_ = 1;
    const long long upToTheStop = static_cast<long long>(Reference(before, {"-C1"}).size());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string host = before +
                                 CrLf({"hs 100 100 100 " + c.scale + " 100 100 100 100 100 100 100 100 100 100 100 100",
                                       "lg3", "cn1", "ch 0 0 1 0 \"" + kA + kA + kA}) +
                                 Selection(100);
        std::set<long long> limits = {0, 1000, upToTheStop + 1000};
        for (long long back = 0; back < 8 * 65536; back += 65536 / 5) limits.insert(upToTheStop - back);
        std::map<int, int> statuses;
        for (long long limit : limits) {
            SCOPED_TRACE("limit " + std::to_string(limit));
            RunResult results[2];
            for (int run = 0; run < 2; ++run) {
                workers_ = run == 0 ? 1 : GetParam();
                Host(host);
                RunOptions options = Options();
                options.fileSizeLimit = limit;
                results[run] = Cad({"-C1"}, options);
                const HostFiles f = Look(dir_);
                // No run of this host's file completes.
                EXPECT_EQ(HostState(f, host, "no result"), ExpectedAtLimit(limit)) << Describe(f);
            }
            EXPECT_EQ(results[1].status, results[0].status);
            EXPECT_EQ(results[1].output, results[0].output);
            ++statuses[results[0].status];
        }
        workers_ = GetParam();
        // Both ends are among the limits.
        EXPECT_GT(statuses[101], 0);
        EXPECT_GT(statuses[205], 0);
        std::string summary;
        for (const auto& st : statuses) summary += " status " + std::to_string(st.first) + ": " + std::to_string(st.second) + ";";
        std::printf("[ faults ] %s: file size limits around a stop %s: %zu;%s\n", Label().c_str(), c.name,
                    limits.size(), summary.c_str());
    }
}

TEST_P(FaultRunWorkers, OpenFileLimitSweep) {
    // Limits of open files from the standard streams alone up to more than
    // the run needs: too many open files is run-time error 4, never a font
    // list or a font "not found"; the workers that cannot open their fonts
    // are left out, so the run completes wherever the converter alone
    // would.
    // Under the sanitizers a run that fails for want of descriptors cannot
    // throw: the type check of the thrown object needs descriptors of its
    // own (a pipe) and finds none, so the sanitizer ends the run.
    if (testing_support::kSanitized) GTEST_SKIP() << "the sanitizers need descriptors of their own at every limit tried";
    const std::string host = Selection(100);
    const std::string complete = Reference(host, {"-C1"});
    std::map<std::string, int> states;
    const int lowest = 3;
    for (int limit = lowest; limit <= 24; ++limit) {
        SCOPED_TRACE("open file limit " + std::to_string(limit));
        Host(host);
        RunOptions options = Options();
        options.openFileLimit = limit;
        RunResult r = Cad({"-C1"}, options);
        const HostFiles f = Look(dir_);
        const std::string state = HostState(f, host, complete);
        ASSERT_FALSE(state.empty()) << Describe(f);
        ++states[std::to_string(r.status) + " " + state];
        if (r.status == 0) {
            EXPECT_EQ(r.output, kBanner);
            EXPECT_EQ(state, "converted");
        } else {
            EXPECT_EQ(r.status, 4);
            EXPECT_EQ(r.output.substr(0, kBanner.size() + 18), kBanner + "Runtime error 004 ");
            EXPECT_NE(state, "converted");
            if (f.exchange && IsPlaceholderLine(f.exchangeBytes) && f.exchangeBytes != Placeholder()) {
                EXPECT_EQ(f.exchangeBytes, Placeholder(RuntimeErrorReason("004", kTooManyFilesWords)));
            }
        }
    }
    std::string summary;
    for (const auto& st : states) summary += " status " + st.first + ": " + std::to_string(st.second) + ";";
    std::printf("[ faults ] %s: open file limits %d to 24;%s\n", Label().c_str(), lowest, summary.c_str());
    EXPECT_GT(states["0 converted"], 0);
    EXPECT_GT(states["4 kept aside"], 0);
}

TEST_F(FaultRun, PlantedNamesAreNeverWrittenThrough) {
    // Names a run of earlier versions wrote through, planted as links and a
    // FIFO: to the host's own files, to a file outside the folder, to a
    // device that fails every write, and a FIFO that would hang an open for
    // writing. The result goes to a temporary file of a name no one can
    // guess, created exclusively: the planted names are left as they are,
    // and the host's lines are converted.
    const std::string host = Selection(20);
    const std::string complete = Reference(host, {"-C1"});
    const std::string outside = dir_ / "outside.txt";
    struct Case {
        const char* name;
        std::function<void()> plant;
    };
    const Case cases[] = {
        {"link to the exchange file", [&] { ASSERT_EQ(::symlink("jwc_temp.txt", Work("jwc_temp.new").c_str()), 0); }},
        {"link to the moved-aside copy",
         [&] { ASSERT_EQ(::symlink("jwc_temp.$$$", Work("jwc_temp.new").c_str()), 0); }},
        {"link outside the folder", [&] { ASSERT_EQ(::symlink(outside.c_str(), Work("jwc_temp.new").c_str()), 0); }},
        {"link to a full device", [&] { ASSERT_EQ(::symlink("/dev/full", Work("jwc_temp.new").c_str()), 0); }},
        {"FIFO", [&] { ASSERT_EQ(::mkfifo(Work("jwc_temp.new").c_str(), 0644), 0); }},
    };
    for (const char* option : {"-C1", "-C"}) {
        const std::string expected = option == std::string("-C1") ? complete : Reference(host, {option});
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(option) + ", " + c.name);
            Host(host);
            WriteFile(outside, "outside");
            ::unlink(Work("jwc_temp.new").c_str());
            c.plant();
            RunResult r = Cad({option});
            EXPECT_EQ(r.status, 0);
            EXPECT_EQ(r.output, kBanner);
            EXPECT_EQ(ReadFile(Work("jwc_temp.txt")), expected);
            EXPECT_FALSE(PathExists(Work("jwc_temp.$$$")));
            EXPECT_EQ(ReadFile(outside), "outside");
            struct stat st;
            ASSERT_EQ(::lstat(Work("jwc_temp.new").c_str(), &st), 0);
            EXPECT_TRUE(S_ISLNK(st.st_mode) || S_ISFIFO(st.st_mode));
            ::unlink(Work("jwc_temp.new").c_str());
        }
    }
}

TEST_F(FaultRun, ExchangeFileReadFails) {
    // The host's file as a link to the reading process's own memory, whose
    // first page is never mapped: it opens, but reading fails (EIO).
    if (::access("/proc/self/mem", R_OK) != 0) GTEST_SKIP() << "no /proc/self/mem to make reads fail";
    Host("");
    ASSERT_EQ(::unlink(Work("jwc_temp.txt").c_str()), 0);
    ASSERT_EQ(::symlink("/proc/self/mem", Work("jwc_temp.txt").c_str()), 0);
    for (const char* option : {"-C1", "A"}) {
        SCOPED_TRACE(option);
        RunResult r = Cad({option});
        EXPECT_EQ(r.status, 161);
        EXPECT_EQ(r.output, kBanner + RuntimeError(161, "0030"));
        EXPECT_EQ(ReadFile(Work("jwc_temp.txt")), Placeholder(RuntimeErrorReason("161", kDeviceFaultWords)));
        EXPECT_EQ(ExchangeLeftovers(Work("")), std::vector<std::string>{});
        // The host's "file" is still the link, moved aside.
        char target[64] = {};
        ASSERT_GT(::readlink(Work("jwc_temp.$$$").c_str(), target, sizeof target - 1), 0);
        EXPECT_STREQ(target, "/proc/self/mem");
        ASSERT_EQ(::rename(Work("jwc_temp.$$$").c_str(), Work("jwc_temp.txt").c_str()), 0);
    }
}

TEST_F(FaultRun, DumperOutputSizeLimitSweep) {
    // Standard output a file with a size limit: the run fails with 101 or
    // writes everything; never a success with a cut output. Also where the
    // run ends with the not-found line of a missing second font file.
    font::StrokeFontWriter big = FixtureFont();
    font::Contour many;
    for (int i = 0; i < 400; ++i) many.push_back({i, i % 2 ? 0 : 1023});
    big.SetGlyph(0x0321, {many});
    ASSERT_TRUE(big.Write(Work("big")));
    ASSERT_TRUE(big.Write(Work("half")));
    ASSERT_EQ(::unlink(Work("half.qs2").c_str()), 0);
    struct Case {
        const char* name;
        std::vector<std::string> args;
    };
    const Case cases[] = {
        {"complete text", {"-FONT=big", std::string(20, 'A') + kSecondFile}},
        {"ending at the missing second file", {"-FONT=half", std::string(20, 'A') + kSecondFile}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RunOptions options = Options();
        RunResult reference = Xy(c.args, options);
        ASSERT_EQ(reference.status, 0);
        const long long size = static_cast<long long>(reference.output.size());
        const long long kBlock = static_cast<long long>(util::kOutputBlock);
        ASSERT_GT(size, kBlock + 1);
        std::set<long long> limits = {0, 1, size - 40, size - 1, size, size + 1};
        for (long long block = 65536; block < size; block += 65536) limits.insert({block - 1, block, block + 1});
        for (int i = 1; i < 25; ++i) limits.insert(size * i / 25 + 7 * i);
        for (long long limit : limits) {
            SCOPED_TRACE("limit " + std::to_string(limit));
            options.fileSizeLimit = limit;
            RunResult r = Xy(c.args, options);
            if (limit >= size) {
                EXPECT_EQ(r.status, 0);
                EXPECT_EQ(r.output, reference.output);
            } else {
                EXPECT_EQ(r.status, 101);
                EXPECT_EQ(r.output, reference.output.substr(0, limit));
            }
        }
        std::printf("[ faults ] standard output size limits (%s): %zu, output %lld bytes\n", c.name, limits.size(),
                    size);
    }
}

// Runs that permissions must stop: as an unprivileged user where the tests run
// as root.
class FaultPermissions : public FaultRun {
protected:
    void SetUp() override {
        FaultRun::SetUp();
        if (::geteuid() == 0) {
            RunOptions probe;
            probe.unprivileged = true;
            if (testing_support::Run("/bin/true", {}, probe).status != 0) {
                GTEST_SKIP() << "running as root and unable to switch to an unprivileged user";
            }
        }
    }

    RunOptions Options() const {
        RunOptions options = FaultRun::Options();
        options.unprivileged = true;
        return options;
    }

    void Mode(const std::string& name, mode_t mode) { ASSERT_EQ(::chmod(Work(name).c_str(), mode), 0); }
};

TEST_F(FaultPermissions, FilesThatCannotBeRead) {
    const std::string host = CrLf({"hp 1 100 200", "ch 0 0 1 0 \"" + kA});
    // A fresh host directory and font list.
    auto reset = [&] {
        ASSERT_EQ(std::system(("chmod -R u+rwx '" + Work("") + "' && rm -rf '" + Work("") + "'").c_str()), 0);
        ASSERT_EQ(::mkdir(Work("").c_str(), 0777), 0);
        ASSERT_EQ(::chmod(Work("").c_str(), 0777), 0);
        ASSERT_TRUE(FixtureFont().Write(Work("fix")));
        ASSERT_EQ(std::system(("rm -rf '" + (dir_ / "prog/mojicad.cfg") + "'").c_str()), 0);
        WriteFile(dir_ / "prog/mojicad.cfg", "fix\r\n");
        WriteFile(Work("jwc_temp.txt"), host);
    };
    reset();
    RunResult plain = Cad({"A" + kSecondFile}, Options());
    ASSERT_NE(plain.status, testing_support::kCannotDropPrivileges);
    ASSERT_EQ(plain.status, 0);
    const std::string drawn = ReadFile(Work("jwc_temp.txt"));
    ASSERT_NE(drawn, "");
    const std::string fontFile = "he" + kFontFile + "fix" + kNotFound + "\r\n";
    const std::string accessDenied = Placeholder(RuntimeErrorReason("005", kAccessDeniedWords));
    struct Case {
        const char* name;
        std::function<void()> prepare;
        std::string output;  // after the banner
        int status;
        // "jwc_temp.txt" after the run; where the run did not take the host's
        // file over, the host's file itself (or nothing, for a directory).
        std::string result;
        bool takenOver;
        bool needsRoot = false;  // as the test's user, for a case the program's user cannot set up
        // Taken over, and the host's lines left in "jwc_temp.$$$" as they were.
        bool keptAside = false;
    };
    const Case cases[] = {
        // An exchange file that is there and cannot be opened for reading is
        // an error, reported before anything is created, moved or deleted; a
        // directory is no exchange file.
        {"unreadable exchange file", [&] { Mode("jwc_temp.txt", 0200); }, RuntimeError(5, "0010"), 5, host, false},
        {"exchange file a directory",
         [&] {
             ASSERT_EQ(::unlink(Work("jwc_temp.txt").c_str()), 0);
             ASSERT_EQ(::mkdir(Work("jwc_temp.txt").c_str(), 0777), 0);
         },
         "", 0, "", false},
        // The program is started there before the directory loses its
        // search permission (as a host could, in a directory that another
        // user changes): only the test's root can do that.
        {"directory without search permission", [&] { Mode("", 0666); }, RuntimeError(5, "0010"), 5, host, false,
         true},
        // Reading is all the converter needs of the host's file.
        {"read-only exchange file", [&] { Mode("jwc_temp.txt", 0444); }, "", 0, drawn, true},
        // A font list or font file that is there and cannot be read stops the
        // run with "access denied"; the placeholder says so, and the host's
        // lines stay aside. A directory in their place is none.
        {"unreadable font list", [&] { ASSERT_EQ(::chmod((dir_ / "prog/mojicad.cfg").c_str(), 0), 0); },
         RuntimeError(5, "0010"), 5, accessDenied, true, false, true},
        {"font list a directory",
         [&] {
             ASSERT_EQ(::unlink((dir_ / "prog/mojicad.cfg").c_str()), 0);
             ASSERT_EQ(::mkdir((dir_ / "prog/mojicad.cfg").c_str(), 0755), 0);
         },
         "", 0, kNoFontList + "\r\n", true},
        {"unreadable first font file", [&] { Mode("fix.qs1", 0); }, RuntimeError(5, "0010"), 5, accessDenied, true,
         false, true},
        {"first font file a directory",
         [&] {
             ASSERT_EQ(::unlink(Work("fix.qs1").c_str()), 0);
             ASSERT_EQ(::mkdir(Work("fix.qs1").c_str(), 0755), 0);
         },
         "", 0, fontFile, true},
        // The second file is opened at its first character, in the middle of
        // the run.
        {"unreadable second font file", [&] { Mode("fix.qs2", 0); }, RuntimeError(5, "0010"), 5, accessDenied, true,
         false, true},
        // A leftover copy that cannot be deleted: a directory.
        {"leftover moved-aside copy a directory",
         [&] { ASSERT_EQ(::mkdir(Work("jwc_temp.$$$").c_str(), 0777), 0); }, RuntimeError(5, "0070"), 5, host,
         false},
        // Nor deleted in a sticky directory (like /tmp) by another user: the
        // test's own user, root, owns the leftover.
        {"leftover moved-aside copy of another user",
         [&] {
             WriteFile(Work("jwc_temp.$$$"), "old");
             Mode("", 01777);
         },
         RuntimeError(5, "0070"), 5, host, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.needsRoot && ::geteuid() != 0) {
            std::printf("[ skipped ] %s: needs the tests to run as root\n", c.name);
            continue;
        }
        reset();
        c.prepare();
        const bool asideBefore = PathExists(Work("jwc_temp.$$$"));
        RunResult r = Cad({"A" + kSecondFile}, Options());
        ASSERT_EQ(::chmod(Work("").c_str(), 0777), 0);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.output, kBanner + c.output);
        struct stat st;
        if (::stat(Work("jwc_temp.txt").c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
            ::chmod(Work("jwc_temp.txt").c_str(), 0644);
            EXPECT_EQ(ReadFile(Work("jwc_temp.txt")), c.result);
        } else {
            EXPECT_EQ(c.result, "") << "no exchange file after the run";
        }
        EXPECT_EQ(ExchangeLeftovers(Work("")), std::vector<std::string>{});
        // Taken over and handed back, or kept aside, or nothing moved or deleted.
        if (c.keptAside) {
            EXPECT_EQ(ReadFile(Work("jwc_temp.$$$")), host);
        } else {
            EXPECT_EQ(PathExists(Work("jwc_temp.$$$")), c.takenOver ? false : asideBefore);
        }
    }
}

TEST_F(FaultPermissions, DumperFilesThatCannotBeRead) {
    // Ａ is a square, 弌 a triangle. A configuration that cannot be read
    // counts as none: the command line alone decides.
    const std::vector<std::string> args = {"-FONT=fix", "-SIZE=1", kA + kSecondFile};
    RunResult plain = Xy(args, Options());
    ASSERT_NE(plain.status, testing_support::kCannotDropPrivileges);
    ASSERT_EQ(plain.status, 0);
    RunResult square = Xy({"-FONT=fix", "-SIZE=1", kA}, Options());
    ASSERT_EQ(square.status, 0);
    ASSERT_LT(square.output.size(), plain.output.size());
    // A file that is there and cannot be read stops the run with "access
    // denied"; a directory in its place is none.
    struct Case {
        const char* name;
        std::function<void()> prepare;
        std::string output;
        int status;
    };
    const Case cases[] = {
        {"unreadable configuration",
         [&] {
             WriteFile(dir_ / "prog/mojixy.cfg", "SIZE=7\r\n");
             ASSERT_EQ(::chmod((dir_ / "prog/mojixy.cfg").c_str(), 0), 0);
         },
         RuntimeError(5, "0010"), 5},
        {"configuration a directory", [&] { ASSERT_EQ(::mkdir((dir_ / "prog/mojixy.cfg").c_str(), 0755), 0); },
         plain.output, 0},
        {"unreadable first font file", [&] { Mode("fix.qs1", 0); }, RuntimeError(5, "0010"), 5},
        {"unreadable second font file", [&] { Mode("fix.qs2", 0); }, square.output + RuntimeError(5, "0010"), 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(std::system(("rm -rf '" + (dir_ / "prog/mojixy.cfg") + "'").c_str()), 0);
        for (const char* name : {"fix.qs1", "fix.qs2"}) ::unlink(Work(name).c_str());
        ASSERT_TRUE(FixtureFont().Write(Work("fix")));
        c.prepare();
        RunResult r = Xy(args, Options());
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.output, c.output);
    }
}

TEST_F(FaultPermissions, DirectoryTurnsReadOnlyBeforeTheEnd) {
    // The host's file is a pipe here, so that the run waits for its lines: the
    // directory loses its write permission while the converter reads, and
    // the new file cannot take the place of "jwc_temp.txt" at the end.
    Host("");
    ASSERT_EQ(::unlink(Work("jwc_temp.txt").c_str()), 0);
    ASSERT_EQ(::chmod(Work("").c_str(), 0777), 0);
    ASSERT_EQ(::mkfifo(Work("jwc_temp.txt").c_str(), 0666), 0);
    ASSERT_EQ(::chmod(Work("jwc_temp.txt").c_str(), 0666), 0);
    // Not inherited by the program, which would then never see the end.
    const int pipe = ::open(Work("jwc_temp.txt").c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(pipe, 0);
    const std::string first = Selection(5);
    ASSERT_EQ(::write(pipe, first.data(), first.size()), static_cast<ssize_t>(first.size()));
    RunResult r;
    std::atomic<bool> ended{false};
    std::thread run([&] {
        r = Cad({"-C1"}, Options());
        ended = true;
    });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!ResultBegun(Work("")) && !ended && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    const bool pending = ResultBegun(Work(""));
    EXPECT_EQ(::chmod(Work("").c_str(), 0555), 0);
    const std::string rest = Selection(5);
    EXPECT_EQ(::write(pipe, rest.data(), rest.size()), static_cast<ssize_t>(rest.size()));
    ::close(pipe);
    run.join();
    ASSERT_EQ(::chmod(Work("").c_str(), 0777), 0);
    ASSERT_TRUE(pending) << "the converter never began its new file";
    ASSERT_NE(r.status, testing_support::kCannotDropPrivileges);
    EXPECT_EQ(r.status, 5);
    EXPECT_EQ(r.output, kBanner + RuntimeError(5, "0060"));
    // The host finds nothing of the conversion: the placeholder (which
    // cannot be rewritten with the reason in a read-only directory), and its
    // lines aside. (The new file itself stays: nothing can be removed from a
    // read-only directory.)
    EXPECT_EQ(ReadFile(Work("jwc_temp.txt")), Placeholder());
    EXPECT_TRUE(PathExists(Work("jwc_temp.$$$")));
}

TEST_P(FaultRunWorkers, InterruptSweepOverALongRun) {
    // Missing characters cost a look-up each: a run of about half a second
    // that writes all along. Ctrl-C, and the requests to end from outside
    // (SIGTERM from a task manager or a timeout, SIGHUP from a closed
    // terminal), at delays from 0 to beyond the run's end.
    std::string missing;
    for (int i = 0; i < 100; ++i) missing += kC;
    std::string host = CrLf({"hs 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1"});
    for (int i = 0; i < 8000; ++i) host += "ch 1000 2000 1 0 \"" + missing + kA + kB + "\r\n";
    // The shorter of two runs without interruption sets the scale.
    long runMs = 0;
    std::string complete;
    for (int i = 0; i < 2; ++i) {
        Host(host);
        const auto start = std::chrono::steady_clock::now();
        RunResult r = Cad({"-C1"});
        const long ms = static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                              std::chrono::steady_clock::now() - start)
                                              .count());
        ASSERT_EQ(r.status, 0);
        runMs = i == 0 ? ms : std::min(runMs, ms);
        complete = ReadFile(Work("jwc_temp.txt"));
    }
    ASSERT_NE(complete, "");
    // Evenly from 0 to a quarter beyond the end, and closely in the first
    // milliseconds, where the session begins.
    std::set<int> delays = {1, 2, 3, 4, 5, 7, 9, 12, 16, 20};
    for (int i = 0; i < 20; ++i) delays.insert(static_cast<int>(runMs * 5 / 4 * i / 19));
    const int points = static_cast<int>(delays.size());
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
        // Ctrl-C ends with 255; the others end the program by the signal.
        const int interrupted = signal == SIGINT ? 255 : 128 + signal;
        std::map<std::string, int> states;
        for (int delay : delays) {
            SCOPED_TRACE("signal " + std::to_string(signal) + " after " + std::to_string(delay) + " ms");
            Host(host);
            RunOptions options = Options();
            options.interruptAfterMs = delay;
            options.interruptSignal = signal;
            RunResult r = Cad({"-C1"}, options);
            const HostFiles f = Look(dir_);
            const std::string state = HostState(f, host, complete);
            ASSERT_FALSE(state.empty()) << Describe(f);
            ++states[std::to_string(r.status) + " " + state];
            if (r.status == 0) {
                EXPECT_EQ(r.output, kBanner);
                EXPECT_EQ(state, "converted");
            } else if (r.status == 128 + signal && r.output.empty()) {
                // Before the program could set its handler: it never began.
                EXPECT_EQ(state, "untouched");
            } else {
                EXPECT_EQ(r.status, interrupted);
                EXPECT_TRUE(r.output.empty() || r.output == kBanner) << r.output;
            }
        }
        std::string summary;
        for (const auto& s : states) summary += " status " + s.first + ": " + std::to_string(s.second) + ";";
        std::printf("[ faults ] %s: signal %d at %d points over a run of %ld ms;%s\n", Label().c_str(), signal,
                    points, runMs, summary.c_str());
        // A good part of the points fall in the middle of the run, also where
        // the runs go faster than the ones that set the scale.
        EXPECT_GE(states[std::to_string(interrupted) + " kept aside"], 20 / 4);
    }
}

TEST_P(FaultRunWorkers, SignalAtEverySystemCall) {
    // The run stopped at each of its system calls in turn, on the way in and
    // on the way out, and sent Ctrl-C or SIGTERM there: also between moving
    // the host's file aside and creating the new one, the host's lines are
    // "jwc_temp.txt" or "jwc_temp.$$$", and no pending file stays behind.
    // (The workers are not traced; their calls go on while the converter's
    // own stop.)
    if (!testing_support::CanTraceChildren()) GTEST_SKIP() << "this system lets no test trace its child";
    const int blocks = 20;
    ASSERT_GT(2 * blocks, mojicad::kSerialTexts);  // two texts a block
    const std::string host = Selection(blocks);
    Host(host);
    RunOptions whole = Options();
    whole.signalAtSystemCall = 1 << 30;
    const RunResult complete = Cad({"-C1"}, whole);
    ASSERT_EQ(complete.status, 0);
    ASSERT_FALSE(complete.signalSent);
    const std::string converted = ReadFile(Work("jwc_temp.txt"));
    const int stops = complete.systemCallStops;
    ASSERT_GT(stops, 10);
    std::map<std::string, int> states;
    for (int stop = 0; stop < stops; ++stop) {
        for (int signal : {SIGINT, SIGTERM}) {
            SCOPED_TRACE("signal " + std::to_string(signal) + " at stop " + std::to_string(stop) + " of " +
                         std::to_string(stops));
            Host(host);
            RunOptions options = Options();
            options.signalAtSystemCall = stop;
            options.interruptSignal = signal;
            const RunResult r = Cad({"-C1"}, options);
            // With workers, waiting for them takes more or fewer calls from
            // run to run: a run may end before the stop.
            if (!r.signalSent) {
                ASSERT_GT(workers_, 1);
                ASSERT_LE(r.systemCallStops, stop);
                EXPECT_EQ(r.status, 0);
            }
            const HostFiles f = Look(dir_);
            const std::string state = HostState(f, host, converted);
            ASSERT_FALSE(state.empty()) << Describe(f);
            ++states[state];
            if (r.status == 0) {
                // The signal came as the program was leaving.
                EXPECT_EQ(state, "converted");
            } else if (signal == SIGINT) {
                EXPECT_TRUE(r.status == 255 || r.status == 128 + SIGINT) << r.status;
            } else {
                EXPECT_EQ(r.status, 128 + SIGTERM);
            }
        }
    }
    std::string summary;
    for (const auto& s : states) summary += " " + s.first + ": " + std::to_string(s.second) + ";";
    std::printf("[ faults ] %s: Ctrl-C and SIGTERM at each of %d system-call stops;%s\n", Label().c_str(), stops,
                summary.c_str());
    EXPECT_GT(states["untouched"], 0);
    EXPECT_GT(states["kept aside"], 0);
}

TEST_P(FaultRunWorkers, TerminationFromOutsideRemovesThePendingFile) {
    // SIGTERM and SIGHUP while the result is being written: the pending
    // file (hundreds of megabytes in a large run) goes, the host's lines
    // stay aside, and the parent sees the signal.
    std::string host = CrLf({"hs 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1"});
    for (int i = 0; i < 20000; ++i) host += "ch 1000 2000 1 0 \"" + Repeat(kC, 100) + kA + kB + "\r\n";
    for (int signal : {SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signal);
        Host(host);
        RunOptions options = Options();
        options.interruptSignal = signal;
        options.interruptWhen = [&] { return ResultBegun(Work("")); };
        RunResult r = Cad({"-C1"}, options);
        EXPECT_EQ(r.status, 128 + signal);
        EXPECT_EQ(r.output, kBanner);
        const HostFiles f = Look(dir_);
        EXPECT_FALSE(f.pending);
        EXPECT_EQ(f.exchangeBytes, Placeholder(kInterruptedReason));
        EXPECT_TRUE(f.asideBytes == host) << Describe(f);
    }
}

}  // namespace
