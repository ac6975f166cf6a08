// A drawing program's steps that may fail at run time, and where its
// document goes: a file replaced only when complete, or standard output.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "util/program.h"
#include "util/run_stop.h"
#include "util/text_file.h"

namespace drawing {

// Runs step; a run-time stop in it (a read or a write that failed) ends the
// run with a line that says what failed and why (util::Failure, the stop's
// status).
template <typename Step>
void Doing(const std::string& what, Step step) {
    try {
        step();
    } catch (const util::RunStop& stop) {
        if (stop.kind() != util::RunStop::Kind::RuntimeError) throw;
        throw util::Failure(stop.status(), what + ": " + (stop.reason().empty() ? stop.line() : stop.reason()));
    }
}

// Writes the document (write formats it into the buffer it is given) to
// output, through a temporary file beside it that replaces output only when
// complete, forced to disk first; an interrupt or a failure removes it. A
// device or a FIFO is written into directly. Without output, into out,
// standard output, which is flushed.
void WriteOutput(const std::optional<std::string>& output, util::OutputBuffer& out,
                 const std::function<void(util::OutputBuffer&)>& write);

}  // namespace drawing
