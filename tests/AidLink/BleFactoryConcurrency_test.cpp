// Transactions against each other on two threads. The scripted command objects park a
// thread inside its exchange, so every interleaving below is reached on purpose.
#include "AidLink/BleAPI.h"
#include "FactoryTestSupport.h"

#include <thread>

namespace {

using namespace LinkTest;
using SerialPort::BleFactory;
using SerialPort::BleFactoryChannel;

class BleFactoryConcurrencyTest : public FactoryFixture {
protected:
    // Starts a host request on its own thread, parked inside its exchange.
    void startParked(int business, Latch& entered, Latch& release, std::string& response) {
        ScriptedCommand::Script parked;
        parked.entered = &entered;
        parked.release = &release;
        parked.answer = "first";
        parked.onPort = [this](SerialPortTools& port) {
            char* buffer = nullptr;
            readAfterRelease_ = port.receiveByte(buffer);
            std::free(buffer);
        };
        script(business, parked);
        worker_ = std::thread([this, business, &response] { response = dispatch(business); });
        entered.wait();
    }

    void TearDown() override {
        if (worker_.joinable()) worker_.join();
        FactoryFixture::TearDown();
    }

    std::thread worker_;
    std::atomic<int> readAfterRelease_{0};
};

TEST_F(BleFactoryConcurrencyTest, ASecondRequestIsRefusedWhileOneRuns) {
    ScriptedFactory& f = openFactory();
    Latch entered, release;
    std::string first;
    startParked(SerialPort::enum_at_scan, entered, release, first);
    EXPECT_TRUE(f.isBusy());
    EXPECT_TRUE(f.isProcessing());

    answer(SerialPort::enum_at_at, "second");
    EXPECT_EQ(dispatch(SerialPort::enum_at_at), kBusy);
    EXPECT_EQ(countLog("Serial data is being processed", spdlog::level::warn), 1u);

    release.open();
    worker_.join();
    EXPECT_EQ(first, success("first")); // the running one was not disturbed
    EXPECT_FALSE(f.isBusy());
    EXPECT_EQ(dispatch(SerialPort::enum_at_at), success("second"));
}

// A command object that is not the running transaction's (an upload poll's, or one left
// from an earlier exchange) cannot give the link away when it is deleted.
TEST_F(BleFactoryConcurrencyTest, OnlyTheRunningTransactionEndsItsClaim) {
    ScriptedFactory& f = openFactory();
    Latch entered, release;
    std::string first;
    startParked(SerialPort::enum_at_scan, entered, release, first);
    SerialPortTools port;
    delete new ScriptedCommand(port, 2, "", ScriptedCommand::Script{});
    EXPECT_TRUE(f.isBusy());
    EXPECT_EQ(dispatch(SerialPort::enum_at_ver), kBusy);
    release.open();
    worker_.join();
    EXPECT_FALSE(f.isBusy());
}

TEST_F(BleFactoryConcurrencyTest, TheUploadPollSkipsWhileAHostRequestRuns) {
    openFactory();
    BleFactoryChannel::getInstance().setChannel(0, 1);
    answer(SerialPort::enum_at_ble_upload, "upload");
    Latch entered, release;
    std::string first;
    startParked(SerialPort::enum_at_data, entered, release, first);

    std::string polled = "<none>";
    std::thread poller([&] { polled = dispatch(SerialPort::enum_at_ble_upload, 2, nullptr, true); });
    poller.join();
    EXPECT_EQ(polled, "");
    EXPECT_EQ(countLog("Serial data is being processed", spdlog::level::debug), 1u);

    release.open();
    worker_.join();
    EXPECT_EQ(made().size(), 1u); // no command was made for the skipped poll
    EXPECT_EQ(dispatch(SerialPort::enum_at_ble_upload, 2, nullptr, true), success("upload"));
}

TEST_F(BleFactoryConcurrencyTest, AHostRequestWaitsForARunningUploadPoll) {
    openFactory();
    BleFactoryChannel::getInstance().setChannel(1, 1);
    Latch entered, release;
    ScriptedCommand::Script parked;
    parked.entered = &entered;
    parked.release = &release;
    parked.answer = "upload";
    script(SerialPort::enum_at_ble_upload, parked);
    answer(SerialPort::enum_at_at, "host");

    std::string polled, host;
    std::thread poller([&] { polled = dispatch(SerialPort::enum_at_ble_upload, 2, nullptr, true); });
    entered.wait();
    std::thread requester([&] { host = dispatch(SerialPort::enum_at_at); });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(made().size(), 1u); // the host request waits for the factory lock
    release.open();
    poller.join();
    requester.join();
    EXPECT_EQ(polled, success("upload"));
    EXPECT_EQ(host, success("host")); // then runs, not refused
}

TEST_F(BleFactoryConcurrencyTest, CancelClosesThePortUnderARunningExchange) {
    ScriptedFactory& f = openFactory();
    Latch entered, release;
    std::string first;
    startParked(SerialPort::enum_at_scan, entered, release, first);

    EXPECT_EQ(BleAPI().cancel(), 0);
    EXPECT_FALSE(f.isPortOpen());
    EXPECT_EQ(countLog("SerialPort start interrupting", spdlog::level::info), 1u);
    EXPECT_EQ(countLog("SerialPort interrupt success", spdlog::level::info), 1u);

    release.open();
    worker_.join();
    EXPECT_EQ(readAfterRelease_.load(), -1); // the exchange's own copy of the port fails
    EXPECT_FALSE(f.isBusy());
    EXPECT_EQ(dispatch(SerialPort::enum_at_at), kNotEnabled);
    // With nothing running, cancel only closes the port.
    EXPECT_EQ(BleAPI().cancel(), 0);
}

TEST_F(BleFactoryConcurrencyTest, OpenDuringARunningExchangeLeavesItsClaim) {
    setPorts({{"EMU-AT2 dongle (pts/96)", pty_.path()}});
    ScriptedFactory& f = openFactory();
    Latch entered, release;
    std::string first;
    startParked(SerialPort::enum_at_scan, entered, release, first);
    EXPECT_EQ(BleAPI().cancel(), 0);

    char* response = nullptr;
    f.open(response, false);
    EXPECT_EQ(take(response), kOpenSuccess);
    answer(SerialPort::enum_at_at, "after");
    // The cancelled exchange has not ended yet: the link is still its own.
    EXPECT_EQ(dispatch(SerialPort::enum_at_at), kBusy);

    release.open();
    worker_.join();
    EXPECT_EQ(dispatch(SerialPort::enum_at_at), success("after"));
}

TEST_F(BleFactoryConcurrencyTest, AThrowingExchangeOnAnotherThreadGivesTheLinkBack) {
    ScriptedFactory& f = openFactory();
    Latch entered, release;
    ScriptedCommand::Script failing;
    failing.entered = &entered;
    failing.release = &release;
    failing.throwInCore = true;
    script(SerialPort::enum_at_scan, failing);
    std::string first;
    worker_ = std::thread([&] { first = dispatch(SerialPort::enum_at_scan); });
    entered.wait();
    EXPECT_EQ(dispatch(SerialPort::enum_at_ver), kBusy);
    release.open();
    worker_.join();
    EXPECT_EQ(first, kAbnormal);
    EXPECT_FALSE(f.isBusy());
    EXPECT_FALSE(f.isProcessing());
    EXPECT_EQ(dispatch(SerialPort::enum_at_ver), kNoSuchBusiness);
}

// Requests on one thread while another keeps cancelling and reopening: every request gets
// one of the two answers, and the link ends free.
TEST_F(BleFactoryConcurrencyTest, RequestsRaceCancelAndOpen) {
    setPorts({{"EMU-AT2 dongle (pts/97)", pty_.path()}});
    ScriptedFactory& f = openFactory();
    ScriptedCommand::Script writer;
    writer.answer = "OK";
    writer.onPort = [](SerialPortTools& port) { port.sendByte("AT", 2); };
    script(SerialPort::enum_at_at, writer);
    std::atomic<bool> stop{false};
    std::thread requester([&] {
        for (int i = 0; i < 200; ++i) {
            const std::string response = dispatch(SerialPort::enum_at_at);
            // A cancel that meets the exchange interrupts it.
            EXPECT_TRUE(response == success("OK") || response == kNotEnabled || response == kInterrupted) << response;
        }
        stop = true;
    });
    char* response = nullptr;
    while (!stop) {
        EXPECT_EQ(BleAPI().cancel(), 0);
        f.open(response, false);
        take(response);
    }
    requester.join();
    EXPECT_FALSE(f.isBusy());
    EXPECT_FALSE(f.isProcessing());
}

// A request that comes inside the interval sleeps until more than the interval has passed
// since the previous exchange ended, and only then makes its command object.
TEST_F(BleFactoryConcurrencyTest, PacingHoldsALaterRequestOnTheClock) {
    Platform::VirtualClock manual(kClockStart, true);
    Platform::Clock::install(&manual);
    openFactory();
    answer(SerialPort::enum_at_at, "OK");
    dispatch(SerialPort::enum_at_at);
    const uint32_t stamped = manual.tickCount();

    std::atomic<bool> done{false};
    std::string second;
    std::thread requester([&] {
        second = dispatch(SerialPort::enum_at_at);
        done = true;
    });
    manual.waitForSleepers(1);
    EXPECT_EQ(made().size(), 1u);
    while (!done) {
        manual.advance(1);
        std::this_thread::yield();
    }
    requester.join();
    Platform::Clock::install(&clock_);
    EXPECT_EQ(second, success("OK"));
    ASSERT_EQ(made().size(), 2u);
    EXPECT_GT(made()[1].tick - stamped, 50u);
    for (uint32_t sleep : manual.sleeps())
        EXPECT_EQ(sleep, 5u);
}

} // namespace
