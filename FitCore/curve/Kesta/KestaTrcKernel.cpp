#include "FitCore/curve/Kesta/KestaKernelSearch.h"
#include "FitCore/curve/Kesta/KestaKernelSupport.h"
#include "FitCore/curve/Kesta/KestaKernelTables.h"
#include "FitCore/curve/Kesta/KestaKernels.h"

namespace Algorithm::Kesta {

namespace {

constexpr int level50 = 0, level65 = 1, level80 = 2;

// Rebuilt by every call.
KestaCandidateTables curveCandidates;

// Candidate n = j + 21 k + 672 c + 1 (gain fastest, then kneepoint, then ratio).
void buildCurveCandidates(KestaCandidateTables& tables)
{
    // L + g of every gain, and the compressed part once per kneepoint and ratio.
    double linear[kestaLevelCount][kestaGainCount];
    for (int level = 0; level < kestaLevelCount; ++level)
        for (int j = 0; j < kestaGainCount; ++j)
            linear[level][j] = kestaInputLevelDb[level] + kestaChannelGainDb(j + 1);
    for (int c = 0; c < kestaRatioCount; ++c) {
        const double ratio = kestaCompressionRatio[c];
        for (int k = 0; k < kestaKneepointCount; ++k) {
            const double kneepoint = kestaKneepointDb(k + 1);
            const int firstCompressed = kestaFirstCompressedLevel(k + 1);
            for (int level = 0; level < kestaLevelCount; ++level) {
                double* out = tables.output[level] + kestaGainCount * k + kestaGainCount * kestaKneepointCount * c;
                if (level < firstCompressed) {
                    for (int j = 0; j < kestaGainCount; ++j) out[j] = linear[level][j];
                    continue;
                }
                const double compression = kestaCompressionDb(kneepoint, level, ratio);
                for (int j = 0; j < kestaGainCount; ++j) out[j] = compression + linear[level][j];
            }
        }
    }
}

struct Setting {
    double e, t, r;
};

Setting decodeCurveCandidate(int n)
{
    const int c = (n - 1) / (kestaGainCount * kestaKneepointCount);
    const int k = ((n - 1) % (kestaGainCount * kestaKneepointCount)) / kestaGainCount;
    const int j = (n - 1) % kestaGainCount;
    return {double(j + 1), double(k + 1), double(c + 1)};
}

// The channel's outputs at 50, 65 and 80 dB for gain index e, kneepoint index t, ratio index r.
void channelOutputs(double e, double t, double r, double y[3])
{
    const double gain = kestaChannelGainDb(e);
    const double kneepoint = kestaKneepointDb(t);
    const double ratio = kestaTableEntry(kestaCompressionRatio, kestaRatioCount, r);
    const int firstCompressed = kestaFirstCompressedLevel(t);
    for (int level = 0; level < kestaLevelCount; ++level) {
        const double input = kestaInputLevelDb[level];
        y[level] = level >= firstCompressed ? kestaCompressionDb(kneepoint, level, ratio) + (input + gain)
                                            : input + gain;
    }
}

bool allZero(const double change[16][3])
{
    for (int i = 0; i < kestaChannelCount; ++i)
        for (int level = 0; level < kestaLevelCount; ++level)
            if (change[i][level] != 0) return false;
    return true;
}

void takeCandidate(const KestaCandidateTables& tables, int n, Setting& setting, double y[3])
{
    setting = decodeCurveCandidate(n);
    for (int level = 0; level < kestaLevelCount; ++level) y[level] = tables.output[level][n - 1];
}

// Points (3 x channel + level + 1) where the fit missed by exactly 2 dB and the request asked
// for exactly 2 dB; those channels are fitted again on two levels only.
void refitTwoDecibelPoints(const KestaCandidateTables& tables, const double target[16][3],
                           const double change[16][3], Setting setting[16], double y[16][3])
{
    bool missedByTwo[kestaPointCount], askedTwo[kestaPointCount];
    for (int i = 0; i < kestaChannelCount; ++i)
        for (int level = 0; level < kestaLevelCount; ++level) {
            missedByTwo[3 * i + level] = std::fabs(target[i][level] - y[i][level]) == 2;
            askedTwo[3 * i + level] = std::fabs(change[i][level]) == 2;
        }
    int missedPoints[kestaPointCount], askedPoints[kestaPointCount];
    const int missedCount = findFlags(missedByTwo, missedPoints);
    const int askedCount = findFlags(askedTwo, askedPoints);
    double missed[kestaPointCount], asked[kestaPointCount];
    for (int k = 0; k < missedCount; ++k) missed[k] = missedPoints[k];
    for (int k = 0; k < askedCount; ++k) asked[k] = askedPoints[k];

    double common[kestaPointCount];
    int inMissed[kestaPointCount], inAsked[kestaPointCount];
    const int commonCount = intersectSorted(missed, missedCount, asked, askedCount, common, inMissed, inAsked);
    if (commonCount == 0) return;

    int row[kestaPointCount], column[kestaPointCount];
    pointToCell(common, commonCount, row, column);
    // One refit level for all points: that of the first point.
    const int pairedLevel = row[0] == 1 ? level50 : level65;
    const double* const pairTables[2] = {tables.output[level80], tables.output[pairedLevel]};
    bool refitted[kestaChannelCount] = {};
    for (int k = 0; k < commonCount; ++k) {
        const int i = column[k] - 1;
        if (i < 0 || i >= kestaChannelCount || refitted[i]) continue;  // a repeat gives the same result
        refitted[i] = true;
        const double pairTargets[2] = {target[i][level80], target[i][pairedLevel]};
        const int n = kestaBestTwoLevelCandidate(pairTables, pairTargets, kestaCandidateCount);
        takeCandidate(tables, n, setting[i], y[i]);
    }
}

}  // namespace

void kestaTrcKernel(double o, double p, const double e[16], const double t[16], const double r[16],
                    const double m[16], const double in[16], const double ymax0[16],
                    const double change[16][3], double b, double yMax[16], double curve[16][3],
                    double& oAfter, double& pAfter, double eAfter[16], double tAfter[16],
                    double rAfter[16])
{
    // Inputs are read in full before any output is written, so they may share storage.
    Setting setting[kestaChannelCount];
    double y[kestaChannelCount][kestaLevelCount], target[kestaChannelCount][kestaLevelCount];
    double requested[kestaChannelCount][kestaLevelCount];
    double mpoOffset[kestaChannelCount], inputOffset[kestaChannelCount], ymax[kestaChannelCount];
    for (int i = 0; i < kestaChannelCount; ++i) {
        setting[i] = {e[i], t[i], r[i]};
        channelOutputs(e[i], t[i], r[i], y[i]);
        for (int level = 0; level < kestaLevelCount; ++level) {
            requested[i][level] = change[i][level];
            target[i][level] = y[i][level] + change[i][level];
        }
        mpoOffset[i] = kestaTableEntry(kestaMpoOffsetDb, kestaMpoCount, m[i]);
        inputOffset[i] = in[i];
        ymax[i] = ymax0[i];
    }

    if (!allZero(requested)) {
        buildCurveCandidates(curveCandidates);
        const double* const tables[3] = {curveCandidates.output[level50], curveCandidates.output[level65],
                                         curveCandidates.output[level80]};
        int best[kestaChannelCount];
        kestaBestCandidates(tables, target, kestaChannelCount, kestaCandidateCount, best);
        for (int i = 0; i < kestaChannelCount; ++i) takeCandidate(curveCandidates, best[i], setting[i], y[i]);
        refitTwoDecibelPoints(curveCandidates, target, requested, setting, y);
    }
    oAfter = o;
    pAfter = p;

    for (int i = 0; i < kestaChannelCount; ++i) {
        eAfter[i] = setting[i].e;
        tAfter[i] = setting[i].t;
        rAfter[i] = setting[i].r;
        yMax[i] = ymax[i] + mpoOffset[i];
        for (int level = 0; level < kestaLevelCount; ++level)
            curve[i][level] = ((y[i][level] + inputOffset[i]) + ((o - 1) - 47)) + 3 * (p - 1);
    }
    for (int lowCut = 1; lowCut <= kestaLowCutCaseCount; ++lowCut) {
        if (b != lowCut) continue;
        for (int i = 0; i < kestaLowCutChannelCount; ++i)
            for (int level = 0; level < kestaLevelCount; ++level)
                curve[i][level] = curve[i][level] - kestaLowCutAttenuationDb[lowCut - 1][i];
    }
}

}  // namespace Algorithm::Kesta
