/*
 * Sends a program's document to standard output or into a file, the same write callback filling
 * the buffer either way. For a file, the content is flushed to disk and closed before the rename
 * puts it in the target's place.
 */
#include "drawing/output.h"

#include <utility>

#include "platform/platform.h"

namespace drawing {

namespace {

void WriteFile(const std::string& path, const std::function<void(util::OutputBuffer&)>& write) {
    platform::ReplacingFile file;
    util::OutputBuffer out;
    Doing("cannot write " + path, [&] {
        if (!file.Begin(path)) {
            // Taken at once, as a later platform call may change the last native error.
            const int error = platform::LastNativeError();
            if (file.TargetIsDirectory()) {
                throw util::Failure(platform::ErrorNumberOf(platform::IoOp::Create, error),
                                    "cannot write " + path + ": it is a directory");
            }
            util::FailIo(platform::IoOp::Create);
        }
        try {
            // The buffer takes over the open file, so the buffer has to close or abandon it.
            out.Attach(std::move(file.file()));
            write(out);
            out.FlushToDisk();
            out.Close();
            if (!file.Rename()) util::FailIo(platform::IoOp::Rename);
        } catch (...) {
            // The temporary file goes with file.
            out.Abandon();
            throw;
        }
    });
}

}  // namespace

void WriteOutput(const std::optional<std::string>& output, util::OutputBuffer& out,
                 const std::function<void(util::OutputBuffer&)>& write) {
    if (output) {
        WriteFile(*output, write);
        return;
    }
    Doing("cannot write to standard output", [&] {
        write(out);
        out.Flush();
    });
}

}  // namespace drawing
