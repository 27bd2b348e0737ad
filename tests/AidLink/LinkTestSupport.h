#pragma once
// Shared pieces of the link tests: a fresh working folder with conf/dict.json, a captured
// log, the virtual clock, an injected port list and a fake dialect factory.
#include "AidLink/BLE/ATBase.h"
#include "AidLink/BLE/BleFactory.h"
#include "AidLink/BLE/BleFactoryMaker.h"
#include "AidLink/Data/DataHelper.h"
#include "AidLink/Ports/BleConnType.h"
#include "Platform/PortEnumerator.h"
#include "Platform/VirtualClock.h"
#include "Tools/Data/GlobalConfig.h"
#include "Tools/Tools/Log.h"
#include "Tools/Tools/ResponseTools.h"

#include <gtest/gtest.h>
#include <spdlog/sinks/base_sink.h>

#include "tests/support/PtyPair.h"
#include "tests/support/StrictEnvelope.h"
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

namespace LinkTest {

namespace fs = std::filesystem;

// Ticks start well above 0: a stamp of 0 means "never stamped" to the pacing.
constexpr uint32_t kClockStart = 100000;

struct LogLine {
    spdlog::level::level_enum level;
    std::string text;
};

class CaptureSink : public spdlog::sinks::base_sink<std::mutex> {
public:
    std::vector<LogLine> lines() {
        std::lock_guard<std::mutex> lock(mutex_);
        return lines_;
    }
    void clear() {
        std::lock_guard<std::mutex> lock(mutex_);
        lines_.clear();
    }

protected:
    void sink_it_(const spdlog::details::log_msg& msg) override {
        lines_.push_back({msg.level, std::string(msg.payload.data(), msg.payload.size())});
    }
    void flush_() override {}

private:
    std::vector<LogLine> lines_;
};

inline std::shared_ptr<CaptureSink>& captureSink() {
    static std::shared_ptr<CaptureSink> sink;
    return sink;
}

inline std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Takes a response buffer: its text, and the buffer freed.
inline std::string take(char*& response) {
    std::string text = response ? response : "<null>";
    expectStrictEnvelope(text);
    std::free(response);
    response = nullptr;
    return text;
}

inline const std::string kNotEnabled = R"({"code":700,"body":"","msg":"The serial port is not enabled"})";
inline const std::string kNoSuchBusiness = R"({"code":700,"body":"","msg":"No such business"})";
inline const std::string kInterrupted = R"({"code":700,"body":"","msg":"The SerialPort Interrupt"})";
inline const std::string kBusy = R"({"code":700,"body":"","msg":"Serial data is being processed"})";
inline const std::string kAbnormal = R"({"code":700,"body":"","msg":"Data processing on the serial port is abnormal"})";
inline const std::string kParamsError = R"({"code":400,"msg":"request params has error","body":""})";
inline const std::string kNotSupported = R"({"code":9999,"body":"","msg":"This business is not supported"})";
inline const std::string kNoModule = R"({"code":9999,"body":"","msg":"No supported Bluetooth module could be found"})";
inline const std::string kOpenSuccess = R"({"code":200,"msg":"","body":"SerialPort Open success"})";
inline const std::string kOpenFailed = R"({"code":9999,"body":"","msg":"SerialPort Open failed"})";
inline const std::string kCloseSuccess = R"({"code":200,"msg":"","body":"Close success"})";
inline const std::string kNoFactory = R"({"code":9999,"body":"","msg":"Unable to find a valid serial port"})";
inline const std::string kServicesError = R"({"code":500,"msg":"Services has error","body":""})";
inline const std::string kEmptySuccess = R"({"code":200,"msg":"","body":""})";

// Each test runs in its own folder holding conf/, with the link's singletons as at load.
class LinkFixture : public ::testing::Test {
protected:
    void SetUp() override {
        previous_ = fs::current_path();
        static int counter = 0;
        root_ = fs::temp_directory_path() / ("aidlink-" + std::to_string(getpid()) + "-" + std::to_string(++counter));
        fs::remove_all(root_);
        fs::create_directories(root_ / "conf");
        removeAtExit(root_);
        fs::current_path(root_);
        if (!captureSink()) {
            // Out of the registry meanwhile, so that its periodic flush never sees the
            // sink list change.
            captureSink() = std::make_shared<CaptureSink>();
            auto logger = LogService::getInstance().getLogger();
            spdlog::drop(logger->name());
            logger->sinks().push_back(captureSink());
            spdlog::register_logger(logger);
        }
        captureSink()->clear();
        Platform::Clock::install(&clock_);
        resetLink();
        // The key store reads this test's empty folder: no interruption is pending.
        GlobalConfig::getInstance()->load();
        setPorts({});
    }

    void TearDown() override {
        resetLink();
        Platform::PortEnumerator::install(nullptr);
        Platform::Clock::install(nullptr);
        fs::current_path(previous_);
        fs::remove_all(root_);
        removeAtExit({});
    }

