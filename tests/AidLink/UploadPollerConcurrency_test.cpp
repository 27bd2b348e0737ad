// The upload poller on the virtual clock, and the exports racing each other while the
// factory is replaced.
#include "AidLink/BLE/BleFactoryChannel.h"
#include "AidLink/BLE/BusinessType.h"
#include "AidLink/BleAPI.h"
#include "AidLink/Listen/ListenUpload.h"
#include "FactoryTestSupport.h"

#include <rapidjson/document.h>

#include <cstdlib>
#include <thread>

namespace LinkTest {
namespace {

using SerialPort::BleFactoryChannel;
using SerialPort::ListenUpload;

class UploadPollerConcurrencyTest : public FactoryFixture {
protected:
    void SetUp() override {
        FactoryFixture::SetUp();
        Platform::Clock::install(&manual_);
    }
    void TearDown() override {
        ListenUpload::getInstance().stopAll();
        FactoryFixture::TearDown();
    }

    size_t polls() {
        size_t n = 0;
        for (const Made& m : made())
            n += m.business == SerialPort::enum_at_ble_upload ? 1 : 0;
        return n;
    }

    // Moves the clock one wake-up period on and waits until the poller has woken.
    void wake() {
        const uint64_t before = ListenUpload::getInstance().wakeUps();
        manual_.advance(ListenUpload::wakePeriodMs);
        for (int i = 0; i < 500 && ListenUpload::getInstance().wakeUps() == before; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        ASSERT_GT(ListenUpload::getInstance().wakeUps(), before);
    }

    // The poll that follows a wake-up runs on the poller's thread.
    void expectPolls(size_t expected) {
        for (int i = 0; i < 100 && polls() < expected; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_EQ(polls(), expected);
    }

    void start() {
        ListenUpload::uploadRunning().store(true);
        ListenUpload::getInstance().createThread();
        // The poller takes its start time before the clock first moves.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }

    bool ended() {
        for (int i = 0; i < 500 && ListenUpload::getInstance().runningThreads() != 0; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return ListenUpload::getInstance().runningThreads() == 0;
    }

    Platform::VirtualClock manual_{kClockStart, true};
};

// Without "ATUploadTime" the period is 10 s: polled at the first wake-up past it (12 s), then
// 12 s after that poll; when no ear is left the poller releases itself once and ends.
TEST_F(UploadPollerConcurrencyTest, PollsAtTheFirstWakeUpPastThePeriodAndStopsWithoutEars) {
    openFactory();
    answer(SerialPort::enum_at_ble_upload, "");
    BleFactoryChannel::getInstance().setChannel(0, 1);
    start();
    const size_t expected[] = {0, 0, 0, 1, 1, 1, 1, 2};
    for (size_t after : expected) {
        wake();
        expectPolls(after);
    }
    for (const Made& m : made())
        EXPECT_EQ(m.channel, 2);

    BleFactoryChannel::getInstance().setChannel(0, 0);
    wake();
    EXPECT_TRUE(ended());
    EXPECT_EQ(polls(), 2u);
    EXPECT_EQ(countLog("ListenUpload Thread Closing", spdlog::level::warn), 1u);
    EXPECT_EQ(countLog("ListenUpload Thread Closed", spdlog::level::warn), 1u);
    EXPECT_FALSE(ListenUpload::uploadRunning().load());
}

TEST_F(UploadPollerConcurrencyTest, ASecondStartWhileOneRunsStartsNothing) {
    openFactory();
    BleFactoryChannel::getInstance().setChannel(1, 1);
    start();
    ListenUpload::getInstance().createThread();
    EXPECT_EQ(ListenUpload::getInstance().runningThreads(), 1);
    EXPECT_EQ(countLog("ListenUpload Thread Starting", spdlog::level::err), 1u);
}

// A replaced factory is never polled: its poller ends at its next wake-up, and the new
// factory sees no poll from it.
TEST_F(UploadPollerConcurrencyTest, APollerOfAReplacedFactoryEnds) {
    openFactory();
    BleFactoryChannel::getInstance().setChannel(0, 1);
    start();
    SerialPort::BleFactory::ReCreateInstance(SerialPort::BleConnType::at1);
    BleFactoryChannel::getInstance().setChannel(0, 1);
    for (int i = 0; i < 5; ++i) {
        manual_.advance(ListenUpload::wakePeriodMs);
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
    EXPECT_TRUE(ended());
    EXPECT_EQ(polls(), 0u);
}

// The process ends while a poller waits: it is stopped before the link's objects go.
TEST_F(UploadPollerConcurrencyTest, ExitWithAPollerRunningIsClean) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            Platform::Clock::install(nullptr);
            openFactory();
            BleFactoryChannel::getInstance().setChannel(0, 1);
            start();
            std::exit(ListenUpload::getInstance().runningThreads() == 1 ? 0 : 3);
        },
        ::testing::ExitedWithCode(0), "");
}

bool isEnvelope(const std::string& text) {
    rapidjson::Document doc;
    doc.Parse(text.c_str());
    return doc.IsObject() && doc.HasMember("code") && doc["code"].IsInt();
}

// close, cancel, data and connType from several threads, without a dongle: no crash, no
// deadlock, every answer an envelope.
TEST_F(UploadPollerConcurrencyTest, ExportsRaceTheReplacementOfTheFactory) {
    Platform::Clock::install(nullptr);
    SerialPort::BleFactoryMaker::install(nullptr);
    resetLink();
    writeDict(R"([{"name":"SerialPortName","val":[{"bleType":2,"name":"Nothing Here"}]},)"
              R"({"groupName":"ATIntervalTime","name":"RequestIntervalTime","val":0}])");
    std::atomic<int> bad{0};
    auto loop = [&](std::function<std::string()> body) {
        return std::thread([&bad, body] {
            for (int i = 0; i < 60; ++i) {
                const std::string answer = body();
                if (!answer.empty() && !isEnvelope(answer)) ++bad;
            }
        });
    };
    auto exported = [](std::function<void(BleAPI&, char*&)> f) {
        return [f] {
            BleAPI api;
            char* response = nullptr;
            f(api, response);
            return take(response);
        };
    };
    std::vector<std::thread> threads;
    threads.push_back(loop(exported([](BleAPI& a, char*& r) { a.close(r); })));
    threads.push_back(loop(exported([](BleAPI& a, char*& r) { a.data(0, r, R"({"chipType":2,"protocolType":0})"); })));
    threads.push_back(loop(exported([](BleAPI& a, char*& r) { a.version(r); })));
    threads.push_back(loop(exported([](BleAPI& a, char*& r) { a.open(r); })));
    threads.push_back(loop([] {
        BleAPI().cancel();
        return std::string();
    }));
    threads.push_back(std::thread([&] {
        for (int i = 0; i < 60; ++i) {
            char* response = nullptr;
            BleAPI().connType(i % 3, response);
            if (!isEnvelope(take(response))) ++bad;
        }
    }));
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(bad.load(), 0);
}

} // namespace
} // namespace LinkTest
