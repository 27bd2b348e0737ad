#include "FitCore/curve/Zuna/ZunaCandidateTables.h"
#include "FitCore/curve/Zuna/ZunaKernelTables.h"
#include "FitCore/curve/Zuna/ZunaKernels.h"
#include "FitCore/curve/kernel/KernelLevels.h"
#include "FitCore/curve/kernel/KernelSearch.h"
#include "FitCore/curve/kernel/KernelSupport.h"
#include "FitCore/curve/kernel/TwoDecibelRefit.h"

namespace Algorithm::Zuna {

namespace {

using Kernel::isNaN;
using Kernel::level50;
using Kernel::level65;
using Kernel::level80;
using Kernel::levelCount;

// The limit unless it is NaN or above the value, so a NaN value takes the limit.
double limited(double limit, double value) { return !isNaN(limit) && !(limit > value) ? limit : value; }

} // namespace

void zunaTrcKernel(const double T[16], const double g[16], const double s[16], double phase, double mag,
                   const double change[16][3], const double in[16], const double ymax0[16], const double eq[16],
                   const double agco[16], double yMax[16], double curve[16][3], double TAfter[16], double gAfter[16],
                   double sAfter[16], double& phaseAfter, double& magAfter) {
    // Inputs are read in full before any output is written, so they may share storage.
    ZunaSetting setting[zunaBandCount];
    double y[zunaBandCount][levelCount], target[zunaBandCount][levelCount];
    double requested[zunaBandCount][levelCount];
    double inputOffset[zunaBandCount], ymax[zunaBandCount], equaliser[zunaBandCount], limit[zunaBandCount];
    bool ymaxAboveLimit = false;
    for (int i = 0; i < zunaBandCount; ++i) {
        setting[i] = {T[i], g[i], s[i]};
        zunaBandOutputs(T[i], g[i], s[i], y[i]);
        for (int level = 0; level < levelCount; ++level) {
            requested[i][level] = change[i][level];
            target[i][level] = y[i][level] + change[i][level];
        }
        inputOffset[i] = in[i];
        ymax[i] = ymax0[i];
        equaliser[i] = eq[i];
        limit[i] = agco[i] + zunaOutputLimitDb;
        ymaxAboveLimit = ymaxAboveLimit || ymax0[i] > zunaOutputLimitDb;
    }
    const bool keepProgram = phase > zunaProgramPhaseLimit;
    const double phaseKept = keepProgram ? phase : zunaDefaultPhase;
    const double magKept = keepProgram ? mag : zunaDefaultMag;

    if (!Kernel::allZero(requested, zunaBandCount)) {
        const ZunaCandidateTables& curveCandidates = ZunaCandidateTables::shared();
        const double* const tables[3] = {curveCandidates.output[level50], curveCandidates.output[level65],
                                         curveCandidates.output[level80]};
        int best[zunaBandCount];
        Kernel::bestCandidates(tables, target, zunaBandCount, zunaCandidateCount, best);
        for (int i = 0; i < zunaBandCount; ++i)
            curveCandidates.take(best[i], setting[i], y[i]);
        int refit[zunaBandCount];
        Kernel::twoDecibelRefit(tables, zunaCandidateCount, target, y, requested, zunaBandCount, refit);
        for (int i = 0; i < zunaBandCount; ++i)
            if (refit[i] != 0) curveCandidates.take(refit[i], setting[i], y[i]);
    }

    phaseAfter = phaseKept;
    magAfter = magKept;
    for (int i = 0; i < zunaBandCount; ++i) {
        TAfter[i] = setting[i].T;
        gAfter[i] = setting[i].g;
        sAfter[i] = setting[i].s;
        for (int level = 0; level < levelCount; ++level)
            curve[i][level] = (limited(limit[i], y[i][level]) + inputOffset[i]) + equaliser[i];
        yMax[i] = ymaxAboveLimit ? ymax[i] : limited(limit[i], ymax[i]);
    }
}

} // namespace Algorithm::Zuna
