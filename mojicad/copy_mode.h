// Copy mode: the text records of the incoming exchange file replaced by
// their line records, the other records written back.
#pragma once

#include "mojicad/line_records.h"

namespace mojicad {

// Converts the text records of the incoming exchange file. The first
// kSerialTexts text records are drawn here, one after another; with more of
// them, and settings.copyWorkers above 1, the rest of the file goes through
// that many workers (mojicad/pipeline.h), written in the same order.
constexpr int kSerialTexts = 16;
void RunCopyMode(Converter& converter);

}  // namespace mojicad
