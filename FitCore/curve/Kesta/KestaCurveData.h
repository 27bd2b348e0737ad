#pragma once
#include "FitCore/curve/CurveData.h"
#include "Tools/Protocol/Utils/KestaConf.h"

namespace Algorithm::Kesta {

// The working record of one Kesta curve or new-fitting request: the device configuration,
// its parameters in kernel units before the curve step ("before", the request's "cfg") and
// after it ("after", the computed ones). Kernel units are 1-based indexes held in doubles.
struct KestaCurveData : CurveData {
    static constexpr int kChannels = 16;

    protocol::Kesta::ModeConf modeConf{};

    double eqParam[kChannels] = {};     // "eq" + 1: gain index 1..21
    double overGainParam = 0;           // 48 - "overGain"
    double crParam[kChannels] = {};     // "cr" + 1: compression-ratio index 1..33
    double compTKParam[kChannels] = {}; // "compTK" + 1: kneepoint index 1..32
    double mpoParam[kChannels] = {};    // 16 - "mpoTK": MPO index 1..16
    double lowCutParam = 0;             // "lowCutInputFilter" + 1
    double pagParam[2] = {};            // "pag" + 1

    double eqAfter[kChannels] = {};
    double overGainAfter = 0;
    double crAfter[kChannels] = {};
    double compTKAfter[kChannels] = {};
    double lowCutAfter = 0;
    double pagAfter = 0;
};

} // namespace Algorithm::Kesta
