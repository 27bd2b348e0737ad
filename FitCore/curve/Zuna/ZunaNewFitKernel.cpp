#include "FitCore/curve/Kesta/KestaKernelSearch.h"
#include "FitCore/curve/Kesta/KestaKernelSupport.h"
#include "FitCore/curve/Zuna/ZunaCandidateTables.h"
#include "FitCore/curve/Zuna/ZunaKernelTables.h"
#include "FitCore/curve/Zuna/ZunaKernels.h"

namespace Algorithm::Zuna {

namespace {

// Rebuilt by every call.
ZunaCandidateTables newFitCandidates;

}  // namespace

void zunaNewFitKernel(const double target[19][3], double gainPer, const double in[16], double eq[16],
                      double& mag, double& phase, double agco[16], double g[16], double T[16], double s[16])
{
    double deviceTarget[zunaBandCount][zunaLevelCount];
    for (int i = 0; i < zunaBandCount; ++i)
        for (int level = 0; level < zunaLevelCount; ++level) {
            const double input = zunaInputLevelDb[level];
            const double scaledGain = gainPer * (Kesta::prescriptionChannelTarget(target, i, level) - input);
            deviceTarget[i][level] = (scaledGain - in[i]) + input;
        }

    newFitCandidates.build();
    const double* const tables[3] = {newFitCandidates.output[0], newFitCandidates.output[1],
                                     newFitCandidates.output[2]};
    int best[zunaBandCount];
    Kesta::kestaBestCandidates(tables, deviceTarget, zunaBandCount, zunaCandidateCount, best);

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

}  // namespace Algorithm::Zuna
