#include "util/program.h"

#include <exception>
#include <new>

#include "util/run_stop.h"

namespace util {

int RunProgram(const std::string& name, OutputBuffer& out, const std::function<int()>& body) {
    out.Attach(platform::File::StandardOutput());
    int status;
    std::string line;
    try {
        status = body();
        out.Flush();
        return status;
    } catch (const RunStop& stop) {
        status = stop.status();
        line = stop.line();
    } catch (const std::bad_alloc&) {
        status = 203;  // heap overflow
        line = RuntimeErrorLine(status, kPlaceMemory);
    } catch (const std::exception& e) {
        // Whatever else the system refuses (a thread that cannot start):
        // the same kind of end, its cause on standard error.
        status = kUnexpectedFailure;
        line = RuntimeErrorLine(status, kPlaceOther);
        platform::WriteStandardError(name + ": run-time error " + std::to_string(status) + ": " + e.what());
    }
    try {
        out.AppendLine(line);
        out.Flush();
    } catch (const RunStop& failed) {
        // Standard output itself failed. A stop that would end in order (the
        // font's not-found line) must not report success without its line.
        if (status == 0) status = failed.status();
    }
    return status;
}

int RunTool(const std::string& name, OutputBuffer& out, const std::function<int()>& body) {
    out.Attach(platform::File::StandardOutput());
    int status;
    std::string message;
    try {
        try {
            status = body();
        } catch (...) {
            // What is buffered of a stream that cannot be complete is dropped.
            out.Abandon();
            throw;
        }
        try {
            out.Flush();
        } catch (const RunStop& stop) {
            throw Failure(stop.status(), "cannot write to standard output: " + stop.reason());
        }
        return status;
    } catch (const Failure& failure) {
        status = failure.status();
        message = failure.what();
    } catch (const RunStop& stop) {
        status = stop.status() != 0 ? stop.status() : 1;
        message = stop.reason().empty() ? stop.line() : stop.reason();
    } catch (const std::bad_alloc&) {
        status = 203;
        message = "out of memory";
    } catch (const std::exception& e) {
        status = kUnexpectedFailure;
        message = "run-time error " + std::to_string(status) + ": " + e.what();
    }
    platform::WriteStandardError(name + ": " + message);
    return status;
}

int EndInOneLine(const std::string& name, int failureStatus, const std::function<int()>& body) {
    try {
        return body();
    } catch (const std::bad_alloc&) {
        platform::WriteStandardError(name + ": out of memory");
    } catch (const std::exception& e) {
        platform::WriteStandardError(name + ": " + e.what());
    }
    return failureStatus;
}

}  // namespace util
