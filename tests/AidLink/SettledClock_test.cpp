// The clock of the link tests against the emulated dongle: whatever it skips, a sleep moves
// the tick by at least its length and never ends before the emulator wrote what it owed.
#include "SettledClock.h"

#include "tests/Standins/SlavePort.h"

#include <gtest/gtest.h>

namespace LinkTest {
namespace {

using namespace std::chrono_literals;

TEST(SettledClock, SleepsEndOnlyAfterWhatTheEmulatorOwes) {
    Standins::DongleEmulator dongle("Clock Dongle");
    dongle.onText("AT", Standins::Reply::delayed(100ms, Standins::bytesOf("OK")));
    dongle.onText("HOLD", Standins::Reply::now("OK").held());
    StandinsTest::SlavePort port(dongle.devicePath());
    SettledClock clock(dongle, 100000);
    const struct {
        const char* command; // nullptr: nothing sent
        uint32_t sleepMs;
        int sent; // replies written once the sleep ends; -1: not looked at
    } kCases[] = {
        {nullptr, 1000, 0},
        {"AT", 1000, 1},
        {"AT", 5, -1}, // the reply falls due after the sleep, which still ends
        {"HOLD", 1000, 0},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.command ? c.command : "nothing");
        ASSERT_TRUE(dongle.waitIdle(2ms, StandinsTest::patience));
        dongle.clearRecords();
        if (c.command) {
            port.write(c.command);
            ASSERT_TRUE(dongle.waitForBursts(1, StandinsTest::patience));
        }
        const uint32_t before = clock.tickCount();
        clock.sleep(c.sleepMs);
        EXPECT_GE(clock.tickCount() - before, c.sleepMs);
        if (c.sent >= 0) {
            EXPECT_EQ(dongle.sent().size(), static_cast<std::size_t>(c.sent));
        }
    }
}

} // namespace
} // namespace LinkTest
