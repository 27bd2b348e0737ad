#include "FitCore/curve/Orvo/OrvoKernelTables.h"
#include "FitCore/curve/Orvo/OrvoKernels.h"
#include "FitCore/curve/kernel/KernelSupport.h"

#include <cmath>
#include <limits>

namespace Algorithm::Orvo {

namespace {

using Kernel::firstMinimum;

constexpr int level50 = 0, level65 = 1, level80 = 2;
constexpr int offsetCount = 26; // offsets -10 .. -35 dB, overall-gain parameter 11 .. 36
constexpr int firstOverallGainParam = 11;
constexpr int preamplifierChoiceCount = 4; // parameters 3 .. 6
constexpr int firstPreamplifierParam = 3;
constexpr int ratioThresholdCount = orvoRatioCount * orvoThresholdCount;

// Prescription point of each channel; channel 7 takes the rounded mean of points 14 and 15.
constexpr int channelTargetPoint[orvoChannelCount] = {3, 6, 9, 11, 12, 13, 14, -1, 15, 16, 17, 18};
constexpr int averagedChannel = 7;

// The channel that decides each band's ratio; channel 11 also decides the threshold.
constexpr int bandRatioChannel[orvoBandCount] = {1, 3, 7, 11};

double channelTarget(const double target[19][3], int channel, int level) {
    if (channel == averagedChannel) return std::round((target[14][level] + target[15][level]) / 2);
    return target[channelTargetPoint[channel]][level];
}

// The 50 dB candidate: offset + equaliser gain + pre-amplifier gain.
double candidate50(int k, int j, int q) {
    const double offset = -10 - k;
    return (offset + orvoEqGainDb[j]) + orvoPreamplifierDb[q + firstPreamplifierParam - 1];
}

struct GainChoice {
    int k = 0, q = 0;
    int j[orvoChannelCount] = {};
    double base[orvoChannelCount] = {};
};

// Best equaliser position per channel for (k, q); returns the sum of the channels' distances.
double fitEqualisers(int k, int q, const double need[12], GainChoice& choice) {
    choice.k = k;
    choice.q = q;
    double sum = 0;
    for (int i = 0; i < orvoChannelCount; ++i) {
        double cost[orvoEqCount];
        for (int j = 0; j < orvoEqCount; ++j)
            cost[j] = std::fabs(candidate50(k, j, q) - need[i]);
        const int j = firstMinimum(cost, orvoEqCount).index - 1;
        choice.j[i] = j;
        choice.base[i] = candidate50(k, j, q);
        sum += std::fabs(choice.base[i] - need[i]);
    }
    return sum;
}

// First (k, q) with the strictly smallest sum. When no sum is a number below infinity the
// first pair is kept.
GainChoice searchGains(const double need[12]) {
    GainChoice best, trial;
    double bestSum = std::numeric_limits<double>::infinity();
    for (int k = 0; k < offsetCount; ++k)
        for (int q = 0; q < preamplifierChoiceCount; ++q) {
            const double sum = fitEqualisers(k, q, need, trial);
            if (sum < bestSum || (k == 0 && q == 0)) best = trial;
            if (sum < bestSum) bestSum = sum;
        }
    return best;
}

// Candidate n = t + 7 c + 1 (threshold index t + 1 fastest, then ratio index c + 1).
int fitRatioThreshold(const OrvoLevelTables& k, double h65, double h80) {
    double cost[ratioThresholdCount];
    for (int c = 0; c < orvoRatioCount; ++c)
        for (int t = 0; t < orvoThresholdCount; ++t)
            cost[t + orvoThresholdCount * c] = std::fabs(h80 - k.k80[c][t]) + std::fabs(h65 - k.k65[c][t]);
    return firstMinimum(cost, ratioThresholdCount).index - 1;
}

} // namespace

void orvoNewFitKernel(const double target[19][3], double gainPer, const double in[12], const double /*ymax0*/[12],
                      double& o, double& p, double e[12], double& t, double c[4], double& m) {
    double scaled[orvoChannelCount][orvoLevelCount], need[orvoChannelCount];
    for (int i = 0; i < orvoChannelCount; ++i) {
        for (int level = 0; level < orvoLevelCount; ++level) {
            const double input = orvoInputLevelDb[level];
            const double gain = std::round(gainPer * (channelTarget(target, i, level) - input));
            scaled[i][level] = gain + input;
        }
        need[i] = (scaled[i][level50] - in[i]) - 50;
    }

    const GainChoice gains = searchGains(need);

    const OrvoLevelTables k;
    int ratioIndex[orvoBandCount] = {};
    int thresholdIndex = 0;
    for (int b = 0; b < orvoBandCount; ++b) {
        const int i = bandRatioChannel[b];
        const double h65 = (scaled[i][level65] - in[i]) - gains.base[i];
        const double h80 = (scaled[i][level80] - in[i]) - gains.base[i];
        const int n = fitRatioThreshold(k, h65, h80);
        ratioIndex[b] = n / orvoThresholdCount + 1;
        thresholdIndex = n % orvoThresholdCount + 1; // the last band's channel (11) decides
    }

    o = gains.k + firstOverallGainParam;
    p = gains.q + firstPreamplifierParam;
    for (int i = 0; i < orvoChannelCount; ++i)
        e[i] = gains.j[i] + 1;
    t = thresholdIndex;
    for (int b = 0; b < orvoBandCount; ++b)
        c[b] = ratioIndex[b];
    m = 1;
}

} // namespace Algorithm::Orvo
