#include "util/run_stop.h"

#include <cstdio>

namespace util {

std::string RuntimeErrorLine(int number, platform::IoOp op) {
    char line[64];
    std::snprintf(line, sizeof line, "Runtime error %03d at 0001:%04X.", number % 1000,
                  0x0010u * (static_cast<unsigned>(op) + 1u));
    return line;
}

void FailIo(platform::IoOp op) { FailWith(platform::LastErrorNumber(op), op); }

void FailWith(int number, platform::IoOp op) {
    throw RunStop(RunStop::Kind::RuntimeError, number, RuntimeErrorLine(number, op));
}

}  // namespace util
