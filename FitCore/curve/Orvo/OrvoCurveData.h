#pragma once
#include "FitCore/curve/CurveData.h"
#include "Tools/Protocol/Utils/OrvoConf.h"

namespace Algorithm::Orvo {

// The working record of one Orvo curve or new-fitting request: the device configuration, its
// parameters in kernel units (1-based indexes held in doubles) as the request sent them, the
// values after the curve step, and the plot kernel's outputs.
struct OrvoCurveData : CurveData {
    static constexpr int kChannels = 12;
    static constexpr int kBands = 4;
    static constexpr int kFinePoints = 65;

    protocol::Orvo::ModeConf modeConf{};

    double eqParam[kChannels] = {};  // 16 - "eq": equaliser index 1..16
    double overGainParam = 0;        // "overGain" + 1
    double crParam[kBands] = {};     // "cr" + 1: band ratio index 1..7
    double preamplifierParam = 0;    // "preamplifier"[0] + 1
    double compreThresholdParam = 0; // "compreThreshold" + 1
    double mpoParam = 0;             // "mpo" + 1
    double lowcutParam = 0;          // "lowcut" + 1
    double hightcutParam = 0;        // "hightcut" + 1

    double overGainAfter = 0;
    double preamplifierAfter = 0;
    double compreThresholdAfter = 0;
    double eqAfter[kChannels] = {};
    double crAfter[kBands] = {};

    double fineCurve[kFinePoints][kLevels] = {};
    double plotCurve[kChannels][kLevels] = {};
    double fineGain[kFinePoints][kLevels] = {};
    double plotGain[kChannels][kLevels] = {};
};

} // namespace Algorithm::Orvo
