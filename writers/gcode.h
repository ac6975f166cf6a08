// G-code for the common hobby controllers (G21 G90 G17: mm, absolute, XY
// plane) of a mill or router, which cuts at a depth and travels at a safe
// height, or of a laser, which has no Z and is off while it travels.
// Coordinates have three decimals; lines end in LF.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "writers/plot.h"

namespace writers {

enum class Machine { kMill, kLaser };

struct GcodeSettings {
    Machine machine = Machine::kMill;
    double safeZ = 5;       // mill: the height of every travel move
    double depth = -0.2;    // mill: the height of the cut
    double feed = 600;      // mm/min of the cut moves
    double plunge = 200;    // mill: mm/min going down to the depth
    std::optional<double> spindle;  // mill: RPM, M3 at the start and M5 at the end
    double power = 1000;    // laser: S of the cut moves
    bool constantPower = false;  // laser: M3 (constant power) instead of M4 (dynamic)
    // The header's comment lines (the text, the font), each made safe for a
    // comment; the settings' line comes after them.
    std::vector<std::string> comments;
};

// A mill: the tool goes to the safe height first (and the spindle starts),
// each run starts with a rapid move at the safe height to its start and a
// plunge at the plunge feed, cuts at the feed, and lifts at its end to the
// safe height (G0 Z). A laser: the laser is off (M5) from the start; each
// run starts with a rapid move, turns the laser on (M4 or M3 with S) and
// off again (M5) at its end. The file ends at the safe height with the
// spindle off (mill), with M2.
class GcodeWriter : public PlotWriter {
public:
    GcodeWriter(const GcodeSettings& settings, util::OutputBuffer& out);
    void Begin() override;
    void End() override;

protected:
    void Lift() override;
    void TravelTo(layout::Point p) override;
    void Lower() override;
    void CutTo(layout::Point p) override;

private:
    void AppendComment(const std::string& text);
    // Appends the move's line: code, X and Y, and the feed where it is not
    // yet the cut feed.
    void AppendMove(const char* code, layout::Point p, bool feed);

    GcodeSettings settings_;
    bool feedSet_ = false;  // the modal feed is the cut feed
};

}  // namespace writers
