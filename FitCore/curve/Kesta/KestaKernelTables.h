#pragma once

#include "FitCore/curve/kernel/KernelLevels.h"

// Grid, tables and output model shared by the two Kesta kernels.
namespace Algorithm::Kesta {

constexpr int kestaChannelCount = 16;

constexpr int kestaGainCount = 21;
constexpr int kestaKneepointCount = 32;
constexpr int kestaRatioCount = 33;
constexpr int kestaMpoCount = 16;
constexpr int kestaCandidateCount = kestaGainCount * kestaKneepointCount * kestaRatioCount;

// The compressed output is measured from these points, not from the input levels.
constexpr double kestaCompressionOffsetDb[Kernel::levelCount] = {48, 60, 76};

// Entry r - 1 is 1 / (1 - (r - 1) / 40) to two decimals, except 1.1 at entry 5.
constexpr double kestaCompressionRatio[kestaRatioCount] = {
    1.0,  1.03, 1.05, 1.08, 1.1,  1.14, 1.18, 1.21, 1.25, 1.29, 1.33, 1.38, 1.43, 1.48, 1.54, 1.6, 1.67,
    1.74, 1.82, 1.9,  2.0,  2.11, 2.22, 2.35, 2.5,  2.67, 2.86, 3.08, 3.33, 3.64, 4.0,  4.44, 5.0};

// Maximum-output offset by MPO index 1..16.
constexpr double kestaMpoOffsetDb[kestaMpoCount] = {-28, -26, -24, -22, -20, -18, -16, -14,
                                                    -12, -10, -8,  -6,  -4,  -2,  0,   0};

// Attenuation of the first channels by low-cut case 1..9.
constexpr int kestaLowCutCaseCount = 9;
constexpr int kestaLowCutChannelCount = 7;
constexpr double kestaLowCutAttenuationDb[kestaLowCutCaseCount][kestaLowCutChannelCount] = {
    {3, 0, 0, 0, 0, 0, 0},    {6, 3, 0, 0, 0, 0, 0},    {9, 6, 1, 0, 0, 0, 0},
    {12, 9, 3, 0, 0, 0, 0},   {15, 12, 6, 1, 0, 0, 0},  {18, 15, 9, 3, 0, 0, 0},
    {21, 18, 12, 6, 3, 0, 0}, {24, 21, 15, 9, 6, 3, 0}, {27, 24, 18, 12, 9, 6, 3}};

inline double kestaChannelGainDb(double gainIndex) { return 2 * (gainIndex - 1) - 40; }

inline double kestaKneepointDb(double kneepointIndex) { return 2 * (kneepointIndex - 1) + 20; }

// First compressed level (0 = 50 dB) for a kneepoint index; Kernel::levelCount when all are linear.
inline int kestaFirstCompressedLevel(double kneepointIndex) {
    if (kneepointIndex <= 15) return 0;
    if (kneepointIndex <= 21) return 1;
    if (kneepointIndex <= 29) return 2;
    return Kernel::levelCount;
}

// (K - c_L) x (CR - 1) / CR, evaluated in exactly this order: candidate ties depend on the last bit.
inline double kestaCompressionDb(double kneepointDb, int level, double ratio) {
    return (kneepointDb - kestaCompressionOffsetDb[level]) * (ratio - 1) / ratio;
}

// Outputs of every candidate at 50, 65 and 80 dB (level 0 = 50 dB).
struct KestaCandidateTables {
    alignas(64) double output[Kernel::levelCount][kestaCandidateCount];
};

} // namespace Algorithm::Kesta
