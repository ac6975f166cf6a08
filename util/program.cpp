#include "util/program.h"

#include <new>

#include "util/run_stop.h"

namespace util {

int RunProgram(OutputBuffer& out, const std::function<int()>& body) {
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

}  // namespace util
