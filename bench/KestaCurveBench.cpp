// A whole Kesta curve request through the export, logging on as a host runs it.
#include "FitCore/AlgorithmAPI.h"
#include "Tools/Tools/LogService.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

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

// The process works in a temporary folder, whose ./log receives the log files as a host's
// does; removed at exit.
class BenchFolder {
public:
    static void enter() { static BenchFolder folder; }

private:
    BenchFolder() {
        previous_ = fs::current_path();
        folder_ = fs::temp_directory_path() / ("fitcore-bench-" + std::to_string(getpid()));
        fs::create_directories(folder_);
        fs::current_path(folder_);
    }
    ~BenchFolder() {
        std::error_code ignored;
        fs::current_path(previous_, ignored);
        fs::remove_all(folder_, ignored);
    }
    fs::path previous_, folder_;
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

void runCurveData(benchmark::State& state, bool withChanges, bool logging) {
    const std::string request = curveRequest(withChanges);
    HostLikeRun run(logging);
    AlgorithmAPI api;
    bool answered = true;
    for (auto _ : state) {
        char* response = nullptr;
        api.curveData(request.c_str(), response);
        answered = answered && response && std::string(response, 12) == R"({"code":200,)";
        std::free(response);
    }
    if (!answered) state.SkipWithError("curveData did not answer 200");
}

// The whole call as a host makes it: JSON in, checks, conversion, kernel, logging, JSON out.
void BM_KestaCurveDataWholeCall(benchmark::State& state) { runCurveData(state, true, true); }
BENCHMARK(BM_KestaCurveDataWholeCall)->Unit(benchmark::kMicrosecond);

// The same with the logger off: the cost of the layers around the kernel without logging.
void BM_KestaCurveDataWholeCallNoLog(benchmark::State& state) { runCurveData(state, true, false); }
BENCHMARK(BM_KestaCurveDataWholeCallNoLog)->Unit(benchmark::kMicrosecond);

// No change: no grid search, so this is the cost of everything but the kernel.
void BM_KestaCurveDataNoChange(benchmark::State& state) { runCurveData(state, false, true); }
BENCHMARK(BM_KestaCurveDataNoChange)->Unit(benchmark::kMicrosecond);

} // namespace
