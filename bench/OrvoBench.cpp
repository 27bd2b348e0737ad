// Speed of the Orvo curve kernel and of a whole Orvo curve request through the export, each
// beside the bare arithmetic of a search over the Orvo grid (12 channels x 112 candidates).
#include "FitCore/curve/Orvo/OrvoKernelTables.h"
#include "FitCore/curve/Orvo/OrvoKernels.h"
#include "bench/CurveDataCalls.h"
#include "bench/SearchArithmeticFloor.h"

#include <benchmark/benchmark.h>

#include <string>

using namespace Algorithm::Orvo;

namespace {

constexpr int kCandidates = orvoRatioCount * orvoEqCount;

void BM_OrvoSearchArithmeticFloor(benchmark::State& state) {
    runSearchArithmeticFloor<kCandidates, orvoChannelCount>(state);
}
BENCHMARK(BM_OrvoSearchArithmeticFloor);

// Every channel +3 dB at 50, +2 at 65 (a refit for each channel that misses it by 2), +1 at 80.
void BM_OrvoTrcKernelWithChanges(benchmark::State& state) {
    double e[12], c[4] = {4, 4, 6, 1}, change[12][3], in[12], ymax0[12];
    double yMax[12], curve[12][3], after[7], eAfter[12];
    for (int i = 0; i < orvoChannelCount; ++i) {
        e[i] = i + 1;
        in[i] = 18 + i;
        ymax0[i] = 105;
        change[i][0] = 3;
        change[i][1] = 2;
        change[i][2] = 1;
    }
    for (auto _ : state) {
        orvoTrcKernel(21, 3, e, 3, c, 3, change, in, ymax0, yMax, curve, after, eAfter);
        benchmark::DoNotOptimize(curve);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_OrvoTrcKernelWithChanges);

std::string curveRequest(bool withChanges) {
    std::string data;
    if (withChanges) {
        // Loudest row first: +1 dB at 80, +2 at 65, +3 at 50 on every channel.
        data = R"(,"data":[[1,1,1,1,1,1,1,1,1,1,1,1],[2,2,2,2,2,2,2,2,2,2,2,2],[3,3,3,3,3,3,3,3,3,3,3,3]])";
    }
    return R"({"chipType":0,"mode":0,"model":"TZ4N","cfg":{"input":1,"preamplifier":[2,6],"overGain":20,)"
           R"("fbc":80,"eq":[15,14,13,12,11,10,9,8,7,6,5,4],"cr":[3,3,5,0],"compreThreshold":2,"expan":0,)"
           R"("lowcut":1,"hightcut":4,"mpo":2,"nr":1})" +
           data + "}";
}

double orvoFloorUs() {
    static const double floor = floorMicroseconds<kCandidates, orvoChannelCount>();
    return floor;
}

// Whole calls as a host makes them: JSON in, checks, conversion, kernels, logging, JSON out.
const bool curveDataCalls = registerCurveDataCalls("Orvo", curveRequest(true), curveRequest(false), orvoFloorUs,
                                                   floorSampleMicroseconds<kCandidates, orvoChannelCount>);

} // namespace
