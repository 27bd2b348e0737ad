#include "FitCore/curve/Kesta/KestaKernelSearch.h"
#include "FitCore/curve/Kesta/KestaKernelTables.h"
#include "FitCore/curve/Kesta/KestaKernels.h"

namespace Algorithm::Kesta {

namespace {

constexpr double newFitOverallGain = 43;
constexpr double newFitPreamplifier = 7;
// Offsets of the device domain: the targets move by -18 dB and the candidates by -5 dB.
constexpr double targetOffsetDb = 18;
constexpr double candidateOffsetDb = 5;

// Rebuilt by every call.
KestaCandidateTables newFitCandidates;

// Candidate n = k + 32 c + 1056 j + 1 (kneepoint fastest, then ratio, then gain).
void buildNewFitCandidates(KestaCandidateTables& tables)
{
    // The compressed part and the input level do not depend on the gain: once per kneepoint and ratio.
    static double base[kestaLevelCount][kestaRatioCount][kestaKneepointCount];
    for (int level = 0; level < kestaLevelCount; ++level) {
        const double input = kestaInputLevelDb[level];
        for (int k = 0; k < kestaKneepointCount; ++k) {
            const bool compressed = level >= kestaFirstCompressedLevel(k + 1);
            const double kneepoint = kestaKneepointDb(k + 1);
            for (int c = 0; c < kestaRatioCount; ++c)
                base[level][c][k] =
                    compressed ? kestaCompressionDb(kneepoint, level, kestaCompressionRatio[c]) + input : input;
        }
    }
    for (int level = 0; level < kestaLevelCount; ++level) {
        double* out = tables.output[level];
        for (int j = 0; j < kestaGainCount; ++j) {
            const double gain = kestaChannelGainDb(j + 1);
            for (int c = 0; c < kestaRatioCount; ++c)
                for (int k = 0; k < kestaKneepointCount; ++k)
                    *out++ = (base[level][c][k] + gain) - candidateOffsetDb;
        }
    }
}

// Channel target from the 19 prescription points of one row; points 1-5, 7, 8, 10 and 18 are unused.
double channelTarget(const double point[19][3], int channel, int row)
{
    auto P = [&](int n) { return point[n][row]; };
    switch (channel) {
    case 0: return P(0);
    case 1: return P(6);
    case 2: return P(9);
    case 3: return P(11);
    case 4: return P(12);
    case 5: return P(13);
    case 6: return P(14);
    case 7: return (P(15) + P(14)) * 0.5;
    case 8: return P(15);
    case 9: return (P(16) + P(15)) * 0.5;
    case 10: return P(16);
    case 11: return (P(17) + P(16)) * 0.5;
    case 12: return (P(17) + P(16)) * 0.5 + 0.5;
    case 13: return P(17) - 0.5;
    case 14: return P(17);
    default: return P(17) + 1;
    }
}

}  // namespace

void kestaNewFitKernel(const double target[19][3], double gainPer, const double in[16], double& o,
                       double& p, double e[16], double t[16], double r[16])
{
    double deviceTarget[kestaChannelCount][kestaLevelCount];
    for (int i = 0; i < kestaChannelCount; ++i)
        for (int level = 0; level < kestaLevelCount; ++level) {
            const double input = kestaInputLevelDb[level];
            const double scaledGain = gainPer * (channelTarget(target, i, level) - input);
            deviceTarget[i][level] = ((scaledGain - in[i]) + input) - targetOffsetDb;
        }

    buildNewFitCandidates(newFitCandidates);
    const double* const tables[3] = {newFitCandidates.output[0], newFitCandidates.output[1],
                                     newFitCandidates.output[2]};
    int best[kestaChannelCount];
    kestaBestCandidates(tables, deviceTarget, kestaChannelCount, kestaCandidateCount, best);

    const int perGain = kestaKneepointCount * kestaRatioCount;
    for (int i = 0; i < kestaChannelCount; ++i) {
        const int n = best[i] - 1;
        e[i] = n / perGain + 1;
        r[i] = (n % perGain) / kestaKneepointCount + 1;
        t[i] = (n % perGain) % kestaKneepointCount + 1;
    }
    o = newFitOverallGain;
    p = newFitPreamplifier;
}

}  // namespace Algorithm::Kesta
