// The one exit path of every program.
#pragma once

#include <functional>
#include <stdexcept>
#include <string>

#include "util/text_file.h"

namespace util {

// Runs body with standard output attached to out. A RunStop ends the run: its
// line goes to standard output with CR LF and its status becomes the exit
// status. Standard output is flushed in every case; a failed flush is a
// run-time error (101 for a full disk). Any other exception ends the run
// the same way: std::bad_alloc as run-time error 203, the others as 217
// (kUnexpectedFailure), their text on standard error after name. Returns
// the exit status.
int RunProgram(const std::string& name, OutputBuffer& out, const std::function<int()>& body);

// A run's end that says itself what failed, for RunTool: the exit status and
// the text of the line on standard error after the program's name.
class Failure : public std::runtime_error {
public:
    Failure(int status, const std::string& message) : std::runtime_error(message), status_(status) {}
    int status() const { return status_; }

private:
    int status_;
};

// For a program whose standard output is its product (a DXF stream), where
// no message may go: runs body as RunProgram does, but every end other than
// body's return is one line on standard error, "name: " and the cause in
// words, with the same exit status as under RunProgram (a RunStop's, 203,
// 217; a Failure's own), and what is buffered for standard output is
// dropped. A failed flush of standard output at the end says so.
int RunTool(const std::string& name, OutputBuffer& out, const std::function<int()>& body);

// The top of a tool that reports its own failures (mojisvg, mojifont):
// returns what body returns; whatever exception still escapes it (no
// memory, any other) is one line on standard error, "name: " and its text,
// and the exit status failureStatus.
int EndInOneLine(const std::string& name, int failureStatus, const std::function<int()>& body);

}  // namespace util
