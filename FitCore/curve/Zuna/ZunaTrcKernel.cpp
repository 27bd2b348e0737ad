#include "FitCore/curve/Kesta/KestaKernelSearch.h"
#include "FitCore/curve/Kesta/KestaKernelSupport.h"
#include "FitCore/curve/Zuna/ZunaCandidateTables.h"
#include "FitCore/curve/Zuna/ZunaKernelTables.h"
#include "FitCore/curve/Zuna/ZunaKernels.h"

#include <cmath>

namespace Algorithm::Zuna {

using Kesta::findFlags;
using Kesta::intersectSorted;
using Kesta::isNaN;
using Kesta::pointToCell;

namespace {

constexpr int level50 = 0, level65 = 1, level80 = 2;

// Rebuilt by every call.
ZunaCandidateTables curveCandidates;

bool allZero(const double change[16][3])
{
    for (int i = 0; i < zunaBandCount; ++i)
        for (int level = 0; level < zunaLevelCount; ++level)
            if (change[i][level] != 0) return false;
    return true;
}

// Points (3 x band + level + 1) where the fit missed by exactly 2 dB and the request asked for
// exactly 2 dB; those bands are fitted again on two levels only.
void refitTwoDecibelPoints(const ZunaCandidateTables& tables, const double target[16][3],
                           const double change[16][3], ZunaSetting setting[16], double y[16][3])
{
    bool missedByTwo[zunaPointCount], askedTwo[zunaPointCount];
    for (int i = 0; i < zunaBandCount; ++i)
        for (int level = 0; level < zunaLevelCount; ++level) {
            missedByTwo[3 * i + level] = std::fabs(target[i][level] - y[i][level]) == 2;
            askedTwo[3 * i + level] = std::fabs(change[i][level]) == 2;
        }
    int missedPoints[zunaPointCount], askedPoints[zunaPointCount];
    const int missedCount = findFlags(missedByTwo, missedPoints);
    const int askedCount = findFlags(askedTwo, askedPoints);
    double missed[zunaPointCount], asked[zunaPointCount];
    for (int k = 0; k < missedCount; ++k) missed[k] = missedPoints[k];
    for (int k = 0; k < askedCount; ++k) asked[k] = askedPoints[k];

    double common[zunaPointCount];
    int inMissed[zunaPointCount], inAsked[zunaPointCount];
    const int commonCount = intersectSorted(missed, missedCount, asked, askedCount, common, inMissed, inAsked);
    if (commonCount == 0) return;

    int row[zunaPointCount], column[zunaPointCount];
    pointToCell(common, commonCount, row, column);
    // One refit level for all points: that of the first point.
    const int pairedLevel = row[0] == 1 ? level50 : level65;
    const double* const pairTables[2] = {tables.output[level80], tables.output[pairedLevel]};
    bool refitted[zunaBandCount] = {};
    for (int k = 0; k < commonCount; ++k) {
        const int i = column[k] - 1;
        if (i < 0 || i >= zunaBandCount || refitted[i]) continue;  // a repeat gives the same result
        refitted[i] = true;
        const double pairTargets[2] = {target[i][level80], target[i][pairedLevel]};
        const int n = Kesta::kestaBestTwoLevelCandidate(pairTables, pairTargets, zunaCandidateCount);
        tables.take(n, setting[i], y[i]);
    }
}

// The limit unless it is NaN or above the value, so a NaN value takes the limit.
double limited(double limit, double value) { return !isNaN(limit) && !(limit > value) ? limit : value; }

}  // namespace

void zunaTrcKernel(const double T[16], const double g[16], const double s[16], double phase, double mag,
                   const double change[16][3], const double in[16], const double ymax0[16], const double eq[16],
                   const double agco[16], double yMax[16], double curve[16][3], double TAfter[16],
                   double gAfter[16], double sAfter[16], double& phaseAfter, double& magAfter)
{
    // Inputs are read in full before any output is written, so they may share storage.
    ZunaSetting setting[zunaBandCount];
    double y[zunaBandCount][zunaLevelCount], target[zunaBandCount][zunaLevelCount];
    double requested[zunaBandCount][zunaLevelCount];
    double inputOffset[zunaBandCount], ymax[zunaBandCount], equaliser[zunaBandCount], limit[zunaBandCount];
    bool ymaxAboveLimit = false;
    for (int i = 0; i < zunaBandCount; ++i) {
        setting[i] = {T[i], g[i], s[i]};
        zunaBandOutputs(T[i], g[i], s[i], y[i]);
        for (int level = 0; level < zunaLevelCount; ++level) {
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

    if (!allZero(requested)) {
        curveCandidates.build();
        const double* const tables[3] = {curveCandidates.output[level50], curveCandidates.output[level65],
                                         curveCandidates.output[level80]};
        int best[zunaBandCount];
        Kesta::kestaBestCandidates(tables, target, zunaBandCount, zunaCandidateCount, best);
        for (int i = 0; i < zunaBandCount; ++i) curveCandidates.take(best[i], setting[i], y[i]);
        refitTwoDecibelPoints(curveCandidates, target, requested, setting, y);
    }

    phaseAfter = phaseKept;
    magAfter = magKept;
    for (int i = 0; i < zunaBandCount; ++i) {
        TAfter[i] = setting[i].T;
        gAfter[i] = setting[i].g;
        sAfter[i] = setting[i].s;
        for (int level = 0; level < zunaLevelCount; ++level)
            curve[i][level] = (limited(limit[i], y[i][level]) + inputOffset[i]) + equaliser[i];
        yMax[i] = ymaxAboveLimit ? ymax[i] : limited(limit[i], ymax[i]);
    }
}

}  // namespace Algorithm::Zuna