    // A process that exits inside a test (a death test's child) skips the tear-down: the
    // folder it made still goes when it exits. A forked child leaves its parent's folder be.
    static void removeAtExit(const fs::path& folder) {
        struct Pending {
            fs::path folder;
            pid_t owner = 0;
        };
        static Pending pending;
        static const bool registered = [] {
            std::atexit([] {
                std::error_code ignored;
                if (!pending.folder.empty() && pending.owner == getpid()) fs::remove_all(pending.folder, ignored);
            });
            return true;
        }();
        (void)registered;
        pending = {folder, getpid()};
    }

    static void resetLink() {
        SerialPort::BleFactory::releaseInstance();
        SerialPort::BleFactoryMaker::install(nullptr);
        SerialPort::BleConnType::getInstance().set(SerialPort::BleConnType::at2);
    }

    // Writes conf/dict.json and loads it as the link's settings.
    void writeDict(const std::string& text) {
        std::ofstream(root_ / "conf" / "dict.json", std::ios::binary) << text;
        DataHelper::getInstance().load(true);
    }

    void copyDictFixture() {
        fs::copy_file(fs::path(VARNELO_FIXTURES) / "aidlink" / "dict.json", root_ / "conf" / "dict.json",
                      fs::copy_options::overwrite_existing);
        DataHelper::getInstance().load(true);
    }

    std::string dictText() const { return readFile(root_ / "conf" / "dict.json"); }

    static void setPorts(std::vector<Platform::SerialPortInfo> ports) {
        Platform::PortEnumerator::install([ports] { return ports; });
    }

    static std::vector<LogLine> logLines() { return captureSink()->lines(); }

    static size_t countLog(const std::string& text, spdlog::level::level_enum level) {
        size_t n = 0;
        for (const LogLine& line : logLines()) {
            if (line.level == level && line.text == text) ++n;
        }
        return n;
    }

    static bool logged(const std::string& text) {
        for (const LogLine& line : logLines()) {
            if (line.text == text) return true;
        }
        return false;
    }

    // Sleeps taken through the platform clock since the last call.
    std::vector<uint32_t> newSleeps() {
        std::vector<uint32_t> all = clock_.sleeps();
        std::vector<uint32_t> fresh(all.begin() + static_cast<long>(seenSleeps_), all.end());
        seenSleeps_ = all.size();
        return fresh;
    }

    Platform::VirtualClock clock_{kClockStart};
    size_t seenSleeps_ = 0;
    fs::path previous_, root_;
};

// A one-shot gate between two threads.
class Latch {
public:
    void open() {
        std::lock_guard<std::mutex> lock(mutex_);
        open_ = true;
        changed_.notify_all();
    }
    void wait() {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [&] { return open_; });
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool open_ = false;
};

// A command object whose steps the test scripts.
class ScriptedCommand : public SerialPort::ATBase {
public:
    struct Script {
        bool channelConnected = true;
        int checkResult = 0;
        bool throwInCore = false;
        std::string answer;       // written as a success text when not empty
        Latch* entered = nullptr; // opened when the exchange starts
        Latch* release = nullptr; // waited for before the exchange ends
        std::atomic<int>* deleted = nullptr;
        std::function<void(SerialPortTools&)> onPort; // runs on the command's port copy
    };

    ScriptedCommand(SerialPortTools port, int channel, const char* text, Script script)
        : ATBase(std::move(port), channel, text), script_(std::move(script)) {}
    ~ScriptedCommand() override {
        if (script_.deleted) ++*script_.deleted;
    }

    bool isChannelConnected(int) override { return script_.channelConnected; }
    int checkParams(char*& out) override {
        out = static_cast<char*>(std::calloc(1, 1));
        return script_.checkResult;
    }
    void coreHandle(int) override {
        if (script_.entered) script_.entered->open();
        if (script_.release) script_.release->wait();
        if (script_.onPort) script_.onPort(port_);
        if (script_.throwInCore) throw std::runtime_error("scripted failure");
    }
    void responseErrorHandle(char*& out) override {
        if (script_.answer.empty()) {
            ATBase::responseErrorHandle(out);
        } else {
            ResponseTools::SuccessText(out, script_.answer.c_str());
        }
    }

private:
    Script script_;
};

// A dialect whose command objects the test makes.
class ScriptedFactory : public SerialPort::BleFactory {
public:
    using Creator =
        std::function<SerialPort::ATBase*(SerialPortTools& port, int business, int channel, const char* text)>;

    explicit ScriptedFactory(Creator creator) : creator_(std::move(creator)) {}

    SerialPort::ATBase* createBusiness(int business, int channel, const char* text) override {
        return creator_ ? creator_(serialPort_, business, channel, text) : nullptr;
    }

    bool openPort(const std::string& path) { return serialPort_.open(path.c_str(), 115200, 0, 8, 1, false); }

private:
    Creator creator_;
};

} // namespace LinkTest
