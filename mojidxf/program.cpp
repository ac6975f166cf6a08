#include "mojidxf/program.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <thread>

#include "drawing/draw.h"
#include "drawing/inputs.h"
#include "drawing/options.h"
#include "drawing/output.h"
#include "layout/layout.h"
#include "layout/text_options.h"
#include "platform/platform.h"
#include "util/ordered_map.h"
#include "util/files.h"
#include "util/run_stop.h"
#include "writers/dxf.h"
#include "writers/glyph_collector.h"
#include "writers/paths.h"

namespace mojidxf {

using writers::Contour;
using writers::DxfDocument;
using writers::DxfOptions;
using writers::DxfVersion;

namespace {

// The most threads that format a file.
constexpr int kMaxWorkers = 4;

// The --help text; the options' lines other than the DXF ones are every
// drawing program's.
std::string Usage() {
    return std::string("usage: mojidxf [options] TEXT... > out.dxf\n"
                       "       mojidxf --exchange FILE [options] > out.dxf\n"
                       "Writes text as the closed outline polylines of its glyphs (1 unit = 1 mm), or in\n"
                       "a line font as open polylines, one per line of the font.\n") +
           drawing::OptionsHelp("  --layer NAME          layer of the entities (default TEXT)\n"
                                "  --color N             ACI color 0 to 256 (default 7)\n"
                                "  --r12                 R12 (AC1009) POLYLINE entities instead of R2000 (AC1015) LWPOLYLINE\n"
                                "  --fill                each glyph also as a solid HATCH (R2000 only; not for a\n"
                                "                        line font)\n");
}

using layout::Native;
using layout::UsageError;

struct Options {
    drawing::DrawingOptions drawing;
    DxfOptions dxf;
};

Options ReadOptions(const std::vector<std::string>& args) {
    Options o;
    layout::OptionWords words(args);
    while (words.Next()) {
        if (drawing::ReadDrawingOption(words, o.drawing)) continue;
        const std::string& name = words.name();
        if (name == "--fill") {
            o.dxf.fill = words.flag();
        } else if (name == "--r12") {
            words.flag();
            o.dxf.version = DxfVersion::R12;
        } else if (name == "--layer") {
            o.dxf.layer = words.value();
            if (o.dxf.layer.empty() || o.dxf.layer.find_first_of("<>/\\\":;?*|=`,\r\n") != std::string::npos) {
                throw UsageError("--layer: \"" + Native(o.dxf.layer) + "\" is no layer name");
            }
        } else if (name == "--color") {
            const std::string text = words.value();
            const double color = layout::OptionNumberIn(name, text, 0, 256);
            if (color != std::trunc(color)) throw UsageError(name + ": " + text + " is no whole number");
            o.dxf.color = static_cast<int>(color);
        } else {
            layout::RefuseUnknownOption(words);
        }
    }
    o.drawing.texts = words.operands();
    return o;
}

// Hands each glyph to the document; a line font's strokes that continue one
// another as one polyline.
class GlyphCollector : public writers::GlyphCollector {
public:
    explicit GlyphCollector(DxfDocument& document) : document_(document) {}

private:
    void OnGlyph(Contour* contours, std::size_t count, const std::vector<bool>& closed) override {
        if (std::find(closed.begin(), closed.end(), false) == closed.end()) {
            document_.AddGlyph(contours, count, closed);
            return;
        }
        strokes_.clear();
        for (std::size_t k = 0; k < count; ++k) strokes_.contours.push_back(std::move(contours[k]));
        strokes_.closed = closed;
        writers::JoinStrokes(strokes_);
        document_.AddGlyph(strokes_.contours, strokes_.closed);
    }

    DxfDocument& document_;
    writers::GlyphPaths strokes_;
};

int Run(const std::vector<std::string>& args, const std::string& programDirectory, util::OutputBuffer& out) {
    const Options o = ReadOptions(args);
    if (o.drawing.help) {
        out.Append(Usage());
        return 0;
    }
    if (o.dxf.fill && o.dxf.version == DxfVersion::R12) {
        throw UsageError("--fill needs R2000: R12 has no HATCH (leave out --r12)");
    }
    for (const std::string* font : {&o.drawing.text.fontBase, o.drawing.fallback ? &*o.drawing.fallback : nullptr}) {
        if (o.dxf.fill && font != nullptr && util::IsLineFontName(*font)) {
            throw UsageError("--fill fills closed outlines, and the line font " + *font +
                             " has open strokes only (leave out --fill, or take a stroke font)");
        }
    }
    const std::vector<std::string> lines = drawing::TextLines(o.drawing, "mojidxf");

    DxfOptions dxf = o.dxf;
    // The entities of a large text are formatted side by side.
    dxf.workers = util::WorkerCount(std::getenv("MOJIDXF_THREADS"), std::thread::hardware_concurrency(), kMaxWorkers);
    DxfDocument document(dxf);
    GlyphCollector collector(document);
    const std::set<font::GlyphCode> missing = drawing::Draw(o.drawing, lines, programDirectory, collector);
    drawing::WriteOutput(o.drawing.output, out, [&](util::OutputBuffer& into) { document.Write(into); });
    drawing::ReportMissingCharacters("mojidxf", o.drawing, missing);
    return 0;
}

}  // namespace

int DxfMain(const std::vector<std::string>& args, const std::string& programDirectory, util::OutputBuffer& out) {
    try {
        return Run(args, programDirectory, out);
    } catch (const UsageError& error) {
        platform::WriteStandardError(std::string("mojidxf: ") + error.what());
        return 2;
    }
}

}  // namespace mojidxf
