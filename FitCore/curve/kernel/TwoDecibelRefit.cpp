/*
 * Finds the points where a residual and a requested change are both exactly 2 dB in size, then
 * searches the grid again for their channels with two levels instead of three. twoDecibelRefit
 * takes its points from twoDecibelPoints, and the first of them fixes the second level for all
 * channels.
 */
#include "FitCore/curve/kernel/TwoDecibelRefit.h"

#include "FitCore/curve/kernel/KernelLevels.h"
#include "FitCore/curve/kernel/KernelSearch.h"
#include "FitCore/curve/kernel/KernelSupport.h"

#include <algorithm>
#include <cmath>

namespace Algorithm::Kernel {

int twoDecibelPoints(const double target[][3], const double y[][3], const double change[][3], int channels, int row[],
                     int column[]) {
    // The work arrays hold 48 points, so larger channel counts are cut to 16 and negative ones to
    // 0.
    channels = std::clamp(channels, 0, maxChannelCount);
    // Cleared in full because findFlags scans all 48 flags, even for fewer channels.
    bool missedByTwo[maxPointCount] = {}, askedTwo[maxPointCount] = {};
    for (int i = 0; i < channels; ++i)
        for (int level = 0; level < levelCount; ++level) {
            // An exact test in either direction: 2 and -2 count, 1.999 and NaN do not.
            missedByTwo[levelCount * i + level] = std::fabs(target[i][level] - y[i][level]) == 2;
            askedTwo[levelCount * i + level] = std::fabs(change[i][level]) == 2;
        }
    int missedPoints[maxPointCount], askedPoints[maxPointCount];
    const int missedCount = findFlags(missedByTwo, missedPoints);
    const int askedCount = findFlags(askedTwo, askedPoints);
    double missed[maxPointCount], asked[maxPointCount];
    for (int k = 0; k < missedCount; ++k)
        missed[k] = missedPoints[k];
    for (int k = 0; k < askedCount; ++k)
        asked[k] = askedPoints[k];

    double common[maxPointCount];
    int inMissed[maxPointCount], inAsked[maxPointCount];
    const int commonCount = intersectSorted(missed, missedCount, asked, askedCount, common, inMissed, inAsked);
    // Channel index 4 at 65 dB is flag 13 and point 14, which comes back as row 2, column 5.
    pointToCell(common, commonCount, row, column);
    return commonCount;
}

void twoDecibelRefit(const double* const output[3], int count, const double target[][3], const double y[][3],
                     const double change[][3], int channels, int refit[]) {
    channels = std::clamp(channels, 0, maxChannelCount);
    // Done before the early return, so the caller gets zeros when no point qualifies.
    std::fill(refit, refit + channels, 0);
    int row[maxPointCount], column[maxPointCount];
    const int points = twoDecibelPoints(target, y, change, channels, row, column);
    if (points == 0) return;
    // With points 14 and 16 the first lies in row 2, so channel 6 is also paired with 65 dB
    // although its own point is at 50 dB.
    const int pairedLevel = row[0] == 1 ? level50 : level65;
    const double* const pairTables[2] = {output[level80], output[pairedLevel]};
    for (int k = 0; k < points; ++k) {
        const int i = column[k] - 1;
        // A channel that occurs twice is refitted with the same result.
        if (i < 0 || i >= channels || refit[i] != 0) continue;
        // Same order as pairTables: 80 dB first, then the paired level.
        const double pairTargets[2] = {target[i][level80], target[i][pairedLevel]};
        refit[i] = bestTwoLevelCandidate(pairTables, pairTargets, count);
    }
}

} // namespace Algorithm::Kernel
