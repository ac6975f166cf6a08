/*
 * Builds the run-time error line and throws it in a RunStop, with the reason in words attached.
 */
#include "util/run_stop.h"

#include <cstdio>

namespace util {

// Value 0 gives 0010 and 7 gives 0080, so reordering IoOp changes the printed places.
unsigned PlaceOf(platform::IoOp op) { return 0x0010u * (static_cast<unsigned>(op) + 1u); }

std::string RuntimeErrorLine(int number, unsigned place) {
    char line[64];
    std::snprintf(line, sizeof line, "Runtime error %03d at 0001:%04X.", number % 1000, place & 0xFFFFu);
    return line;
}

void FailIo(platform::IoOp op) {
    // Fetched first, before another system call can overwrite it.
    const int native = platform::LastNativeError();
    const int number = platform::ErrorNumberOf(op, native);
    throw RunStop(RunStop::Kind::RuntimeError, number, RuntimeErrorLine(number, PlaceOf(op)))
        .WithReason(platform::ErrorText(native));
}

void FailOverflow() {
    throw RunStop(RunStop::Kind::RuntimeError, 205, RuntimeErrorLine(205, kPlaceArithmetic))
        .WithReason("a number beyond the range of real numbers (about 1.7E+38)");
}

}  // namespace util
