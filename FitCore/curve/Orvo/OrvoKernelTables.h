#pragma once

#include "FitCore/curve/kernel/KernelSupport.h"

#include <cmath>
#include <limits>

// Ties between candidates are decided by the last bit of IEEE arithmetic in the written order.
#if defined(__FAST_MATH__)
#error "The Orvo kernels must be compiled without -ffast-math"
#endif

// Tables and output model shared by the Orvo kernels. Parameters are 1-based indexes held in
// doubles; an index with no table entry gives NaN.
namespace Algorithm::Orvo {

constexpr int orvoChannelCount = 12;
constexpr int orvoLevelCount = 3; // 50, 65 and 80 dB input
constexpr int orvoBandCount = 4;

constexpr int orvoRatioCount = 7;
constexpr int orvoThresholdCount = 7;
constexpr int orvoEqCount = 16;
constexpr int orvoOverallGainCount = 48;
constexpr int orvoPreamplifierCount = 8;

constexpr double orvoInputLevelDb[orvoLevelCount] = {50, 65, 80};

// Compression ratio by ratio index 1..7.
constexpr double orvoKernelRatio[orvoRatioCount] = {1.0, 1.14, 1.33, 1.6, 2.0, 2.65, 4.0};

// Pre-amplifier gain by parameter 1..8.
constexpr double orvoPreamplifierDb[orvoPreamplifierCount] = {0, 12, 15, 18, 21, 24, 27, 30};

// Channel gain by equaliser index 1..16, descending.
constexpr double orvoEqGainDb[orvoEqCount] = {0, -2, -4, -6, -8, -10, -12, -14, -16, -18, -20, -22, -24, -26, -28, -30};

// First channel of each band, and one past the last.
constexpr int orvoBandFirstChannel[orvoBandCount + 1] = {0, 2, 4, 8, 12};

constexpr int orvoBandOfChannel(int channel) {
    int band = 0;
    while (band + 1 < orvoBandCount && channel >= orvoBandFirstChannel[band + 1])
        ++band;
    return band;
}
static_assert(orvoBandOfChannel(1) == 0 && orvoBandOfChannel(2) == 1 && orvoBandOfChannel(7) == 2 &&
              orvoBandOfChannel(8) == 3 && orvoBandOfChannel(11) == 3);

// True for a whole number 1..count.
inline bool orvoIsIndex(double x, int count) { return x >= 1 && x <= count && x == std::floor(x); }

inline double orvoTableEntry(const double* table, int count, double index) {
    return Kernel::tableEntry(table, count, index);
}

// Output moves by 1 - o dB for o = 1..48.
inline double orvoOverallGainDb(double o) {
    return orvoIsIndex(o, orvoOverallGainCount) ? 1 - o : std::numeric_limits<double>::quiet_NaN();
}

// K65(t, CR) and K80(t, CR): the 65 and 80 dB outputs of a channel with no gain, by ratio
// index (row) and threshold index (column), rebuilt by each call.
struct OrvoLevelTables {
    double k65[orvoRatioCount][orvoThresholdCount];
    double k80[orvoRatioCount][orvoThresholdCount];

    OrvoLevelTables() {
        for (int c = 0; c < orvoRatioCount; ++c) {
            const double ratio = orvoKernelRatio[c];
            k65[c][0] = 50 + 15 / ratio;
            k65[c][1] = 55 + 10 / ratio;
            k65[c][2] = 60 + 5 / ratio;
            k65[c][3] = 65;
            k65[c][4] = 65;
            k65[c][5] = 65;
            k65[c][6] = 65;
            k80[c][0] = 49.5 + 30.5 / ratio;
            k80[c][1] = 54.5 + 25.5 / ratio;
            k80[c][2] = 59.5 + 20.5 / ratio;
            k80[c][3] = 64.5 + 15.5 / ratio;
            k80[c][4] = 69.5 + 10.5 / ratio;
            k80[c][5] = 74.5 + 5.5 / ratio;
            k80[c][6] = 80;
        }
    }

    // The entry for 1-based ratio index c and threshold index t; NaN when either has no entry.
    static double entry(const double table[orvoRatioCount][orvoThresholdCount], double c, double t) {
        if (!orvoIsIndex(c, orvoRatioCount) || !orvoIsIndex(t, orvoThresholdCount))
            return std::numeric_limits<double>::quiet_NaN();
        return table[static_cast<int>(c) - 1][static_cast<int>(t) - 1];
    }
};

} // namespace Algorithm::Orvo
