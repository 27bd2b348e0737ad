// The link against the emulated dongle and Zuna aid on a pty, as a host uses it: a version
// request, a full read of the aid's image and a full write of its 118 items, all in the first
// dialect. Each call reports the CPU time of the calling thread and the wall time beyond the
// waits the link takes through the platform clock (its pacing and pauses).
#include "AidLink/BLE/BleFactory.h"
#include "AidLink/BLE/BleFactoryChannel.h"
#include "AidLink/BleAPI.h"
#include "AidLink/Data/DataHelper.h"
#include "AidLink/Ports/BleConnType.h"
#include "AidLink/Protocol/Zuna/ZunaImageCodec.h"
#include "Platform/Clock.h"
#include "Platform/PortEnumerator.h"
#include "Standins/Dongle/DongleEmulator.h"
#include "Standins/Dongle/DongleTables.h"
#include "Standins/Dongle/aid/ZunaAid.h"
#include "Tools/Data/GlobalConfig.h"
#include "Tools/Protocol/Utils/TransferHelper.h"
#include "Tools/Tools/JsonTools.h"
#include "bench/HostLikeRun.h"

#include <benchmark/benchmark.h>
#include <rapidjson/document.h>

#include <atomic>
#include <cstring>
#include <ctime>
#include <fstream>
#include <functional>

namespace {

// The system clock, adding up the waits taken through it.
class CountingClock : public Platform::Clock {
public:
    uint32_t tickCount() override {
        return static_cast<uint32_t>(
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
                .count());
    }
    void sleep(uint32_t milliseconds) override {
        const auto start = std::chrono::steady_clock::now();
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
        waited_ +=
            std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start).count();
        ++sleeps_;
    }
    double waitedUs() const { return waited_.load() / 1e3; }
    long long sleeps() const { return sleeps_.load(); }

private:
    std::atomic<long long> waited_{0}; // nanoseconds
    std::atomic<long long> sleeps_{0};
};

double threadCpuUs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec * 1e6 + now.tv_nsec / 1e3;
}

// A configuration of one program whose every value survives the way to the aid and back.
std::string zunaConfig() {
    std::string bands;
    for (int b = 0; b < 17; ++b)
        bands += std::string(b ? "," : "") + R"({"lower_threshold":)" + std::to_string(-40 + b) +
                 R"(,"low_level_gain":0,"compress_ratio":2.0,"squelch_ratio":0.5,"agco":-3,)"
                 R"("attack_time_ms":10,"release_time_ms":100})";
    return R"({"programs":1,"default_program":0,"agco":{"attack_ms":5,"release_ms":60,"rm_db":-4},)"
           R"("program_configs":[{"pre_amplifier_0":6,"wdrc":[)" +
           bands + "]}]}";
}

// A working folder with the link's settings, the dongle on a pty and the aid behind it, opened.
class LinkRun {
public:
    LinkRun() {
        BenchFolder::enter();
        std::filesystem::create_directories("conf");
        std::ofstream("conf/dict.json", std::ios::binary)
            << R"([{"name":"SerialPortName","val":[{"bleType":0,"name":"Dongle Emulator Wired"},)"
               R"({"bleType":1,"name":"Dongle Emulator AT1"}]},)"
               R"({"name":"ATTimeOut","val":800},{"name":"ATWriteTimeOut","val":800},)"
               R"({"name":"ATConnTimeOut","val":1500},)"
               R"({"groupName":"ATIntervalTime","name":"RequestIntervalTime","val":50},)"
               R"({"groupName":"ATIntervalTime","name":"ReceiveIntervalTime","val":20},)"
               R"({"groupName":"ATIntervalTime","name":"WriteReadIntervalTime","val":2},)"
               R"({"groupName":"ATIntervalTime","name":"ReadFulZunaReceiveIntervalTime","val":50},)"
               R"({"groupName":"ATIntervalTime","name":"WriteOneZunaReadIntervalTime","val":2}])";
        DataHelper::getInstance().load(true);
        GlobalConfig::getInstance()->load();
        Platform::Clock::install(&clock_);
        SerialPort::BleFactory::releaseInstance();
        SerialPort::BleConnType::getInstance().set(SerialPort::BleConnType::at2);
        dongle_ = std::make_unique<Standins::DongleEmulator>("Dongle Emulator AT1");
        Standins::loadFirstDialect(*dongle_);
        const std::vector<Platform::SerialPortInfo> ports{{dongle_->friendlyName(), dongle_->devicePath()}};
        Platform::PortEnumerator::install([ports] { return ports; });
        aid_.attach(*dongle_, Standins::AidCarrier::BareFrames);
        aid_.setImage(imageOf(zunaConfig()));
        opened_ = call([&](char*& r) { api_.open(r); }).find("\"code\":200") != std::string::npos;
    }
    ~LinkRun() {
        SerialPort::BleFactoryChannel::releaseInstance();
        SerialPort::BleFactory::releaseInstance();
        Platform::PortEnumerator::install(nullptr);
        Platform::Clock::install(nullptr);
    }

