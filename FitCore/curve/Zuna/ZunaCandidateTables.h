#pragma once

#include "FitCore/curve/Zuna/ZunaKernelTables.h"

namespace Algorithm::Zuna {

// Outputs of every candidate at 50, 65 and 80 dB (level 0 = 50 dB), index n - 1.
struct ZunaCandidateTables {
    alignas(64) double output[Kernel::levelCount][zunaCandidateCount];

    void build();

    // The tables of both kernels: built by the first call, read-only afterwards.
    static const ZunaCandidateTables& shared();

    // Setting of candidate n (1-based) and its outputs.
    void take(int n, ZunaSetting& setting, double y[Kernel::levelCount]) const;
};

} // namespace Algorithm::Zuna
