// Speed of the Zuna kernels and of a whole Zuna curve request through the export, each beside
// the bare arithmetic of a search over the Zuna grid.
#include "FitCore/curve/Zuna/ZunaKernelTables.h"
#include "FitCore/curve/Zuna/ZunaKernels.h"
#include "FitCore/curve/kernel/KernelLevels.h"
#include "bench/CurveDataCalls.h"
#include "bench/SearchArithmeticFloor.h"

#include <benchmark/benchmark.h>

#include <string>

using namespace Algorithm::Zuna;

namespace {

// Every band at threshold 55 dB, gain 20 dB, ratio 2.0, no output limit below 120 dB.
struct CurveRequest {
    double T[16], g[16], s[16], in[16], ymax0[16], eq[16] = {}, agco[16] = {};
    double phase = 81, mag = 16;
    double change[16][3] = {};
    double yMax[16], curve[16][3], TAfter[16], gAfter[16], sAfter[16], phaseAfter, magAfter;

    CurveRequest() {
        for (int i = 0; i < 16; ++i) {
            T[i] = 55;
            g[i] = 20;
            s[i] = 0.5;
            in[i] = 5 - 0.5 * i;
            ymax0[i] = 110;
        }
    }

    void run() {
        zunaTrcKernel(T, g, s, phase, mag, change, in, ymax0, eq, agco, yMax, curve, TAfter, gAfter, sAfter, phaseAfter,
                      magAfter);
        benchmark::DoNotOptimize(curve);
        benchmark::ClobberMemory();
    }
};

void BM_ZunaSearchArithmeticFloor(benchmark::State& state) { runSearchArithmeticFloor<zunaCandidateCount>(state); }
BENCHMARK(BM_ZunaSearchArithmeticFloor)->Unit(benchmark::kMicrosecond);

// A typical request: every band +3 dB at 50, +2 at 65, +1 at 80.
void BM_ZunaTrcKernelWithChanges(benchmark::State& state) {
    CurveRequest request;
    for (auto& row : request.change) {
        row[0] = 3;
        row[1] = 2;
        row[2] = 1;
    }
    for (auto _ : state)
        request.run();
}
BENCHMARK(BM_ZunaTrcKernelWithChanges)->Unit(benchmark::kMicrosecond);

// -2 dB at 50 dB on linear bands of gain 30: each one misses by 2 and is refitted.
void BM_ZunaTrcKernelWithRefits(benchmark::State& state) {
    CurveRequest request;
    for (int i = 0; i < 16; ++i) {
        request.T[i] = 51;
        request.g[i] = 30;
        request.s[i] = 1;
        request.change[i][0] = -2;
    }
    for (auto _ : state)
        request.run();
}
BENCHMARK(BM_ZunaTrcKernelWithRefits)->Unit(benchmark::kMicrosecond);

void BM_ZunaTrcKernelNoChange(benchmark::State& state) {
    CurveRequest request;
    for (auto _ : state)
        request.run();
}
BENCHMARK(BM_ZunaTrcKernelNoChange);

void BM_ZunaNewFitKernel(benchmark::State& state) {
    double target[19][3], in[16];
    for (int n = 0; n < 19; ++n)
        for (int level = 0; level < 3; ++level)
            target[n][level] = Algorithm::Kernel::inputLevelDb[level] + 30 - 8 * level + 0.7 * n;
    for (int i = 0; i < 16; ++i)
        in[i] = 5 - 0.5 * i;
    double eq[16], mag, phase, agco[16], g[16], T[16], s[16];
    for (auto _ : state) {
        zunaNewFitKernel(target, 0.9, in, eq, mag, phase, agco, g, T, s);
        benchmark::DoNotOptimize(g);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ZunaNewFitKernel)->Unit(benchmark::kMicrosecond);

// A device with one program of 17 bands as the aid sends them, optionally with a change of
// +1 dB at 80, +2 at 65 and +3 at 50 on every band.
std::string curveRequest(bool withChanges) {
    std::string bands, eq;
    for (int i = 0; i < 17; ++i) {
        bands += std::string(i ? "," : "") +
                 R"({"lower_threshold":55,"low_level_gain":20,"upper_threshold":80,"compress_ratio":2.0,)"
                 R"("squelch_threshold":20,"squelch_ratio":0.75,"agco":0,"attack_time_ms":5,"release_time_ms":50})";
        eq += std::string(i ? "," : "") + "0";
    }
    std::string data;
    if (withChanges) {
        data = R"(,"data":[[1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1],[2,2,2,2,2,2,2,2,2,2,2,2,2,2,2,2],)"
               R"([3,3,3,3,3,3,3,3,3,3,3,3,3,3,3,3]])";
    }
    return R"({"chipType":1,"mode":0,"model":"TZ4N","cfg":{"programs":1,"default_program":0,)"
           R"("agco":{"attack_ms":2,"release_ms":80,"rm_db":-3},"program_configs":[{"pre_amplifier_0":1,)"
           R"("eq":[)" +
           eq +
           R"(],"afc":{"phi1":0.25,"phi2":-0.5,"phi3":1.75,"phase_count":81,"mag_count":16,)"
           R"("depress_frame":3,"gain":2.0},"wdrc":[)" +
           bands + "]}]}" + data + "}";
}

double zunaFloorUs() {
    static const double floor = floorMicroseconds<zunaCandidateCount>();
    return floor;
}

// Whole calls as a host makes them: JSON in, checks, conversion, kernels, logging, JSON out.
const bool curveDataCalls = registerCurveDataCalls("Zuna", curveRequest(true), curveRequest(false), zunaFloorUs,
                                                   floorSampleMicroseconds<zunaCandidateCount>);

} // namespace
