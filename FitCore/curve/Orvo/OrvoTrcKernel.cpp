/*
 * Finds the equaliser index and ratio for each channel that bring its 50, 65 and 80 dB outputs
 * closest to the current ones plus the requested change. The search tries every pair of ratio and
 * equaliser index at the given threshold. Channels picked by the two-decibel rule are fitted again
 * on fewer levels, and the channel ratios are then merged into one per band. Input offset, overall
 * gain and pre-amplifier gain play no part in the search; they are added when the curve is
 * written.
 */
#include "FitCore/curve/Orvo/OrvoKernelTables.h"
#include "FitCore/curve/Orvo/OrvoKernels.h"
#include "FitCore/curve/kernel/KernelSupport.h"
#include "FitCore/curve/kernel/TwoDecibelRefit.h"

#include <cmath>

namespace Algorithm::Orvo {

namespace {

using Kernel::firstMinimum;
using Kernel::isNaN;
using Kernel::mean;

constexpr int level50 = 0, level65 = 1, level80 = 2;
constexpr int candidateCount = orvoRatioCount * orvoEqCount;
constexpr int flagCount = 48; // room for a point list of every channel and level

// Candidate n = c + 7 j + 1 (ratio index c + 1 fastest, then equaliser index j + 1).
struct Candidates {
    double output[orvoLevelCount][candidateCount];

    // The threshold is fixed for the whole search, so one set of candidates serves all channels.
    // At t = 3, ratio index 4 and equaliser index 3 (c = 3, j = 2) land at n = 17 with outputs 46,
    // 59.125 and 68.3125 dB.
    Candidates(const OrvoLevelTables& k, double t) {
        for (int j = 0; j < orvoEqCount; ++j) {
            const double gain = orvoEqGainDb[j];
            for (int c = 0; c < orvoRatioCount; ++c) {
                const int n = c + orvoRatioCount * j;
                output[level50][n] = 50 + gain;
                output[level65][n] = OrvoLevelTables::entry(k.k65, c + 1, t) + gain;
                output[level80][n] = OrvoLevelTables::entry(k.k80, c + 1, t) + gain;
            }
        }
    }

