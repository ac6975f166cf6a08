// HPGL for pen plotters and cutting plotters: IN;SP1; at the start, each
// run as PU to its start and PD through its points, PU;SP0; at the end.
// Coordinates are whole plotter units of 0.025 mm (40 to the mm), rounded
// to the nearest (halves away from zero), x to the right and y up; the
// drawing's origin is the plotter's.
#pragma once

#include <cstddef>

#include "writers/plot.h"

namespace writers {

// Plotter units to the mm.
constexpr double kHpglUnitsPerMm = 40;
// The largest plotter coordinate either way, of HPGL/2's 32-bit range.
constexpr long long kHpglMaxUnits = (1LL << 30) - 1;

// The plotter coordinate of x mm; a usage error (layout::UsageError)
// beyond kHpglMaxUnits.
long long HpglUnits(double mm);

class HpglWriter : public PlotWriter {
public:
    explicit HpglWriter(util::OutputBuffer& out) : PlotWriter(out) {}
    void Begin() override;
    void End() override;

protected:
    void Lift() override;
    void TravelTo(layout::Point p) override;
    void Lower() override;
    void CutTo(layout::Point p) override;

private:
    void AppendPoint(layout::Point p);

    std::size_t points_ = 0;  // in the PD instruction being written
};

}  // namespace writers
