// The programs' one exit path: what each kind of end puts on standard output
// and standard error, and the status.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <new>
#include <stdexcept>
#include <string>
#include <system_error>

#include "tests/test_support.h"
#include "util/program.h"
#include "util/run_stop.h"

namespace {

using testing_support::ReadFile;
using testing_support::TempDir;

// What one captured run leaves: the value that run returned, and the full text of the two files
// that stood in for descriptors 1 and 2.
struct Ended {
    int status;
    std::string output;
    std::string errors;
};

// Runs run with standard output and standard error in files.
Ended Captured(const std::function<int()>& run) {
    // Declared first so that the directory outlives the reading of both files in the return
    // statement.
    TempDir dir;
    // Text still held by stdio must go out to the real streams now; flushed later, it would land
    // in the capture files.
    std::fflush(stdout);
    std::fflush(stderr);
    // These copies are the way back to the real streams once dup2 has pointed 1 and 2 at the
    // files.
    const int savedOut = ::dup(1);
    const int savedErr = ::dup(2);
    const int out = ::open((dir / "out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = ::open((dir / "err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    EXPECT_TRUE(savedOut >= 0 && savedErr >= 0 && out >= 0 && err >= 0);
    ::dup2(out, 1);
    ::dup2(err, 2);
    const int status = run();
    ::dup2(savedOut, 1);
    ::dup2(savedErr, 2);
    // Descriptors 1 and 2 are duplicates of their own, so closing the saved copies leaves the
    // restored streams open.
    for (int fd : {savedOut, savedErr, out, err}) ::close(fd);
    return {status, ReadFile(dir / "out"), ReadFile(dir / "err")};
}

// Runs the exit path of a program (RunProgram) or of mojidxf (RunTool).
Ended RunWith(bool tool, const std::function<int()>& body) {
    return Captured([&] {
        util::OutputBuffer buffer;
        // The text is appended before body runs, so a failing body leaves output pending. What
        // then reaches standard output shows how each exit path treats it: RunProgram is expected
        // to write it, RunTool to drop it.
        const auto withOutput = [&] {
            buffer.Append("partial\r\n");
            return body();
        };
        return tool ? util::RunTool("mojidxf", buffer, withOutput) : util::RunProgram("mojixy", buffer, withOutput);
    });
}

TEST(ProgramEnd, EachKindOfEndHasItsStatusAndItsLines) {
    struct Case {
        const char* name;
        std::function<int()> body;
        int status;
        std::string programOutput;  // RunProgram: standard output
        std::string programErrors;
        std::string toolErrors;  // RunTool: standard error; standard output keeps nothing
    };
    // The return after each throw gives the lambda the type int, which the body field needs; with
    // a throw alone it would deduce void. The wording for EAGAIN is fetched at run time, since it
    // differs between platforms.
    const Case cases[] = {
        {"a full disk", [] { errno = ENOSPC; util::FailIo(platform::IoOp::Write); return 0; }, 101,
         "partial\r\nRuntime error 101 at 0001:0040.\r\n", "", "mojidxf: no space left on device\n"},
        {"a context", [] { throw util::Failure(5, "cannot write out.dxf: permission denied"); return 0; }, 5,
         "", "", "mojidxf: cannot write out.dxf: permission denied\n"},
        {"overflow", [] { util::FailOverflow(); return 0; }, 205, "partial\r\nRuntime error 205 at 0001:0100.\r\n",
         "", "mojidxf: a number beyond the range of real numbers (about 1.7E+38)\n"},
        {"memory", [] { throw std::bad_alloc(); return 0; }, 203, "partial\r\nRuntime error 203 at 0001:0110.\r\n",
         "", "mojidxf: out of memory\n"},
        {"a thread refused",
         [] { throw std::system_error(EAGAIN, std::generic_category(), "thread"); return 0; }, 217,
         "partial\r\nRuntime error 217 at 0001:0120.\r\n",
         "mojixy: run-time error 217: thread: " + std::system_error(EAGAIN, std::generic_category()).code().message() +
             "\n",
         "mojidxf: run-time error 217: thread: " + std::system_error(EAGAIN, std::generic_category()).code().message() +
             "\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An empty programOutput keeps a case for RunTool alone, as with "a context"; its
        // programErrors is then not compared.
        if (!c.programOutput.empty()) {
            const Ended program = RunWith(false, c.body);
            EXPECT_EQ(program.status, c.status);
            EXPECT_EQ(program.output, c.programOutput);
            EXPECT_EQ(program.errors, c.programErrors);
        }
        const Ended tool = RunWith(true, c.body);
        EXPECT_EQ(tool.status, c.status);
        EXPECT_EQ(tool.output, "");
        EXPECT_EQ(tool.errors, c.toolErrors);
    }
    // An orderly end: the output whole, nothing on standard error.
    for (bool tool : {false, true}) {
        const Ended ok = RunWith(tool, [] { return 0; });
        EXPECT_EQ(ok.status, 0);
        EXPECT_EQ(ok.output, "partial\r\n");
        EXPECT_EQ(ok.errors, "");
    }
}

// The 9 passed in is the status for exceptions only: a body returning 3 ends with 3 and no
// message, while one that throws ends with 9 and a single line of name and reason.
TEST(EndInOneLine, WhatEscapesIsOneLineWithTheGivenStatus) {
    struct Case {
        const char* name;
        std::function<int()> body;
        int status;
        std::string errors;
    };
    const Case cases[] = {
        {"a return", [] { return 3; }, 3, ""},
        {"memory", []() -> int { throw std::bad_alloc(); }, 9, "mojisvg: out of memory\n"},
        {"another exception", []() -> int { throw std::runtime_error("no thread"); }, 9, "mojisvg: no thread\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Ended ended = Captured([&] { return util::EndInOneLine("mojisvg", 9, c.body); });
        EXPECT_EQ(ended.status, c.status);
        EXPECT_EQ(ended.output, "");
        EXPECT_EQ(ended.errors, c.errors);
    }
}

}  // namespace
