// The one exit path of both programs.
#pragma once

#include <functional>

#include "util/text_file.h"

namespace util {

// Runs body with standard output attached to out. A RunStop ends the run: its
// line goes to standard output with CR LF and its status becomes the exit
// status. Standard output is flushed in every case; a failed flush is a
// run-time error (101 for a full disk). Returns the exit status.
int RunProgram(OutputBuffer& out, const std::function<int()>& body);

}  // namespace util
