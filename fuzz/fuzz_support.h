// Helpers shared by the fuzz targets: a working directory of the process's
// own, whole files in and out, capturing what a writer puts into an
// OutputBuffer, and the failure report that libFuzzer counts as a crash.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "util/text_file.h"

namespace fuzz_support {

// A fresh directory for this process (under $TMPDIR, else /tmp), made at the
// first call and removed with everything in it when the process exits
// normally. Ends without a separator.
const std::string& WorkDirectory();

// Replaces path's contents by bytes; any failure aborts the process.
void WriteBytes(const std::string& path, std::string_view bytes);
std::string ReadBytes(const std::string& path);
// Removes a file if it exists.
void RemovePath(const std::string& path);

// What write puts into an OutputBuffer attached to a file, after Close.
std::string Capture(const std::function<void(util::OutputBuffer&)>& write);

// Prints "property failed: " and the message to standard error and aborts,
// which libFuzzer reports as a crash with the input that caused it.
[[noreturn]] void Fail(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Splits data at the first byte `separator`: the part before it and the part
// after it (empty when the byte does not occur).
void SplitAt(std::string_view data, char separator, std::string_view& before, std::string_view& after);

// The lines of a text file as the programs read them: a line ends at CR, an
// LF right after the CR belongs to it (with lineFeedEnds, as in a
// configuration file, an LF alone ends a line too); each keeps its first 255
// bytes; the file ends at its end or at the first Ctrl-Z.
std::vector<std::string> TextFileLines(std::string_view bytes, bool lineFeedEnds = false);

// Bytes as a printable C string literal body, for failure messages.
std::string Escaped(std::string_view bytes, std::size_t limit = 400);

}  // namespace fuzz_support

#define FUZZ_CHECK(condition, ...)                               \
    do {                                                         \
        if (!(condition)) ::fuzz_support::Fail(__VA_ARGS__);     \
    } while (0)