    bool opened() const { return opened_; }
    BleAPI& api() { return api_; }
    CountingClock& clock() { return clock_; }

    static std::string call(const std::function<void(char*&)>& body) {
        char* response = nullptr;
        body(response);
        std::string text = response ? response : "";
        std::free(response);
        return text;
    }

private:
    static Standins::Bytes imageOf(const std::string& cfg) {
        protocol::Zuna::stHearAidConfig record;
        std::memset(&record, 0, sizeof record);
        TransferHelper::JsonToZunaConfig(("{\"cfg\":" + cfg + "}").c_str(), record);
        Standins::Bytes image(protocol::Zuna::ZunaImageCodec::imageBytes);
        protocol::Zuna::ZunaImageCodec::pack(record, image.data());
        return image;
    }

    CountingClock clock_;
    BleAPI api_;
    std::unique_ptr<Standins::DongleEmulator> dongle_;
    Standins::ZunaAid aid_{0};
    bool opened_ = false;
};

// Times each call: wall time (the iteration time), and as counters the median CPU time of the
// calling thread and the median time beyond the clock's waits, in microseconds, and the sleeps
// a call takes (each costs the kernel's time to put the thread to sleep and wake it).
void runLinkCalls(benchmark::State& state, const std::function<std::string(LinkRun&)>& setUp,
                  const std::function<std::string(LinkRun&, const std::string&)>& request) {
    HostLikeRun logging(true);
    LinkRun run;
    if (!run.opened()) {
        state.SkipWithError("the emulated dongle did not open");
        return;
    }
    const std::string prepared = setUp(run);
    std::vector<double> cpu, beyond;
    bool answered = true;
    const long long sleepsBefore = run.clock().sleeps();
    for (auto _ : state) {
        const double waitedBefore = run.clock().waitedUs(), cpuBefore = threadCpuUs();
        const auto start = std::chrono::steady_clock::now();
        const std::string response = request(run, prepared);
        const double wallUs =
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(wallUs / 1e6);
        cpu.push_back(threadCpuUs() - cpuBefore);
        beyond.push_back(wallUs - (run.clock().waitedUs() - waitedBefore));
        answered = answered && response.rfind(R"({"code":200,)", 0) == 0;
    }
    if (!answered) state.SkipWithError("a request did not answer 200");
    const auto median = [](std::vector<double>& v) {
        std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
        return v[v.size() / 2];
    };
    if (cpu.empty()) return;
    state.counters["cpu_us"] = median(cpu);
    state.counters["beyond_waits_us"] = median(beyond);
    state.counters["sleeps"] =
        static_cast<double>(run.clock().sleeps() - sleepsBefore) / static_cast<double>(cpu.size());
}

std::string zunaRequest(int protocolType, const std::string& extra = "") {
    return R"({"chipType":1,"protocolType":)" + std::to_string(protocolType) + extra + "}";
}

std::string nothing(LinkRun&) { return {}; }

void BM_LinkVersion(benchmark::State& state) {
    runLinkCalls(state, nothing, [](LinkRun& run, const std::string&) {
        return LinkRun::call([&](char*& r) { run.api().version(r); });
    });
}
BENCHMARK(BM_LinkVersion)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);

void BM_LinkZunaBlockRead(benchmark::State& state) {
    runLinkCalls(state, nothing, [](LinkRun& run, const std::string&) {
        return LinkRun::call([&](char*& r) { run.api().data(0, r, zunaRequest(3).c_str()); });
    });
}
BENCHMARK(BM_LinkZunaBlockRead)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

// Every item of the configuration read back from the aid, written again.
void BM_LinkZunaFullWrite(benchmark::State& state) {
    runLinkCalls(
        state,
        [](LinkRun& run) {
            const std::string read = LinkRun::call([&](char*& r) { run.api().data(0, r, zunaRequest(3).c_str()); });
            rapidjson::Document doc;
            doc.Parse(read.c_str());
            if (doc.HasParseError() || !doc.IsObject() || !doc.HasMember("body")) return std::string();
            return zunaRequest(5, ",\"cfg\":" + JsonTools::toJsonText(doc["body"]));
        },
        [](LinkRun& run, const std::string& request) {
            return LinkRun::call([&](char*& r) { run.api().data(0, r, request.c_str()); });
        });
}
BENCHMARK(BM_LinkZunaFullWrite)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

} // namespace
