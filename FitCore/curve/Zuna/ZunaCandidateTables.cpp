#include "FitCore/curve/Zuna/ZunaCandidateTables.h"

namespace Algorithm::Zuna {

void ZunaCandidateTables::build() {
    int n = 0;
    for (int k = 0; k < zunaSlopeCount; ++k) {
        const double s = zunaSlope(k);
        for (int t = 0; t < zunaThresholdCount; ++t) {
            const double T = t + zunaLowestThresholdDb;
            for (int g = 0; g < zunaGainCount; ++g, ++n) {
                double y[Kernel::levelCount];
                zunaBandOutputs(T, g, s, y);
                for (int level = 0; level < Kernel::levelCount; ++level)
                    output[level][n] = y[level];
            }
        }
    }
}

const ZunaCandidateTables& ZunaCandidateTables::shared() {
    static const ZunaCandidateTables* const tables = [] {
        static ZunaCandidateTables built;
        built.build();
        return &built;
    }();
    return *tables;
}

void ZunaCandidateTables::take(int n, ZunaSetting& setting, double y[Kernel::levelCount]) const {
    setting = zunaCandidateSetting(n);
    for (int level = 0; level < Kernel::levelCount; ++level)
        y[level] = output[level][n - 1];
}

} // namespace Algorithm::Zuna
