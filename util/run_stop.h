// Ending a run: one exception type, thrown where the run must stop and caught
// only in each program's main, which prints the line, flushes standard output
// and exits with the status.
#pragma once

#include <cmath>
#include <stdexcept>
#include <string>

#include "platform/platform.h"
#include "util/real_text.h"

namespace util {

class RunStop : public std::runtime_error {
public:
    enum class Kind { RuntimeError, FontNotFound };

    // line: what goes to standard output before the exit, without line end.
    RunStop(Kind kind, int status, std::string line, std::string fileName = std::string())
        : std::runtime_error(line), kind_(kind), status_(status), line_(std::move(line)),
          fileName_(std::move(fileName)) {}

    Kind kind() const { return kind_; }
    int status() const { return status_; }
    const std::string& line() const { return line_; }
    // For FontNotFound: the font file that could not be opened.
    const std::string& fileName() const { return fileName_; }
    // Why the run stopped, in words, for a message on standard error ("no
    // space left on device"); empty where only the line tells.
    const std::string& reason() const { return reason_; }
    RunStop& WithReason(std::string reason) {
        reason_ = std::move(reason);
        return *this;
    }

private:
    Kind kind_;
    int status_;
    std::string line_;
    std::string fileName_;
    std::string reason_;
};

// Where a run stopped, shown in the run-time error line: the kind of file
// operation (0010 open ... 0080 seek, 0090 the folder's lock), arithmetic, or
// memory.
constexpr unsigned kPlaceArithmetic = 0x0100;
constexpr unsigned kPlaceMemory = 0x0110;
// Any other failure that ends a run (a thread or another resource the
// system refuses): run-time error 217, at its own place.
constexpr int kUnexpectedFailure = 217;
constexpr unsigned kPlaceOther = 0x0120;
unsigned PlaceOf(platform::IoOp op);

// "Runtime error NNN at 0001:XXXX." for the error number and the place.
std::string RuntimeErrorLine(int number, unsigned place);

// Throws the run-time error of the last failed operation of kind op.
[[noreturn]] void FailIo(platform::IoOp op);
// Throws run-time error 205: a real number beyond the real type's range.
[[noreturn]] void FailOverflow();

// x itself when it lies within the real type's range; beyond it (or not a
// number) the run ends with run-time error 205, floating-point overflow, as
// the real type's arithmetic does where such a result arises. Inline: the
// converter tests five results for every point.
inline double InRealRange(double x) {
    if (!(std::fabs(x) <= kRealMax)) FailOverflow();
    return x;
}

}  // namespace util
