#pragma once
#include "FitCore/curve/CurveData.h"
#include "Tools/Protocol/Utils/ZunaConf.h"

namespace Algorithm::Zuna {

// The working record of one Zuna curve or new-fitting request: the device configuration and
// the active program's band values before the curve step ("before", the request's program)
// and after it ("after", the computed ones).
struct ZunaCurveData : CurveData {
    static constexpr int kBands = protocol::Zuna::kFittedBands;

    protocol::Zuna::stHearAidConfig config{};

    double lowerThreshold[kBands] = {}; // "lower_threshold" (dB input)
    double lowLevelGain[kBands] = {};   // "low_level_gain" (dB)
    double compressRatio[kBands] = {};  // "compress_ratio"; the slope 1 / ratio after a new fitting
    double agco[kBands] = {};           // "agco" (dB, -24..0)
    double eq[kBands] = {};             // the program's "eq" entries (dB)
    double phaseCount = 0;              // "afc" "phase_count" ("ut" in the logs)
    double magCount = 0;                // "afc" "mag_count" ("ur" in the logs)

    double thresholdAfter[kBands] = {};
    double gainAfter[kBands] = {};
    double slopeAfter[kBands] = {}; // 1 / ratio
    double phaseAfter = 0;
    double magAfter = 0;
    double eqAfter[kBands] = {};
};

} // namespace Algorithm::Zuna