    double distance(const double target[3], int level, int n) const {
        return std::fabs(target[level] - output[level][n]);
    }
};

struct Choice {
    int ratio; // channel ratio index
    int eq;    // equaliser index
    double y[orvoLevelCount];
};

// Undoes the numbering of the candidates: n = 17 gives ratio index 17 % 7 + 1 = 4 and equaliser
// index 17 / 7 + 1 = 3. firstMinimum counts from 1, hence the subtraction.
Choice choose(const Candidates& a, const double cost[candidateCount]) {
    const int n = firstMinimum(cost, candidateCount).index - 1;
    return {n % orvoRatioCount + 1,
            n / orvoRatioCount + 1,
            {a.output[level50][n], a.output[level65][n], a.output[level80][n]}};
}

Choice fitThreeLevels(const Candidates& a, const double target[3]) {
    double cost[candidateCount];
    // Keep the order of the additions: another order can change the last bit of a sum and with it
    // the winner of a tie.
    for (int n = 0; n < candidateCount; ++n)
        cost[n] = (a.distance(target, level50, n) + a.distance(target, level65, n)) + a.distance(target, level80, n);
    return choose(a, cost);
}

// The smaller of two sums; a NaN sum loses to a number.
double smallerSum(double x, double y) { return (y < x || isNaN(x)) ? y : x; }

// Two-level fit for refit row 1, 2 or 3 (50, 65, 80 dB).
Choice fitTwoLevels(const Candidates& a, const double target[3], int row) {
    // Row 1 leaves out the 65 dB level. Row 2 always counts 65 dB and row 3 always counts 80 dB,
    // each with whichever other level gives the smaller sum.
    double cost[candidateCount];
    for (int n = 0; n < candidateCount; ++n) {
        const double d50 = a.distance(target, level50, n);
        const double d65 = a.distance(target, level65, n);
        const double d80 = a.distance(target, level80, n);
        if (row == 1)
            cost[n] = d80 + d50;
        else if (row == 2)
            cost[n] = smallerSum(d50 + d65, d80 + d65);
        else
            cost[n] = smallerSum(d50 + d80, d65 + d80);
    }
    return choose(a, cost);
}

// Channels with a point that the fit missed by exactly 2 dB where the request asked for exactly
// 2 dB are fitted again on two levels; the refit row is that of the first point, for all points.
void refitTwoDecibelPoints(const Candidates& a, const double target[12][3], const double change[12][3],
                           Choice choice[12]) {
    double y[orvoChannelCount][orvoLevelCount];
    for (int i = 0; i < orvoChannelCount; ++i)
        for (int level = 0; level < orvoLevelCount; ++level)
            y[i][level] = choice[i].y[level];
    int row[flagCount], column[flagCount];
    const int commonCount = Kernel::twoDecibelPoints(target, y, change, orvoChannelCount, row, column);
    if (commonCount == 0) return;
    const int refitRow = row[0];
    for (int k = 0; k < commonCount; ++k) {
        // The columns hold channel numbers counted from 1. A channel listed more than once is
        // simply fitted again with the same result, since neither its target nor the row changes.
        const int i = column[k] - 1;
        if (i < 0 || i >= orvoChannelCount) continue;
        choice[i] = fitTwoLevels(a, target[i], refitRow);
    }
}

// Mean of the channel ratio choices, rounded away from the band's current ratio.
double bandRatio(const Choice choice[12], int band, double current) {
    const int first = orvoBandFirstChannel[band], last = orvoBandFirstChannel[band + 1];
    double ratio[orvoChannelCount];
    for (int i = first; i < last; ++i)
        ratio[i - first] = choice[i].ratio;
    const double average = mean(ratio, last - first);
    if (average > current) return std::ceil(average);
    if (average < current) return std::floor(average);
    return current;
}

} // namespace

void orvoTrcKernel(double o, double p, const double e[12], double t, const double c[4], double m,
                   const double change[12][3], const double in[12], const double ymax0[12], double yMax[12],
                   double curve[12][3], double after[7], double eAfter[12]) {
    // Inputs are read in full before any output is written, so they may share storage.
    const OrvoLevelTables k;
    double band[orvoBandCount], eq[orvoChannelCount], inputOffset[orvoChannelCount], ymax[orvoChannelCount];
    double requested[orvoChannelCount][orvoLevelCount], target[orvoChannelCount][orvoLevelCount];
    double y[orvoChannelCount][orvoLevelCount];
    for (int b = 0; b < orvoBandCount; ++b)
        band[b] = c[b];
    for (int i = 0; i < orvoChannelCount; ++i) {
        eq[i] = e[i];
        inputOffset[i] = in[i];
        ymax[i] = ymax0[i];
        const double gain = orvoTableEntry(orvoEqGainDb, orvoEqCount, e[i]);
        const double ratioIndex = band[orvoBandOfChannel(i)];
        // Equaliser index 4 (-6 dB), ratio index 4 and threshold 3 give 44, 57.125 and 66.3125 dB.
        // The 50 dB output does not depend on the ratio.
        y[i][level50] = 50 + gain;
        y[i][level65] = OrvoLevelTables::entry(k.k65, ratioIndex, t) + gain;
        y[i][level80] = OrvoLevelTables::entry(k.k80, ratioIndex, t) + gain;
        for (int level = 0; level < orvoLevelCount; ++level) {
            requested[i][level] = change[i][level];
            target[i][level] = y[i][level] + change[i][level];
        }
    }

    // With no change requested the search must be skipped, because several candidates can give
    // equal outputs. At threshold 7 all ratios do, and a search could replace the current ratio
    // with another.
    if (!Kernel::allZero(requested, orvoChannelCount)) {
        const Candidates a(k, t);
        Choice choice[orvoChannelCount];
        for (int i = 0; i < orvoChannelCount; ++i)
            choice[i] = fitThreeLevels(a, target[i]);
        refitTwoDecibelPoints(a, target, requested, choice);
        // Runs after the refit, which may still alter the channel ratios that are averaged here.
        for (int b = 0; b < orvoBandCount; ++b)
            band[b] = bandRatio(choice, b, band[b]);
        // The outputs are those of each channel's own choice; the merged band ratio goes only into
        // after.
        for (int i = 0; i < orvoChannelCount; ++i) {
            eq[i] = choice[i].eq;
            for (int level = 0; level < orvoLevelCount; ++level)
                y[i][level] = choice[i].y[level];
        }
    }

    // An index without a table entry makes this NaN, and the whole curve with it.
    const double overallGain = orvoOverallGainDb(o);
    const double preamplifier = orvoTableEntry(orvoPreamplifierDb, orvoPreamplifierCount, p);
    for (int i = 0; i < orvoChannelCount; ++i) {
        // Parameter 1 leaves the maximum output as given; 3 lowers it by 8 dB.
        yMax[i] = ymax[i] - (m - 1) * 4;
        for (int level = 0; level < orvoLevelCount; ++level)
            curve[i][level] = ((y[i][level] + inputOffset[i]) + overallGain) + preamplifier;
        eAfter[i] = eq[i];
    }
    // These three are returned exactly as received; only the band ratios and equaliser indexes can
    // be changed by the fit.
    after[0] = o;
    after[1] = p;
    after[2] = t;
    for (int b = 0; b < orvoBandCount; ++b)
        after[3 + b] = band[b];
}

} // namespace Algorithm::Orvo
