#include "FitCore/curve/Kesta/KestaKernelTables.h"
#include "FitCore/curve/Kesta/KestaKernels.h"
#include "FitCore/curve/kernel/KernelLevels.h"
#include "bench/SearchArithmeticFloor.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

using namespace Algorithm::Kesta;

namespace {

// Device defaults of a new fitting: "eq" codes, "compTK" 15, "cr" 0.
struct CurveRequest {
    double o = 26, p = 8, b = 1;
    double e[16], t[16], r[16], m[16], in[16], ymax0[16];
    double change[16][3] = {};
    double yMax[16], curve[16][3], oAfter, pAfter, eAfter[16], tAfter[16], rAfter[16];

    CurveRequest() {
        const int eq[16] = {9, 12, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 13, 9};
        for (int i = 0; i < 16; ++i) {
            e[i] = eq[i] + 1;
            t[i] = 16;
            r[i] = 1;
            m[i] = 16;
            in[i] = 5 - 0.5 * i;
            ymax0[i] = 110;
        }
    }

    void run() {
        kestaTrcKernel(o, p, e, t, r, m, in, ymax0, change, b, yMax, curve, oAfter, pAfter, eAfter, tAfter, rAfter);
        benchmark::DoNotOptimize(curve);
        benchmark::ClobberMemory();
    }
};

// The floor: the bare arithmetic of the search over as many candidates.
void BM_SearchArithmeticFloor(benchmark::State& state) { runSearchArithmeticFloor<kestaCandidateCount>(state); }
BENCHMARK(BM_SearchArithmeticFloor)->Unit(benchmark::kMicrosecond);

// A typical request: every channel +3 dB at 50, +2 at 65, +1 at 80.
void BM_KestaTrcKernelWithChanges(benchmark::State& state) {
    CurveRequest request;
    for (auto& row : request.change) {
        row[0] = 3;
        row[1] = 2;
        row[2] = 1;
    }
    for (auto _ : state)
        request.run();
}
BENCHMARK(BM_KestaTrcKernelWithChanges)->Unit(benchmark::kMicrosecond);

// -2 dB at 50 dB on every linear channel: each one misses by 2 and is refitted.
void BM_KestaTrcKernelWithRefits(benchmark::State& state) {
    CurveRequest request;
    for (int i = 0; i < 16; ++i) {
        request.t[i] = 30;
        request.change[i][0] = -2;
    }
    for (auto _ : state)
        request.run();
}
BENCHMARK(BM_KestaTrcKernelWithRefits)->Unit(benchmark::kMicrosecond);

void BM_KestaTrcKernelNoChange(benchmark::State& state) {
    CurveRequest request;
    for (auto _ : state)
        request.run();
}
BENCHMARK(BM_KestaTrcKernelNoChange);

void BM_KestaNewFitKernel(benchmark::State& state) {
    double target[19][3], in[16];
    for (int n = 0; n < 19; ++n)
        for (int level = 0; level < 3; ++level)
            target[n][level] = Algorithm::Kernel::inputLevelDb[level] + 30 - 8 * level + 0.7 * n;
    for (int i = 0; i < 16; ++i)
        in[i] = 5 - 0.5 * i;
    double o, p, e[16], t[16], r[16];
    for (auto _ : state) {
        kestaNewFitKernel(target, 0.9, in, o, p, e, t, r);
        benchmark::DoNotOptimize(e);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_KestaNewFitKernel)->Unit(benchmark::kMicrosecond);

} // namespace
