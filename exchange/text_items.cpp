/*
 * Reads records into one shared ExchangeState until one is a text or a usable text type, then
 * copies its values from that state into the caller's item.
 */
#include "exchange/text_items.h"

namespace exchange {

bool TextTypeValues(const ExchangeState& state, double& width, double& height, double& gap, double& scale) {
    const int k = state.textType;
    const int g = state.groupNumber;
    // Both numbers index the state's tables directly, so they are checked before any output is
    // assigned.
    if (k < 1 || k > 10 || g < 0 || g > 15) return false;
    width = state.typeWidths[k];
    height = state.typeHeights[k];
    gap = state.typeSpacings[k];
    scale = state.groupScales[g];
    return true;
}

bool TextItemReader::Next(TextItem& item) {
    while (state_.recordCode != code::kEndOfFile) {
        ReadRecord(state_, incoming_);
        const RecordCode rc = state_.recordCode;
        if (rc == code::kHorizontalText || rc == code::kVerticalText) {
            item.kind = TextItem::Kind::Text;
            item.text = state_.recordText;
            item.x = state_.recordValues[1];
            item.y = state_.recordValues[2];
            item.dx = state_.recordValues[3];
            item.dy = state_.recordValues[4];
            item.vertical = rc == code::kVerticalText;
            return true;
        }
        // A type without a table entry is passed over and the loop reads on; a reused item then
        // keeps its earlier sizes.
        if (rc == code::kTextType && TextTypeValues(state_, item.width, item.height, item.gap, item.scale)) {
            item.kind = TextItem::Kind::TextType;
            return true;
        }
    }
    return false;
}

}  // namespace exchange
