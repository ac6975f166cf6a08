// The names that a program's "-o FILE" may be given, each tried on the built
// program: a new name, a file of its own permissions, symbolic links, a FIFO,
// a device, a directory, a size limit below the output's size; what is found
// there afterwards, and that no temporary file stays beside it. Shared by the
// tests of the programs that write a file through platform::ReplacingFile.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "tests/test_support.h"

namespace output_targets {

using testing_support::ListDir;
using testing_support::ReadFile;
using testing_support::RunOptions;
using testing_support::RunResult;
using testing_support::WriteFile;

struct Program {
    std::string path;               // the built program
    std::vector<std::string> args;  // its arguments, without "-o FILE"
    std::string cwd;                // where it runs; the targets are made in cwd/targets
    std::string outputName;         // the file name given to -o, in cwd/targets
    int writeFailureStatus;         // its status when a write fails
};

inline RunResult RunWith(const Program& p, const std::vector<std::string>& extra, RunOptions options = {}) {
    std::vector<std::string> args = p.args;
    args.insert(args.end(), extra.begin(), extra.end());
    options.cwd = p.cwd;
    options.env = {"LC_ALL=C"};
    options.captureStderr = true;
    options.timeoutMs = 60000;
    return testing_support::Run(p.path, args, options);
}

// What lstat finds: the file type bits, 0 where the name is missing.
inline mode_t TypeOf(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0 ? st.st_mode & S_IFMT : 0;
}

inline mode_t PermissionsOf(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

inline std::string LinkText(const std::string& path) {
    char text[4096];
    const ssize_t n = ::readlink(path.c_str(), text, sizeof text);
    return n > 0 ? std::string(text, static_cast<std::size_t>(n)) : std::string();
}

// What the name holds, links followed; "(nothing)" where it leads nowhere.
inline std::string Contents(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 ? ReadFile(path) : "(nothing)";
}

// The names ending in ".tmp" in the directory and the folders in it.
inline std::vector<std::string> Temporaries(const std::string& dir) {
    std::vector<std::string> found;
    std::error_code error;
    for (auto it = std::filesystem::recursive_directory_iterator(dir, error);
         it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".tmp") == 0) found.push_back(it->path().string());
    }
    return found;
}

