#include "mojicad/line_records.h"

namespace mojicad {

namespace {

// Receives a glyph's placed contours and writes each segment as a line
// record: a closed contour's closing segment too, an open stroke's segments
// as they run. A segment starts where the one before it ended.
class SegmentWriter : public layout::PlacedSink {
public:
    explicit SegmentWriter(util::OutputBuffer& out) : out_(out) {}

    void ContourStart(layout::Point p) override { first_ = last_ = p; }
    void ContourPoint(layout::Point p) override {
        EmitSegment(last_, p);
        last_ = p;
    }
    void ContourEnd(font::ContourKind kind) override {
        if (kind == font::ContourKind::kClosed) EmitSegment(last_, first_);
    }

private:
    void EmitSegment(layout::Point p1, layout::Point p2) {
        exchange::WriteLineRecord(p1.x, p1.y, p2.x, p2.y, out_);
    }

    util::OutputBuffer& out_;
    layout::Point first_;
    layout::Point last_;
};

}  // namespace

layout::TextStyle StyleOf(const ConverterSettings& s) { return {s.width, s.height, s.step, s.pitch, s.vertical}; }

void NoteMissingCharacters(Converter& converter, std::string_view text) {
    if (converter.lineFont == nullptr) return;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const font::Character c = font::NextCharacter(text, pos);
        // A blank needs no glyph.
        if (c.code != font::kIdeographicSpace && converter.lineFont->CodePointOf(c.code) == 0) converter.missing.insert(c.code);
    }
}

void WriteTextLines(font::GlyphSource& font, std::string_view text, const layout::TextStyle& style,
                    exchange::RealPoint origin, double angle, util::OutputBuffer& out) {
    SegmentWriter writer(out);
    layout::LayoutText(font, text, style, {origin.x, origin.y}, angle, writer);
}

void LayoutText(Converter& converter, exchange::RealPoint origin, double angle) {
    ConverterSettings& s = converter.settings;
    const std::string text = s.drawText;
    s.drawText.clear();
    NoteMissingCharacters(converter, text);
    WriteTextLines(converter.font, text, StyleOf(s), origin, angle, converter.session.outgoing());
}

}  // namespace mojicad
