/*
 * Writes runs of points as HPGL pen moves in whole plotter units. TravelTo moves with the pen up,
 * Lower opens a PD instruction, CutTo adds points to it and Lift ends it.
 */
#include "writers/hpgl.h"

#include <charconv>
#include <cmath>
#include <string>

#include "layout/text_options.h"
#include "writers/number_text.h"

namespace writers {

namespace {

// The points of one PD instruction at most, for plotters with a small
// instruction buffer.
constexpr std::size_t kPointsPerInstruction = 16;

}  // namespace

long long HpglUnits(double mm) {
    const double units = std::round(mm * kHpglUnitsPerMm);
    // Written as a negation so that NaN, which fails every comparison, is refused too.
    if (!(std::fabs(units) <= static_cast<double>(kHpglMaxUnits))) {
        throw layout::UsageError("a point at " + NumberText(mm) +
                                 " mm lies beyond the plotter's range (move the text with --origin, or make it smaller)");
    }
    return static_cast<long long>(units);
}

void HpglWriter::AppendPoint(layout::Point p) {
    char text[48];
    char* end = std::to_chars(text, text + 20, HpglUnits(p.x)).ptr;
    *end++ = ',';
    end = std::to_chars(end, end + 20, HpglUnits(p.y)).ptr;
    out_.Append(std::string_view(text, static_cast<std::size_t>(end - text)));
}

void HpglWriter::Begin() { out_.Append("IN;SP1;\n"); }

void HpglWriter::End() {
    EndRun();
    out_.Append("PU;SP0;\n");
}

// Only ends the PD; the pen rises with the PU that TravelTo or End writes next.
void HpglWriter::Lift() { out_.Append(";\n"); }

void HpglWriter::TravelTo(layout::Point p) {
    out_.Append("PU");
    AppendPoint(p);
    out_.Append(";\n");
}

void HpglWriter::Lower() {
    out_.Append("PD");
    points_ = 0;
}

void HpglWriter::CutTo(layout::Point p) {
    // A run of 20 points becomes a PD of 16 and one of 4.
    if (points_ == kPointsPerInstruction) {
        out_.Append(";\nPD");
        points_ = 0;
    }
    if (points_ != 0) out_.AppendByte(',');
    AppendPoint(p);
    ++points_;
}

}  // namespace writers
