// The text options of the programs that draw a text from their command line.
//
// The input's NUL-separated parts are the arguments. Each option is handed
// to ReadTextOption; of the others "--value" takes a value, "--refuse" is
// refused as unknown, and the rest are flags of the program's own.
//
// Checked: a usage error names the option it is about (a run stop comes
// only from a direction whose slope is beyond the real type's range); what
// is accepted lies in the documented ranges (width and height 0.01 to 1000,
// step 0 to 1000, slant within 60 degrees, every number finite); the style
// takes the width for a height or a step no option gives (and for a step of
// 0); --align and --valign take their words alone; with the operands as
// the block's lines, the first line starts at the origin unless the
// alignment moves it, the further ones (and a moved first one) within the
// real type's range, or the run stops with run-time error 205; and
// "--name=value" reads as "--name value" does.
#include <cmath>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "layout/text_options.h"
#include "util/real_text.h"
#include "util/run_stop.h"
#include "util/trig.h"

namespace {

using fuzz_support::Escaped;

constexpr double kMaxPitch = 60 * util::kPi / 180 * (1 + 1e-15);

bool Within(double v, double low, double high) { return std::isfinite(v) && v >= low && v <= high; }

std::vector<std::string> Arguments(std::string_view input) {
    std::vector<std::string> args;
    if (input.empty()) return args;
    std::size_t pos = 0;
    for (;;) {
        const std::size_t nul = input.find('\0', pos);
        args.emplace_back(input.substr(pos, nul == std::string_view::npos ? nul : nul - pos));
        if (nul == std::string_view::npos) break;
        pos = nul + 1;
    }
    return args;
}

struct Reading {
    layout::TextOptions options;
    std::vector<std::string> operands;
    bool refused = false;
    // The options given as "--name=value" whose value ReadTextOption took.
    std::set<std::size_t> joined;
};

bool StartsWith(const std::string& text, const std::string& start) { return text.compare(0, start.size(), start) == 0; }

Reading Read(const std::vector<std::string>& args) {
    Reading r;
    layout::OptionWords words(args);
    std::string name;
    try {
        while (words.Next()) {
            name = words.name();
            const std::size_t index = static_cast<std::size_t>(&words.word() - args.data());
            FUZZ_CHECK(index < args.size(), "the option's word is no argument");
            if (layout::ReadTextOption(words, r.options)) {
                if (words.word() != name && name != "--vertical") r.joined.insert(index);
                continue;
            }
            FUZZ_CHECK(StartsWith(words.word(), name), "name \"%s\" of \"%s\"", Escaped(name).c_str(),
                       Escaped(words.word()).c_str());
            if (name == "--value") {
                words.value();
            } else if (name == "--refuse") {
                name = "unknown option " + words.word() + " (";
                layout::RefuseUnknownOption(words);
            }
        }
    } catch (const layout::UsageError& error) {
        const std::string message = error.what();
        FUZZ_CHECK(StartsWith(message, name), "\"%s\" about %s", Escaped(message).c_str(), Escaped(name).c_str());
        r.refused = true;
        return r;
    } catch (const util::RunStop& stop) {
        // A direction whose slope lies beyond the real type's range.
        FUZZ_CHECK(stop.status() == 205 && name == "--direction", "run stop %d at %s", stop.status(),
                   Escaped(name).c_str());
        r.refused = true;
        return r;
    }
    r.operands = words.operands();
    return r;
}

void CheckAccepted(const layout::TextOptions& o, const std::vector<std::string>& lines) {
    FUZZ_CHECK(Within(o.width, 0.01, 1000), "width %.17g", o.width);
    FUZZ_CHECK(!o.height || Within(*o.height, 0.01, 1000), "height %.17g", *o.height);
    FUZZ_CHECK(!o.step || Within(*o.step, 0, 1000), "step %.17g", *o.step);
    FUZZ_CHECK(Within(o.pitch, -kMaxPitch, kMaxPitch), "pitch %.17g", o.pitch);
    FUZZ_CHECK(!o.angle || std::isfinite(*o.angle), "angle %.17g", *o.angle);
    FUZZ_CHECK(std::isfinite(o.origin.x) && std::isfinite(o.origin.y), "origin %.17g,%.17g", o.origin.x, o.origin.y);
    FUZZ_CHECK(!o.linePitch || std::isfinite(*o.linePitch), "line pitch %.17g", *o.linePitch);
    FUZZ_CHECK(!o.align || *o.align == layout::Align::kLeft || *o.align == layout::Align::kCenter ||
                   *o.align == layout::Align::kRight,
               "align %d", static_cast<int>(*o.align));
    FUZZ_CHECK(!o.valign || *o.valign == layout::VAlign::kBaseline || *o.valign == layout::VAlign::kBottom ||
                   *o.valign == layout::VAlign::kMiddle || *o.valign == layout::VAlign::kTop,
               "valign %d", static_cast<int>(*o.valign));

    const layout::TextStyle style = layout::StyleOf(o);
    FUZZ_CHECK(style.width == o.width, "style width %.17g", style.width);
    FUZZ_CHECK(style.height == (o.height ? *o.height : o.width), "style height %.17g", style.height);
    FUZZ_CHECK(style.step == (o.step && *o.step != 0 ? *o.step : o.width), "style step %.17g", style.step);
    FUZZ_CHECK(style.step != 0, "a step of 0");
    FUZZ_CHECK(style.pitch == o.pitch && style.vertical == o.vertical, "style pitch or writing");

    try {
        const layout::LineOrigins origins(o, style, lines);
        FUZZ_CHECK(!o.angle || origins.angle() == *o.angle, "angle %.17g", origins.angle());
        // The first line starts at the origin as given, however far out,
        // unless the alignment moved it, within the real type's range; the
        // others are within that range.
        const layout::Point first = origins(0);
        const bool atOrigin = first.x == o.origin.x && first.y == o.origin.y;
        FUZZ_CHECK(atOrigin || ((o.align || o.valign) && Within(first.x, -util::kRealMax, util::kRealMax) &&
                                Within(first.y, -util::kRealMax, util::kRealMax)),
                   "line 0 at %.17g,%.17g", first.x, first.y);
        for (std::size_t line = 1; line < 4; ++line) {
            const layout::Point p = origins(line);
            FUZZ_CHECK(Within(p.x, -util::kRealMax, util::kRealMax) && Within(p.y, -util::kRealMax, util::kRealMax),
                       "line %zu at %.17g,%.17g", line, p.x, p.y);
        }
    } catch (const util::RunStop& stop) {
        FUZZ_CHECK(stop.status() == 205, "run stop %d", stop.status());
    }
}

bool Same(double a, double b) { return a == b; }
bool Same(const std::optional<double>& a, const std::optional<double>& b) { return a == b; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::string> args = Arguments(std::string_view(reinterpret_cast<const char*>(data), size));
    const Reading first = Read(args);
    if (first.refused) return 0;
    CheckAccepted(first.options, first.operands);

    // Each "--name=value" a text option took, given as two words instead.
    std::vector<std::string> split;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (first.joined.count(i) == 0) {
            split.push_back(args[i]);
            continue;
        }
        const std::size_t eq = args[i].find('=');
        split.push_back(args[i].substr(0, eq));
        split.push_back(args[i].substr(eq + 1));
    }
    const Reading second = Read(split);
    const layout::TextOptions& a = first.options;
    const layout::TextOptions& b = second.options;
    FUZZ_CHECK(!second.refused && second.operands == first.operands && a.fontBase == b.fontBase &&
                   Same(a.width, b.width) && Same(a.height, b.height) && Same(a.step, b.step) &&
                   Same(a.pitch, b.pitch) && Same(a.angle, b.angle) && a.vertical == b.vertical &&
                   Same(a.origin.x, b.origin.x) && Same(a.origin.y, b.origin.y) && Same(a.linePitch, b.linePitch) && a.align == b.align && a.valign == b.valign,
               "\"--name=value\" and \"--name value\" differ");
    return 0;
}
