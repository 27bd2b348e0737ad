// Cancel from a second thread in both dialects, and the drain of the interrupted exchange's
// output on the next open, with "config.json" absent, spoilt and holding a stamp.
#include "SecondDialectTestSupport.h"

#include "AidLink/BLE/BleInterrupt.h"

#include <optional>

namespace LinkTest {
namespace {

using Standins::Reply;

const std::string kStarting = "Resolve the previous interrupt event starting......";
const std::string kFinished = "Resolve the previous interrupt event finish......";

std::string configText() { return readFile(fs::path("conf") / "config.json"); }
bool configExists() { return fs::exists(fs::path("conf") / "config.json"); }

struct DrainCase {
    const char* what;
    std::optional<std::string> file; // config.json before the open; none: absent
    uint32_t now;
    std::vector<uint32_t> sleeps; // of the open
    bool drains;
    std::optional<std::string> after; // config.json after it
};

std::vector<uint32_t> pauses(uint32_t each, uint32_t then) {
    std::vector<uint32_t> all(11, each);
    all.push_back(then);
    return all;
}

std::string stamp(int64_t tick) { return "{\r\n    \"interruptTime\": " + std::to_string(tick) + "\r\n}\r\n"; }

class DrainTest : public LinkFixture {};

// The open of an interrupted link first reads what the dongle still sends: 1 s apart while
// the interruption is recent, 2 ms apart once it is old. A time from another boot or from
// before the tick wrapped counts as old.
TEST_F(DrainTest, TheNextOpenDrainsByTheInterruptionsAge) {
    const uint32_t n = kClockStart;
    const std::vector<DrainCase> cases = {
        {"no file", std::nullopt, n, {100}, false, std::nullopt},
        {"a spoilt file", std::string("not json"), n, {100}, false, std::string("{}\r\n")},
        {"an empty object", std::string("{}\r\n"), n, {100}, false, std::string("{}\r\n")},
        {"a recent interruption", stamp(n - 500), n, pauses(1000, 100), true, std::string("{}\r\n")},
        {"an old interruption", stamp(n - 20000), n, pauses(2, 100), true, std::string("{}\r\n")},
        {"a time of another boot", stamp(n + 5000), n, pauses(2, 100), true, std::string("{}\r\n")},
        {"a time before the tick wrapped", stamp(0xFFFFFFFFll - 20000), 500, pauses(2, 100), true,
         std::string("{}\r\n")},
    };
    PtyPair pty;
    writeDict(R"([{"name":"SerialPortName","val":[{"bleType":2,"name":"Dongle Emulator AT2"}]}])");
    setPorts({{"Dongle Emulator AT2 (pts/5)", pty.path()}});
    for (const DrainCase& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(fs::path("conf") / "config.json");
        if (c.file) std::ofstream(fs::path("conf") / "config.json", std::ios::binary) << *c.file;
        GlobalConfig::getInstance()->load();
        clock_.set(c.now);
        captureSink()->clear();
        newSleeps();
        char* response = nullptr;
        BleAPI().open(response);
        EXPECT_EQ(take(response), kOpenSuccess);
        EXPECT_EQ(newSleeps(), c.sleeps);
        EXPECT_EQ(countLog(kStarting, spdlog::level::err), c.drains ? 1u : 0u);
        EXPECT_EQ(countLog(kFinished, spdlog::level::err), 1u);
        EXPECT_EQ(configExists(), c.after.has_value());
        if (c.after) {
            EXPECT_EQ(configText(), *c.after);
        }
        EXPECT_EQ(GlobalConfig::getInstance()->getValue(SerialPort::BleInterrupt::timeKey), -1);
        BleAPI().close(response);
        take(response);
    }
}

struct CancelCase {
    const char* what;
    const char* product;
    void (*load)(Standins::DongleEmulator&);
    const char* held; // the command whose answer never comes
    std::function<void(BleAPI&, char*&)> call;
};

class InterruptionConcurrencyTest : public SecondDialectFixture {};

// The exchange ends as interrupted; the time is kept through a close, which neither drains
// nor forgets it, and the next open reads the late output up to the scan's end marker.
TEST_F(InterruptionConcurrencyTest, CancelMidExchangeThenCloseThenOpenDrains) {
    const std::vector<CancelCase> cases = {
        {"first dialect, version", kFirstDialectName, &Standins::loadFirstDialect, "AT+VERS?",
         [](BleAPI& a, char*& r) { a.version(r); }},
        {"second dialect, scan", kSecondDialectName,
         [](Standins::DongleEmulator& e) { Standins::loadSecondDialect(e); }, "AT+SCAN",
         [](BleAPI& a, char*& r) { a.scan(r); }},
    };
    for (const CancelCase& c : cases) {
        SCOPED_TRACE(c.what);
        resetLink();
        dongle_ = std::make_unique<Standins::DongleEmulator>(c.product);
        c.load(*dongle_);
        setPorts({{dongle_->friendlyName(), dongle_->devicePath()}});
        ASSERT_EQ(call([&](char*& r) { api_.open(r); }), kOpenSuccess);
        dongle_->onText(c.held, Reply::delayed(300ms, Standins::bytesOf("late OK+SCANS\r\nOK+SCANE\r\n")).held(), 1);

        std::string answer;
        std::thread exchange([&] { answer = call([&](char*& r) { c.call(api_, r); }); });
        ASSERT_TRUE(dongle_->waitForHeld(1, 10s));
        EXPECT_EQ(api_.cancel(), 0);
        exchange.join();
        EXPECT_EQ(answer, kInterrupted);
        EXPECT_NE(configText().find("\"interruptTime\""), std::string::npos);
        EXPECT_EQ(call([&](char*& r) { api_.version(r); }), kNotEnabled);

        captureSink()->clear();
        EXPECT_EQ(call([&](char*& r) { api_.close(r); }), kCloseSuccess);
        EXPECT_EQ(countLog(kStarting, spdlog::level::err), 0u);
        EXPECT_NE(configText().find("\"interruptTime\""), std::string::npos);

        dongle_->releaseHeld();
        EXPECT_EQ(call([&](char*& r) { api_.open(r); }), kOpenSuccess);
        EXPECT_EQ(countLog(kStarting, spdlog::level::err), 1u);
        bool drained = false;
        for (const LogLine& line : logLines())
            drained |= line.text.find("Clear Interrupt Data:late") == 0;
        EXPECT_TRUE(drained);
        EXPECT_EQ(configText(), "{}\r\n");
        EXPECT_EQ(call([&](char*& r) { api_.at(r); }), success("OK"));
    }
}

// With no exchange running, cancel only closes the port: nothing is kept to drain.
TEST_F(InterruptionConcurrencyTest, CancelWhileIdleOnlyClosesThePort) {
    startSecondDialect();
    EXPECT_EQ(api_.cancel(), 0);
    EXPECT_FALSE(configExists());
    EXPECT_EQ(call([&](char*& r) { api_.at(r); }), kNotEnabled);
    captureSink()->clear();
    EXPECT_EQ(call([&](char*& r) { api_.open(r); }), kOpenSuccess);
    EXPECT_EQ(countLog(kStarting, spdlog::level::err), 0u);
    EXPECT_EQ(countLog(kFinished, spdlog::level::err), 1u);
}

} // namespace
} // namespace LinkTest
