/*
 * Computes each channel's present outputs, adds the requested changes and searches the candidate
 * grid for the settings that come closest, then writes the curves. A second pass may replace the
 * first choice of a channel. When no change is requested the search is skipped and the parameters
 * come back as given. Setting and outputs are replaced together throughout, so the curves always
 * belong to the parameters returned with them.
 */
#include "FitCore/curve/Kesta/KestaKernelTables.h"
#include "FitCore/curve/Kesta/KestaKernels.h"
#include "FitCore/curve/kernel/KernelLevels.h"
#include "FitCore/curve/kernel/KernelSearch.h"
#include "FitCore/curve/kernel/KernelSupport.h"
#include "FitCore/curve/kernel/TwoDecibelRefit.h"

namespace Algorithm::Kesta {

namespace {

using Kernel::inputLevelDb;
using Kernel::level50;
using Kernel::level65;
using Kernel::level80;
using Kernel::levelCount;

// Candidate n = j + 21 k + 672 c + 1 (gain fastest, then kneepoint, then ratio).
void buildCurveCandidates(KestaCandidateTables& tables) {
    // L + g of every gain, and the compressed part once per kneepoint and ratio.
    double linear[levelCount][kestaGainCount];
    for (int level = 0; level < levelCount; ++level)
        for (int j = 0; j < kestaGainCount; ++j)
            linear[level][j] = inputLevelDb[level] + kestaChannelGainDb(j + 1);
    for (int c = 0; c < kestaRatioCount; ++c) {
        const double ratio = kestaCompressionRatio[c];
        for (int k = 0; k < kestaKneepointCount; ++k) {
            const double kneepoint = kestaKneepointDb(k + 1);
            const int firstCompressed = kestaFirstCompressedLevel(k + 1);
            for (int level = 0; level < levelCount; ++level) {
                // Start of the run of 21 gains for this kneepoint and ratio; adding j gives the
                // candidate number minus 1.
                double* out = tables.output[level] + kestaGainCount * k + kestaGainCount * kestaKneepointCount * c;
                // Below the first compressed level the ratio has no effect, so these outputs
                // repeat for every ratio. Kneepoint indexes from 30 up are linear at all three
                // levels.
                if (level < firstCompressed) {
                    for (int j = 0; j < kestaGainCount; ++j)
                        out[j] = linear[level][j];
                    continue;
                }
                const double compression = kestaCompressionDb(kneepoint, level, ratio);
                for (int j = 0; j < kestaGainCount; ++j)
                    out[j] = compression + linear[level][j];
            }
        }
    }
}

// The same for every call: built by the first, read-only afterwards.
const KestaCandidateTables& curveCandidates() {
    static const KestaCandidateTables* const tables = [] {
        static KestaCandidateTables built;
        buildCurveCandidates(built);
        return &built;
    }();
    return *tables;
}

struct Setting {
    double e, t, r;
};

// Inverts the numbering of buildCurveCandidates, which differs from that of the new-fitting table.
// Candidate 694 leaves 693: ratio index 693 / 672 + 1 = 2, then 21 / 21 + 1 = 2 for the kneepoint
// and 693 % 21 + 1 = 1 for the gain.
Setting decodeCurveCandidate(int n) {
    const int c = (n - 1) / (kestaGainCount * kestaKneepointCount);
    const int k = ((n - 1) % (kestaGainCount * kestaKneepointCount)) / kestaGainCount;
    const int j = (n - 1) % kestaGainCount;
    return {double(j + 1), double(k + 1), double(c + 1)};
}

// The channel's outputs at 50, 65 and 80 dB for gain index e, kneepoint index t, ratio index r.
void channelOutputs(double e, double t, double r, double y[3]) {
    // Adds in the same order as the table, so a setting on the grid gives the same bits as its
    // candidate. Gain index 16 (-10 dB), kneepoint index 16 (50 dB) and ratio index 21 (2.0) give
    // 40, then (50 - 60) / 2 + 55 = 50, then (50 - 76) / 2 + 70 = 57.
    const double gain = kestaChannelGainDb(e);
    const double kneepoint = kestaKneepointDb(t);
    const double ratio = Kernel::tableEntry(kestaCompressionRatio, kestaRatioCount, r);
    const int firstCompressed = kestaFirstCompressedLevel(t);
    for (int level = 0; level < levelCount; ++level) {
        const double input = inputLevelDb[level];
        y[level] =
            level >= firstCompressed ? kestaCompressionDb(kneepoint, level, ratio) + (input + gain) : input + gain;
    }
}

void takeCandidate(const KestaCandidateTables& tables, int n, Setting& setting, double y[3]) {
    setting = decodeCurveCandidate(n);
    for (int level = 0; level < levelCount; ++level)
        y[level] = tables.output[level][n - 1];
}

} // namespace

void kestaTrcKernel(double o, double p, const double e[16], const double t[16], const double r[16], const double m[16],
                    const double in[16], const double ymax0[16], const double change[16][3], double b, double yMax[16],
                    double curve[16][3], double& oAfter, double& pAfter, double eAfter[16], double tAfter[16],
                    double rAfter[16]) {
    // Inputs are read in full before any output is written, so they may share storage.
    Setting setting[kestaChannelCount];
    double y[kestaChannelCount][levelCount], target[kestaChannelCount][levelCount];
    double requested[kestaChannelCount][levelCount];
    double mpoOffset[kestaChannelCount], inputOffset[kestaChannelCount], ymax[kestaChannelCount];
    for (int i = 0; i < kestaChannelCount; ++i) {
        setting[i] = {e[i], t[i], r[i]};
        channelOutputs(e[i], t[i], r[i], y[i]);
        for (int level = 0; level < levelCount; ++level) {
            requested[i][level] = change[i][level];
            // Changes are relative to what the current parameters produce, not absolute levels.
            target[i][level] = y[i][level] + change[i][level];
        }
        mpoOffset[i] = Kernel::tableEntry(kestaMpoOffsetDb, kestaMpoCount, m[i]);
        inputOffset[i] = in[i];
        ymax[i] = ymax0[i];
    }

    // One non-zero change sends every channel through the search. A channel without a change may
    // then return with another setting of equal output, for instance a different kneepoint at
    // ratio 1.0.
    if (!Kernel::allZero(requested, kestaChannelCount)) {
        const KestaCandidateTables& candidates = curveCandidates();
        const double* const tables[3] = {candidates.output[level50], candidates.output[level65],
                                         candidates.output[level80]};
        int best[kestaChannelCount];
        Kernel::bestCandidates(tables, target, kestaChannelCount, kestaCandidateCount, best);
        for (int i = 0; i < kestaChannelCount; ++i)
            takeCandidate(candidates, best[i], setting[i], y[i]);
        // The refit compares against the outputs of the first choice, so y must already hold them.
        // A result of 0 keeps that choice; others are 1-based candidate numbers.
        int refit[kestaChannelCount];
        Kernel::twoDecibelRefit(tables, kestaCandidateCount, target, y, requested, kestaChannelCount, refit);
        for (int i = 0; i < kestaChannelCount; ++i)
            if (refit[i] != 0) takeCandidate(candidates, refit[i], setting[i], y[i]);
    }
    oAfter = o;
    pAfter = p;

    for (int i = 0; i < kestaChannelCount; ++i) {
        eAfter[i] = setting[i].e;
        tAfter[i] = setting[i].t;
        rAfter[i] = setting[i].r;
        // The maximum output depends only on the model and the MPO index: index 14 lowers it by 2
        // dB, while 15 and 16 leave it alone.
        yMax[i] = ymax[i] + mpoOffset[i];
        // With y = 40, a model offset of 45, o = 26 and p = 8, the curve point is 40 + 45 - 22 +
        // 21 = 84.
        for (int level = 0; level < levelCount; ++level)
            curve[i][level] = ((y[i][level] + inputOffset[i]) + ((o - 1) - 47)) + 3 * (p - 1);
    }
    for (int lowCut = 1; lowCut <= kestaLowCutCaseCount; ++lowCut) {
        // An exact match is needed, so a value outside 1 to 9 or between two cases attenuates
        // nothing. Case 3 takes 9, 6 and 1 dB off the first three channels at every level; yMax
        // and the returned parameters are not affected.
        if (b != lowCut) continue;
        for (int i = 0; i < kestaLowCutChannelCount; ++i)
            for (int level = 0; level < levelCount; ++level)
                curve[i][level] = curve[i][level] - kestaLowCutAttenuationDb[lowCut - 1][i];
    }
}

} // namespace Algorithm::Kesta