// Runs the program with -o target, target a FIFO, while this test reads
// it. The FIFO is open for reading before the run, so that the program's
// open does not wait, and the bytes are taken until the program has ended
// and the FIFO holds no more; a program that never opens it (that puts a
// file in its place) leaves nothing to wait for.
inline RunResult RunIntoFifo(const Program& p, const std::string& target, const std::string& fifo,
                             std::string& received) {
    const int fd = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    EXPECT_GE(fd, 0);
    if (fd < 0) return RunResult();
    std::atomic<bool> ended{false};
    std::thread reader([&] {
        char block[4096];
        for (;;) {
            const bool last = ended;  // read before the bytes: none come after
            const ssize_t n = ::read(fd, block, sizeof block);
            if (n > 0) {
                received.append(block, static_cast<std::size_t>(n));
                continue;
            }
            if (last) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });
    const RunResult r = RunWith(p, {"-o", target});
    ended = true;
    reader.join();
    ::close(fd);
    return r;
}

// Every kind of target, one case each: the program's output goes where the
// name leads, the name keeps its kind, and no temporary file stays.
inline void ExpectEachTargetWrittenInPlace(const Program& p) {
    const RunResult reference = RunWith(p, {});
    ASSERT_EQ(reference.status, 0) << reference.errors;
    const std::string expected = reference.output;
    ASSERT_GT(expected.size(), 100u);

    const std::string dir = p.cwd + "/targets";
    const std::string out = dir + "/" + p.outputName;
    const std::string given = "targets/" + p.outputName;
    const std::string elsewhere = dir + "/elsewhere";

    // The null device: /dev/null itself only where the program cannot
    // replace it, should it take it for a file; the superuser's runs get a
    // device node of their own, where the system lets one be made and used.
    const bool ownDevice = ::geteuid() == 0;
    const std::string nullDevice = ownDevice ? dir + "/null" : "/dev/null";
    bool skipCase = false;

    enum class How { Plain, Fifo, PlantedPidName };
    struct Case {
        const char* name;
        std::function<void()> make;
        std::string target;  // given to -o
        How how;
        bool fails;
        std::function<void(const RunResult&, const std::string& received)> check;
    };
    const Case cases[] = {
        {"a new name", [] {}, given, How::Plain, false,
         [&](const RunResult&, const std::string&) {
             EXPECT_EQ(TypeOf(out), S_IFREG);
             EXPECT_EQ(Contents(out), expected);
         }},
        {"an existing file of mode 0600",
         [&] {
             WriteFile(out, "old");
             ASSERT_EQ(::chmod(out.c_str(), 0600), 0);
         },
         given, How::Plain, false,
         [&](const RunResult&, const std::string&) {
             EXPECT_EQ(TypeOf(out), S_IFREG);
             EXPECT_EQ(PermissionsOf(out), 0600u);
             EXPECT_EQ(Contents(out), expected);
         }},
        {"a symbolic link to a file elsewhere",
         [&] {
             WriteFile(elsewhere + "/real", "old");
             ASSERT_EQ(::chmod((elsewhere + "/real").c_str(), 0640), 0);
             ASSERT_EQ(::symlink("elsewhere/real", out.c_str()), 0);
         },
         given, How::Plain, false,
         [&](const RunResult&, const std::string&) {
             EXPECT_EQ(TypeOf(out), S_IFLNK);
             EXPECT_EQ(LinkText(out), "elsewhere/real");
             EXPECT_EQ(Contents(elsewhere + "/real"), expected);
             EXPECT_EQ(PermissionsOf(elsewhere + "/real"), 0640u);
         }},
        {"a symbolic link to a name not there yet",
         [&] { ASSERT_EQ(::symlink("elsewhere/new", out.c_str()), 0); }, given, How::Plain, false,
         [&](const RunResult&, const std::string&) {
             EXPECT_EQ(TypeOf(out), S_IFLNK);
             EXPECT_EQ(Contents(elsewhere + "/new"), expected);
         }},
        {"a FIFO", [&] { ASSERT_EQ(::mkfifo(out.c_str(), 0600), 0); }, given, How::Fifo, false,
         [&](const RunResult&, const std::string& received) {
             EXPECT_EQ(TypeOf(out), S_IFIFO);
             EXPECT_EQ(received, expected);
         }},
        {"a null device",
         [&] {
             if (!ownDevice) return;
             const int fd = ::mknod(nullDevice.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0
                                ? ::open(nullDevice.c_str(), O_WRONLY)
                                : -1;
             skipCase = fd < 0;
             if (fd >= 0) ::close(fd);
         },
         ownDevice ? "targets/null" : "/dev/null", How::Plain, false,
         [&](const RunResult&, const std::string&) {
             EXPECT_EQ(TypeOf(nullDevice), S_IFCHR);
             const std::vector<std::string> names =
                 ownDevice ? std::vector<std::string>{"elsewhere", "null"} : std::vector<std::string>{"elsewhere"};
             EXPECT_EQ(ListDir(dir), names);
         }},
        {"a directory",
         [&] {
             ASSERT_EQ(::mkdir(out.c_str(), 0755), 0);
         },
         given, How::Plain, true,
         [&](const RunResult& r, const std::string&) {
             EXPECT_EQ(TypeOf(out), S_IFDIR);
             EXPECT_EQ(ListDir(out), std::vector<std::string>{});
             EXPECT_NE(r.errors.find(given + ": it is a directory"), std::string::npos) << r.errors;
         }},
        // The name a temporary file of this program once had, taken by a
        // link to someone else's file: neither followed nor removed.
        {"OUT.<pid>.tmp planted as a link",
         [&] {
             WriteFile(elsewhere + "/victim", "victim");
             WriteFile(out, "old");
         },
         given, How::PlantedPidName, false,
         [&](const RunResult&, const std::string&) {
             EXPECT_EQ(Contents(out), expected);
             EXPECT_EQ(TypeOf(out), S_IFREG);
             EXPECT_EQ(Contents(elsewhere + "/victim"), "victim");
             const std::vector<std::string> names = ListDir(dir);
             ASSERT_EQ(names.size(), 3u);  // elsewhere, OUT, the link
             const std::string link = dir + "/" + names[2];
             EXPECT_EQ(names[2].rfind(p.outputName + ".", 0), 0u) << names[2];
             EXPECT_EQ(TypeOf(link), S_IFLNK);
             EXPECT_EQ(LinkText(link), "elsewhere/victim");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(dir);
        ASSERT_TRUE(std::filesystem::create_directories(elsewhere));
        skipCase = false;
        c.make();
        if (::testing::Test::HasFatalFailure()) return;
        if (skipCase) {
            std::printf("[ skipped ] %s: no device node of the test's own can be made and used here\n", c.name);
            continue;
        }
        std::string received;
        RunResult r;
        if (c.how == How::Fifo) {
            r = RunIntoFifo(p, c.target, out, received);
        } else if (c.how == How::PlantedPidName) {
            // The shell puts the link under its own process number, which
            // the program keeps when the shell becomes it.
            std::vector<std::string> args = {
                "-c", "ln -s elsewhere/victim '" + given + "'.$$.tmp && exec \"$0\" \"$@\"", p.path};
            args.insert(args.end(), p.args.begin(), p.args.end());
            args.insert(args.end(), {"-o", c.target});
            RunOptions options;
            options.cwd = p.cwd;
            options.env = {"LC_ALL=C"};
            options.captureStderr = true;
            options.timeoutMs = 60000;
            r = testing_support::Run("/bin/sh", args, options);
        } else {
            r = RunWith(p, {"-o", c.target});
        }
        ASSERT_FALSE(r.timedOut);
        if (c.fails) {
            EXPECT_NE(r.status, 0);
            EXPECT_LT(r.status, 128) << "killed by a signal";
        } else {
            EXPECT_EQ(r.status, 0) << r.errors;
            EXPECT_EQ(r.errors, "");
            EXPECT_EQ(r.output, "");
        }
        c.check(r, received);
        std::vector<std::string> temporaries = Temporaries(dir);
        if (c.how == How::PlantedPidName && !temporaries.empty()) temporaries.erase(temporaries.begin());
        EXPECT_EQ(temporaries, std::vector<std::string>{});
    }
    std::filesystem::remove_all(dir);
}

// A file size limit (RLIMIT_FSIZE, SIGXFSZ at its default action) below the
// output's size: the program fails as on a full disk, not killed by the
// signal, and leaves the old file as it was and no temporary one; at the
// output's size it succeeds.
inline void ExpectSizeLimitKeepsTheOldFile(const Program& p) {
    const RunResult reference = RunWith(p, {});
    ASSERT_EQ(reference.status, 0) << reference.errors;
    const long long size = static_cast<long long>(reference.output.size());
    ASSERT_GT(size, 200);
    const std::string dir = p.cwd + "/targets";
    const std::string out = dir + "/" + p.outputName;
    const std::string given = "targets/" + p.outputName;
    for (const long long limit : {size / 2, size - 1, size}) {
        SCOPED_TRACE("size limit " + std::to_string(limit) + " of " + std::to_string(size));
        std::filesystem::remove_all(dir);
        ASSERT_TRUE(std::filesystem::create_directories(dir));
        WriteFile(out, "old");
        RunOptions options;
        options.fileSizeLimit = limit;
        const RunResult r = RunWith(p, {"-o", given}, options);
        if (limit >= size) {
            EXPECT_EQ(r.status, 0) << r.errors;
            EXPECT_EQ(Contents(out), reference.output);
        } else {
            EXPECT_EQ(r.status, p.writeFailureStatus) << r.errors;
            EXPECT_NE(r.errors.find("cannot write " + given), std::string::npos) << r.errors;
            EXPECT_EQ(Contents(out), "old");
        }
        EXPECT_EQ(ListDir(dir), std::vector<std::string>{p.outputName});
    }
    std::filesystem::remove_all(dir);
}

}  // namespace output_targets
