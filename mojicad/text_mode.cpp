/*
 * Reads records until the end-of-file one and only then lays out the text, from the host point
 * state holds by then.
 */
#include "mojicad/text_mode.h"

namespace mojicad {

void RunTextMode(Converter& converter) {
    exchange::ExchangeState& state = converter.state;
    do {
        exchange::ReadRecord(state, converter.session.incoming());
    } while (state.recordCode != exchange::code::kEndOfFile);
    LayoutText(converter, state.hostPoints[1], layout::DefaultAngle(converter.settings.vertical));
}

}  // namespace mojicad
