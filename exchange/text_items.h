// The texts of an exchange file and the sizes its text types give them: read
// here once for every program that draws an exchange file's texts.
#pragma once

#include <string>

#include "exchange/records.h"
#include "util/text_file.h"

namespace exchange {

// The text type in force ("cn") from the host's tables: its character
// width, height and gap, and the scale of the group in force ("lg", "hs").
// False, with the values left as they were, for a text type or group
// without a table entry.
bool TextTypeValues(const ExchangeState& state, double& width, double& height, double& gap, double& scale);

// What an exchange file says of its texts, item by item: a horizontal or
// vertical text ("ch", "cv"), or a text type with a table entry ("cn") that
// sizes the texts after it.
struct TextItem {
    enum class Kind { Text, TextType };
    Kind kind = Kind::Text;
    // Kind::Text: the Shift-JIS text, its origin and direction vector.
    std::string text;
    double x = 0;
    double y = 0;
    double dx = 0;
    double dy = 0;
    bool vertical = false;
    // Kind::TextType: TextTypeValues of the text type now in force.
    double width = 0;
    double height = 0;
    double gap = 0;
    double scale = 0;
};

// Reads an exchange file's text items in their order. A read that fails
// ends the run by the run-time error rule.
class TextItemReader {
public:
    TextItemReader() { state_.recordCode = code::kStarted; }
    void Open(const std::string& path) { incoming_.Open(path); }
    // The next text item; false at the end of the file.
    bool Next(TextItem& item);
    void Close() { incoming_.Close(); }

private:
    util::TextFileReader incoming_;
    ExchangeState state_;
};

}  // namespace exchange
