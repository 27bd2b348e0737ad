#include "FitCore/curve/Zuna/ZunaCandidateTables.h"
#include "FitCore/curve/Zuna/ZunaKernelTables.h"
#include "FitCore/curve/Zuna/ZunaKernels.h"
#include "FitCore/curve/kernel/KernelLevels.h"
#include "FitCore/curve/kernel/KernelSearch.h"
#include "FitCore/curve/kernel/KernelSupport.h"

namespace Algorithm::Zuna {

void zunaNewFitKernel(const double target[19][3], double gainPer, const double in[16], double eq[16], double& mag,
                      double& phase, double agco[16], double g[16], double T[16], double s[16]) {
    double deviceTarget[zunaBandCount][Kernel::levelCount];
    for (int i = 0; i < zunaBandCount; ++i)
        for (int level = 0; level < Kernel::levelCount; ++level) {
            const double input = Kernel::inputLevelDb[level];
            const double scaledGain = gainPer * (Kernel::prescriptionChannelTarget(target, i, level) - input);
            deviceTarget[i][level] = (scaledGain - in[i]) + input;
        }

    const ZunaCandidateTables& newFitCandidates = ZunaCandidateTables::shared();
    const double* const tables[3] = {newFitCandidates.output[0], newFitCandidates.output[1],
                                     newFitCandidates.output[2]};
    int best[zunaBandCount];
    Kernel::bestCandidates(tables, deviceTarget, zunaBandCount, zunaCandidateCount, best);

    for (int i = 0; i < zunaBandCount; ++i) {
        const ZunaSetting setting = zunaCandidateSetting(best[i]);
        g[i] = setting.g;
        T[i] = setting.T;
        s[i] = setting.s;
        agco[i] = 0;
        eq[i] = 0;
    }
    phase = zunaDefaultPhase;
    mag = zunaDefaultMag;
}

} // namespace Algorithm::Zuna
