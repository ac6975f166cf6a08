// The sizes a "cn" record sets for the texts after it, read from the
// exchange state; shared with mojidxf, which draws an exchange file's texts
// as copy mode does.
#pragma once

#include "exchange/records.h"
#include "layout/layout.h"

namespace mojicad {

// The text type in force's width, height and gap from the host's tables
// times the scale of the group in force (layout::TextTypeSizes). False (the
// sizes stay as they were) for a text type or group without a table entry.
inline bool TextTypeSizes(const exchange::ExchangeState& state, layout::TextStyle& style) {
    const int k = state.textType;
    const int g = state.groupNumber;
    if (k < 1 || k > 10 || g < 0 || g > 15) return false;
    layout::TextTypeSizes(state.typeWidths[k], state.typeHeights[k], state.typeSpacings[k], state.groupScales[g],
                          style);
    return true;
}

}  // namespace mojicad
