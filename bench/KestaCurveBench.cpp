// A whole Kesta curve request through the export, logging on as a host runs it.
#include "FitCore/curve/Kesta/KestaKernelTables.h"
#include "bench/CurveDataCalls.h"
#include "bench/SearchArithmeticFloor.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

std::string curveRequest(bool withChanges) {
    std::string data;
    if (withChanges) {
        // Loudest row first: +1 dB at 80, +2 at 65, +3 at 50 on every channel.
        data = R"(,"data":[[1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1],[2,2,2,2,2,2,2,2,2,2,2,2,2,2,2,2],)"
               R"([3,3,3,3,3,3,3,3,3,3,3,3,3,3,3,3]])";
    }
    return R"({"assistantId":"1","chipType":2,"mode":0,"model":"TZ4N","cfg":{"inModel":0,"pag":[7,7],)"
           R"("padg":[1,1],"overGain":22,"fbc":0,"nr":0,"llExp":0,"wind":0,)"
           R"("eq":[9,12,15,15,15,15,15,15,15,15,15,15,15,15,13,9],"cr":[0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0],)"
           R"("compressConsts":[7,7,7,7,7,7,7,7,7,7,7,7,7,7,7,7],)"
           R"("compTK":[15,15,15,15,15,15,15,15,15,15,15,15,15,15,15,15],)"
           R"("mpoTK":[0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0],"mpoAtk":0,"mpoRel":0,"remoteMixRatio":0,)"
           R"("lowCutInputFilter":1})" +
           data + "}";
}

double kestaFloorUs() {
    static const double floor = floorMicroseconds<Algorithm::Kesta::kestaCandidateCount>();
    return floor;
}

// Whole calls as a host makes them: JSON in, checks, conversion, kernels, logging, JSON out.
const bool curveDataCalls = registerCurveDataCalls("Kesta", curveRequest(true), curveRequest(false), kestaFloorUs,
                                                   floorSampleMicroseconds<Algorithm::Kesta::kestaCandidateCount>);

} // namespace
