/*
 * Fits gain, kneepoint and ratio for each channel by exhaustive search over one precomputed table
 * of outputs. The prescription is first turned into a target per channel and level, in the same
 * offset domain as the table. The winning 1-based candidate number is then split back into three
 * indexes, so the table's loop order and the final decoding must agree.
 */
#include "FitCore/curve/Kesta/KestaKernelTables.h"
#include "FitCore/curve/Kesta/KestaKernels.h"
#include "FitCore/curve/kernel/KernelLevels.h"
#include "FitCore/curve/kernel/KernelSearch.h"
#include "FitCore/curve/kernel/KernelSupport.h"

namespace Algorithm::Kesta {

namespace {

using Kernel::inputLevelDb;
using Kernel::levelCount;

// Tied to the two offsets below: 43 moves the output by 43 - 48 = -5 dB, and 7 moves it by 3 x 6 =
// 18 dB. Changing either value alone would shift the fitted curves away from the targets.
constexpr double newFitOverallGain = 43;
constexpr double newFitPreamplifier = 7;
// Offsets of the device domain: the targets move by -18 dB and the candidates by -5 dB.
constexpr double targetOffsetDb = 18;
constexpr double candidateOffsetDb = 5;

// Candidate n = k + 32 c + 1056 j + 1 (kneepoint fastest, then ratio, then gain).
void buildNewFitCandidates(KestaCandidateTables& tables) {
    // The compressed part and the input level do not depend on the gain: once per kneepoint and ratio.
    double base[levelCount][kestaRatioCount][kestaKneepointCount];
    for (int level = 0; level < levelCount; ++level) {
        const double input = inputLevelDb[level];
        for (int k = 0; k < kestaKneepointCount; ++k) {
            const bool compressed = level >= kestaFirstCompressedLevel(k + 1);
            const double kneepoint = kestaKneepointDb(k + 1);
            for (int c = 0; c < kestaRatioCount; ++c)
                base[level][c][k] =
                    compressed ? kestaCompressionDb(kneepoint, level, kestaCompressionRatio[c]) + input : input;
        }
    }
    for (int level = 0; level < levelCount; ++level) {
        // Written strictly in sequence, so the nesting of the three loops below defines the
        // candidate numbers.
        double* out = tables.output[level];
        for (int j = 0; j < kestaGainCount; ++j) {
            const double gain = kestaChannelGainDb(j + 1);
            for (int c = 0; c < kestaRatioCount; ++c)
                for (int k = 0; k < kestaKneepointCount; ++k)
                    *out++ = (base[level][c][k] + gain) - candidateOffsetDb;
        }
    }
}

// The same for every call: built by the first, read-only afterwards.
const KestaCandidateTables& newFitCandidates() {
    static const KestaCandidateTables* const tables = [] {
        // Static storage keeps the table, over 500 KB, off the stack.
        static KestaCandidateTables built;
        buildNewFitCandidates(built);
        return &built;
    }();
    return *tables;
}

} // namespace

void kestaNewFitKernel(const double target[19][3], double gainPer, const double in[16], double& o, double& p,
                       double e[16], double t[16], double r[16]) {
    double deviceTarget[kestaChannelCount][levelCount];
    for (int i = 0; i < kestaChannelCount; ++i)
        for (int level = 0; level < levelCount; ++level) {
            const double input = inputLevelDb[level];
            const double scaledGain = gainPer * (Kernel::prescriptionChannelTarget(target, i, level) - input);
            // With a prescription of 70 dB at 50 dB input, gainPer 1 and a model offset of 45,
            // this gives ((20 - 45) + 50) - 18 = 7. A linear candidate matches at gain index 2: 50
            // - 38 - 5 = 7.
            deviceTarget[i][level] = ((scaledGain - in[i]) + input) - targetOffsetDb;
        }

    const KestaCandidateTables& candidates = newFitCandidates();
    const double* const tables[3] = {candidates.output[0], candidates.output[1], candidates.output[2]};
    int best[kestaChannelCount];
    Kernel::bestCandidates(tables, deviceTarget, kestaChannelCount, kestaCandidateCount, best);

    const int perGain = kestaKneepointCount * kestaRatioCount;
    for (int i = 0; i < kestaChannelCount; ++i) {
        // Candidate 1090 leaves n = 1089: gain index 1089 / 1056 + 1 = 2, and the remainder 33
        // gives ratio index 2 and kneepoint index 2.
        const int n = best[i] - 1;
        e[i] = n / perGain + 1;
        r[i] = (n % perGain) / kestaKneepointCount + 1;
        t[i] = (n % perGain) % kestaKneepointCount + 1;
    }
    o = newFitOverallGain;
    p = newFitPreamplifier;
}

} // namespace Algorithm::Kesta
