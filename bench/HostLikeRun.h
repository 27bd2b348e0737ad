#pragma once
// A benchmark process that runs the library as a host does: in a temporary working folder
// (whose ./log receives the log files), with the console output going nowhere.
#include "FitCore/AlgorithmAPI.h"
#include "Tools/Tools/LogService.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

// The process works in a temporary folder, whose ./log receives the log files as a host's
// does; removed at exit.
class BenchFolder {
public:
    static void enter() { static BenchFolder folder; }

private:
    BenchFolder() {
        previous_ = std::filesystem::current_path();
        folder_ = std::filesystem::temp_directory_path() / ("fitcore-bench-" + std::to_string(getpid()));
        std::filesystem::create_directories(folder_);
        std::filesystem::current_path(folder_);
    }
    ~BenchFolder() {
        std::error_code ignored;
        std::filesystem::current_path(previous_, ignored);
        std::filesystem::remove_all(folder_, ignored);
    }
    std::filesystem::path previous_, folder_;
};

// While it lives, the logger's console output goes to /dev/null (a host whose console nobody
// reads), and the logger is off unless logging is asked for.
class HostLikeRun {
public:
    explicit HostLikeRun(bool logging) {
        BenchFolder::enter();
        std::fflush(stdout);
        stdout_ = dup(STDOUT_FILENO);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        close(null);
        logger_ = LogService::getInstance().getLogger();
        level_ = logger_->level();
        if (!logging) logger_->set_level(spdlog::level::off);
    }
    ~HostLikeRun() {
        logger_->set_level(level_);
        logger_->flush();
        std::fflush(stdout);
        dup2(stdout_, STDOUT_FILENO);
        close(stdout_);
    }

private:
    int stdout_ = -1;
    std::shared_ptr<spdlog::logger> logger_;
    spdlog::level::level_enum level_ = spdlog::level::debug;
};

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

// Calls spaced 10 ms apart, as a host makes them while the user works.
constexpr std::chrono::milliseconds hostSpacing{10};
constexpr int spacedCalls = 200;

// The whole-call benchmarks of one family, "BM_<family>CurveData...": with changes, logging on
// and off, back to back and spaced; and without a change. floorUs is asked for only when one
// of them runs. Returns a value so that a namespace-scope variable can register them.
inline bool registerCurveDataCalls(const std::string& family, const std::string& withChanges,
                                   const std::string& noChange, double (*floorUs)()) {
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
