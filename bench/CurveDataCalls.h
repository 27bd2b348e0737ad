#pragma once
// Whole curve requests through AlgorithmAPI::curveData, as a host makes them, beside the floor
// of the family's search.
#include "FitCore/AlgorithmAPI.h"
#include "bench/HostLikeRun.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

// The request through AlgorithmAPI::curveData once per iteration, as a host calls it: back to
// back, or `spacing` apart. Each call is timed on its own; the counters give the median and the
// 99th percentile, in microseconds and as multiples of the floor of the family's search.
inline void runCurveDataExport(benchmark::State& state, const std::string& request, bool logging, double floorUs,
                               std::chrono::milliseconds spacing = std::chrono::milliseconds(0)) {
    HostLikeRun run(logging);
    AlgorithmAPI api;
    bool answered = true;
    std::vector<double> samples;
    for (auto _ : state) {
        char* response = nullptr;
        const auto start = std::chrono::steady_clock::now();
        api.curveData(request.c_str(), response);
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(took.count());
        samples.push_back(took.count() * 1e6);
        answered = answered && response && std::string(response, 12) == R"({"code":200,)";
        std::free(response);
        if (spacing.count() > 0) std::this_thread::sleep_for(spacing);
    }
    if (!answered) state.SkipWithError("curveData did not answer 200");
    if (samples.empty()) return;
    std::sort(samples.begin(), samples.end());
    const double p50 = samples[samples.size() / 2];
    const double p99 = samples[std::min(samples.size() - 1, samples.size() * 99 / 100)];
    state.counters["p50_us"] = p50;
    state.counters["p99_us"] = p99;
    state.counters["p50_x_floor"] = p50 / floorUs;
    state.counters["p99_x_floor"] = p99 / floorUs;
}

// The floor, the call with logging on, the floor again and the call with logging off, in turn in
// one loop, so that each call is read against a floor measured under the same load. The counters
// give the median and the 99th percentile of each call's ratio to the floor next to it.
inline void runInterleavedWithFloor(benchmark::State& state, const std::string& request, double (*floorSampleUs)()) {
    HostLikeRun run(true);
    const std::shared_ptr<spdlog::logger> logger = LogService::getInstance().getLogger();
    const spdlog::level::level_enum on = logger->level();
    AlgorithmAPI api;
    bool answered = true;
    std::vector<double> floors, withLog, withoutLog;
    auto timedCall = [&] {
        char* response = nullptr;
        const auto start = std::chrono::steady_clock::now();
        api.curveData(request.c_str(), response);
        const std::chrono::duration<double, std::micro> took = std::chrono::steady_clock::now() - start;
        answered = answered && response && std::string(response, 12) == R"({"code":200,)";
        std::free(response);
        return took.count();
    };
    for (auto _ : state) {
        const double floorOn = floorSampleUs();
        logger->set_level(on);
        const double callOn = timedCall();
        const double floorOff = floorSampleUs();
        logger->set_level(spdlog::level::off);
        const double callOff = timedCall();
        logger->set_level(on);
        state.SetIterationTime((callOn + callOff) / 2e6);
        floors.push_back((floorOn + floorOff) / 2);
        withLog.push_back(callOn / floorOn);
        withoutLog.push_back(callOff / floorOff);
    }
    if (!answered) state.SkipWithError("curveData did not answer 200");
    if (floors.empty()) return;
    auto at = [](std::vector<double>& v, double share) {
        std::sort(v.begin(), v.end());
        return v[std::min(v.size() - 1, static_cast<size_t>(v.size() * share))];
    };
    state.counters["floor_us"] = at(floors, 0.5);
    state.counters["log_p50_x_floor"] = at(withLog, 0.5);
    state.counters["log_p99_x_floor"] = at(withLog, 0.99);
    state.counters["nolog_p50_x_floor"] = at(withoutLog, 0.5);
    state.counters["nolog_p99_x_floor"] = at(withoutLog, 0.99);
}

// Calls spaced 10 ms apart, as a host makes them while the user works.
constexpr std::chrono::milliseconds hostSpacing{10};
constexpr int spacedCalls = 200;

// The whole-call benchmarks of one family, "BM_<family>CurveData...": against the floor in one
// loop; with changes, logging on and off, back to back and spaced; and without a change.
// floorUs is asked for only when one of them runs. Returns a value so that a namespace-scope
// variable can register them.
inline bool registerCurveDataCalls(const std::string& family, const std::string& withChanges,
                                   const std::string& noChange, double (*floorUs)(), double (*floorSampleUs)()) {
    benchmark::RegisterBenchmark(("BM_" + family + "CurveDataVsFloor").c_str(),
                                 [withChanges, floorSampleUs](benchmark::State& state) {
                                     runInterleavedWithFloor(state, withChanges, floorSampleUs);
                                 })
        ->Unit(benchmark::kMicrosecond)
        ->UseManualTime()
        ->Iterations(2000);
    struct Shape {
        const char* name;
        const std::string* request;
        bool logging, spaced;
    };
    const Shape shapes[] = {{"WholeCall", &withChanges, true, false},
                            {"WholeCallSpaced", &withChanges, true, true},
                            {"WholeCallNoLog", &withChanges, false, false},
                            {"WholeCallNoLogSpaced", &withChanges, false, true},
                            {"NoChange", &noChange, true, false}};
    for (const Shape& shape : shapes) {
        auto* run =
            benchmark::RegisterBenchmark(("BM_" + family + "CurveData" + shape.name).c_str(),
                                         [request = *shape.request, logging = shape.logging, spaced = shape.spaced,
                                          floorUs](benchmark::State& state) {
                                             runCurveDataExport(state, request, logging, floorUs(),
                                                                spaced ? hostSpacing : std::chrono::milliseconds(0));
                                         });
        run->Unit(benchmark::kMicrosecond)->UseManualTime();
        if (shape.spaced) run->Iterations(spacedCalls);
    }
    return true;
}
