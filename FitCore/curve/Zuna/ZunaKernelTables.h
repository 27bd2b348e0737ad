#pragma once

#include "FitCore/curve/kernel/KernelLevels.h"
#include "Tools/Protocol/Utils/ZunaConf.h"

// Grid and output model shared by the two Zuna kernels.
namespace Algorithm::Zuna {

constexpr int zunaBandCount = protocol::Zuna::kFittedBands;

constexpr int zunaGainCount = 66;      // 0..65 dB
constexpr int zunaThresholdCount = 20; // 51..70 dB
constexpr int zunaSlopeCount = 31;     // ratios 1.0..4.0
constexpr int zunaCandidateCount = zunaGainCount * zunaThresholdCount * zunaSlopeCount;
constexpr double zunaLowestThresholdDb = 51;

// Outputs are limited to this plus the band's agco before in and eq are added.
constexpr double zunaOutputLimitDb = 120;

// Program values: kept above this phase, otherwise (and by a new fitting) set to these.
constexpr double zunaProgramPhaseLimit = 80;
constexpr double zunaDefaultPhase = 81;
constexpr double zunaDefaultMag = 16;

// Slope k = 0..30: 1 / ratio, the ratio counted up from 1.0 to 1.5 and down from 4.0 to 1.6.
inline double zunaSlope(int k) {
    const double ratio = k <= 15 ? 1 + 0.1 * k : 4 - 0.1 * (30 - k);
    return 1 / ratio;
}

// Outputs at 50, 65 and 80 dB of threshold T, gain g, slope s, each evaluated in exactly this
// order: candidate ties depend on the last bit.
inline void zunaBandOutputs(double T, double g, double s, double y[Kernel::levelCount]) {
    y[0] = 50 + g;
    y[1] = T > 65 ? 65 + g : (65 - T) * s + (T + g);
    y[2] = (80 - T) * s + (T + g);
}

struct ZunaSetting {
    double T, g, s;
};

// Candidate n = g + 66 (T - 51) + 1320 k + 1 (gain fastest, then threshold, then slope), n = 1..40920.
inline ZunaSetting zunaCandidateSetting(int n) {
    const int k = (n - 1) / (zunaGainCount * zunaThresholdCount);
    const int q = (n - 1) % (zunaGainCount * zunaThresholdCount);
    return {double(q / zunaGainCount) + zunaLowestThresholdDb, double(q % zunaGainCount), zunaSlope(k)};
}

} // namespace Algorithm::Zuna
