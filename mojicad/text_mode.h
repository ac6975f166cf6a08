// Text mode: the command-line text drawn as line records.
#pragma once

#include "mojicad/line_records.h"

namespace mojicad {

// Draws the command-line text at the host's point 1.
void RunTextMode(Converter& converter);

}  // namespace mojicad
