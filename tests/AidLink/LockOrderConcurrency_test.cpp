// A close on one host thread and a change of the connection type on another, whatever
// their order, both end.
#include "DongleTestSupport.h"

#include <future>

namespace LinkTest {
namespace {

class LockOrderConcurrencyTest : public DongleFixture {};

// Probes keep stamping the pacing, so the first dialect's close waits it out with its close
// lock held; meanwhile the type change takes the factory and closes it too.
TEST_F(LockOrderConcurrencyTest, FirstDialectCloseAndConnTypeNeverDeadlock) {
    writeDict(R"([{"name":"SerialPortName","val":[{"bleType":1,"name":"Dongle Emulator AT1"}]},)"
              R"({"name":"ATTimeOut","val":500},)"
              R"({"groupName":"ATIntervalTime","name":"RequestIntervalTime","val":600}])");
    startDongle(kFirstDialectName, &Standins::loadFirstDialect);
    ASSERT_EQ(call([&](char*& r) { api_.at(r); }), success("OK"));
    std::atomic<bool> stop{false};
    auto probes = std::async(std::launch::async, [&] {
        while (!stop)
            call([&](char*& r) { BleAPI().at(r); });
    });
    std::this_thread::sleep_for(100ms);
    auto closed = std::async(std::launch::async, [&] { return call([&](char*& r) { api_.close(r); }); });
    std::this_thread::sleep_for(300ms);
    auto switched = std::async(std::launch::async, [&] { return call([&](char*& r) { api_.connType(2, r); }); });
    ASSERT_EQ(closed.wait_for(20s), std::future_status::ready);
    ASSERT_EQ(switched.wait_for(20s), std::future_status::ready);
    stop = true;
    ASSERT_EQ(probes.wait_for(20s), std::future_status::ready);
    EXPECT_EQ(closed.get(), kCloseSuccess);
    EXPECT_EQ(switched.get(), kEmptySuccess);
}

} // namespace
} // namespace LinkTest
