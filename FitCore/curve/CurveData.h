#pragma once
#include <algorithm>
#include <cstdint>
#include <string>

// The working record of one curve or new-fitting request. A family's record derives from
// it and adds its own part; the frame owns the record through this base. Per-channel
// arrays hold kMaxChannels entries, of which a family uses its channel count.
struct CurveData {
    static constexpr int kMaxChannels = 16;
    static constexpr int kLevels = 3;      // input 50, 65 and 80 dB
    static constexpr int kYnl2Points = 19; // prescription target points per row
    static constexpr double kUnsetMpo = -999.0;

    CurveData() {
        std::fill(std::begin(ratio), std::end(ratio), 1.0);
        std::fill(std::begin(deviceMpoList), std::end(deviceMpoList), kUnsetMpo);
        std::fill(std::begin(mpoList), std::end(mpoList), kUnsetMpo);
    }
    virtual ~CurveData() = default;

    int32_t xx = 1;                                  // level row of a single-value change: 1 = 50 dB .. 3 = 80 dB
    int32_t po = 1;                                  // channel of a single-value change, from 1
    double dataValue = 0;                            // the single-value change
    double changePoints[kMaxChannels][kLevels] = {}; // per channel: change at 50, 65, 80 dB
    double changeRows[kLevels][kMaxChannels] = {};   // row 0 = 50 dB .. row 2 = 80 dB
    double modelIn[kMaxChannels] = {};               // the model's "in" table
    double modelYmax[kMaxChannels] = {};             // the model's "ymax0" table
    double ynl2Rows[kLevels][kYnl2Points] = {};      // "ynl2" rows in request order
    double ynl2Points[kYnl2Points][kLevels] = {};    // per target point: the three rows
    std::string model = "TZ4N";
    double gainPer = 1.0;
    double yMax[kMaxChannels] = {};               // result: maximum output per channel (dB)
    double curve[kMaxChannels][kLevels] = {};     // result: output (dB) at input 50, 65, 80 dB
    double curveWork[kMaxChannels][kLevels] = {}; // work table of a family's curve step
    double ratio[kMaxChannels];                   // result: ratio per channel, 1.0 by default
    int32_t mode = 0;                             // the request's "mode", 0..4
    double deviceMpoList[kMaxChannels];           // the device's MPO values from "cfg"
    double mpoList[kMaxChannels];                 // the requested MPO values, then adjusted
};
