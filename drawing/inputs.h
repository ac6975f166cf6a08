// What a drawing program draws, checked before anything is drawn or
// written: the text lines of its TEXT operands and its --file, in
// Shift-JIS, or its exchange file.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "drawing/options.h"

namespace drawing {

// Refuses an output file that is one of the run's inputs, which writing
// would replace, before anything is read or written (a usage error: "-o OUT
// is the WHAT INPUT: choose another output file"). Only a regular file
// counts: a terminal or a FIFO may well be read and written alike.
void CheckOutputIsNoInput(const std::optional<std::string>& output, const std::string& input,
                          const std::string& what);

// The text lines to draw, in Shift-JIS: the TEXT operands, then the lines
// of --file (LF or CR LF line ends), each converted from UTF-8 unless --sjis
// says it is Shift-JIS; a --file whose bytes are no UTF-8 is Shift-JIS, and
// a UTF-8 byte-order mark at its start is skipped. With --exchange none: the
// exchange file is checked to be there. Usage errors for an output that is
// an input, an exchange file with texts or with --align or --valign, a
// missing exchange file, text that is no UTF-8 and no text at all; a --file
// that fails to read ends the run with util::Failure. --sjis lines that
// look like UTF-8 get one hint on standard error, after "program: ".
std::vector<std::string> TextLines(const DrawingOptions& options, const std::string& program);

}  // namespace drawing
