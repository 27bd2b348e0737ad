#include "Standins/Dongle/DongleEmulator.h"

#include "SlavePort.h"

#include <gtest/gtest.h>
#include <thread>

namespace StandinsTest {
namespace {

using Standins::Burst;
using Standins::Bytes;
using Standins::bytesOf;
using Standins::DongleEmulator;
using Standins::Reply;

// A command the emulator always answers, sent behind the one under test: everything that
// arrives before its answer belongs to the command under test, without waiting on a clock.
constexpr const char* sentinel = "PING";
constexpr const char* sentinelAnswer = "PONG";

class DongleEmulatorTest : public ::testing::Test {
protected:
    void SetUp() override {
        emulator.onText(sentinel, Reply::now(sentinelAnswer));
        port = std::make_unique<SlavePort>(emulator.devicePath());
    }

    // Sends `command` as one burst, then the sentinel; returns what arrived before the sentinel's answer.
    std::string exchange(std::string_view command) {
        const std::size_t before = emulator.bursts().size();
        port->write(command);
        if (!emulator.waitForBursts(before + 1, patience)) return "<no burst>";
        port->write(sentinel);
        return port->readUntil(sentinelAnswer);
    }

    DongleEmulator emulator{"Test Dongle"};
    std::unique_ptr<SlavePort> port;
};

TEST_F(DongleEmulatorTest, ScriptedReplyArrives) {
    emulator.onText("AT+VER?", Reply::now("OK+Get:V1.02\r\n"));
    port->write("AT+VER?");
    EXPECT_EQ(port->readText(14), "OK+Get:V1.02\r\n");
}

struct MatchCase {
    const char* name;
    const char* command;
    const char* expected;
};

class RuleMatching : public DongleEmulatorTest, public ::testing::WithParamInterface<MatchCase> {
protected:
    void SetUp() override {
        DongleEmulatorTest::SetUp();
        emulator.onText("AT", Reply::now("OK\r\n"));
        emulator.onPrefix("AT+CONN", Reply::now("OK+CONN0A\r\n"));
        emulator.onText("AT+DISC0", Reply::drop());
        emulator.onMatch([](const Bytes& bytes) { return !bytes.empty() && bytes[0] == 0xFE; }, Reply::now("FRAME"));
        // Newer rules come first: this one shadows the prefix rule for channel 1 only.
        emulator.onText("AT+CONN1:A1B2C3D4E5F7", Reply::now("OK+CONN1E\r\n"));
    }
};

TEST_P(RuleMatching, AnswersByTheNewestMatchingRule) { EXPECT_EQ(exchange(GetParam().command), GetParam().expected); }

INSTANTIATE_TEST_SUITE_P(DongleEmulator, RuleMatching,
                         ::testing::Values(MatchCase{"Exact", "AT", "OK\r\n"}, MatchCase{"ExactNotPrefix", "ATX", ""},
                                           MatchCase{"Prefix", "AT+CONN0:A1B2C3D4E5F6", "OK+CONN0A\r\n"},
                                           MatchCase{"NewerRuleFirst", "AT+CONN1:A1B2C3D4E5F7", "OK+CONN1E\r\n"},
                                           MatchCase{"Dropped", "AT+DISC0", ""},
                                           MatchCase{"Predicate", "\xFE\x68\x11", "FRAME"},
                                           MatchCase{"UnknownIsSilent", "HELLO", ""}),
                         [](const ::testing::TestParamInfo<MatchCase>& info) { return std::string(info.param.name); });

TEST_F(DongleEmulatorTest, RuleWithLimitedUsesGivesWayToTheOlderRule) {
    emulator.onText("AT", Reply::now("OK\r\n"));
    emulator.onText("AT", Reply::now("ER\r\n"), 1);
    EXPECT_EQ(exchange("AT"), "ER\r\n");
    EXPECT_EQ(exchange("AT"), "OK\r\n");
}

TEST_F(DongleEmulatorTest, RemovedRuleNoLongerAnswers) {
    const auto id = emulator.onText("AT", Reply::now("OK\r\n"));
    EXPECT_EQ(exchange("AT"), "OK\r\n");
    emulator.removeRule(id);
    EXPECT_EQ(exchange("AT"), "");
}

TEST_F(DongleEmulatorTest, FallbackAnswersUnknownInputOnly) {
    emulator.onText("AT", Reply::now("OK\r\n"));
    emulator.setFallback([](const Bytes&) { return Reply::now("?\r\n"); });
    EXPECT_EQ(exchange("AT"), "OK\r\n");
    EXPECT_EQ(exchange("WHAT"), "?\r\n");
    emulator.setFallback(nullptr);
    EXPECT_EQ(exchange("WHAT"), "");
}

TEST_F(DongleEmulatorTest, ResponderComputesTheReplyFromTheCommand) {
    emulator.onCompute([](const Bytes& bytes) { return bytes.size() > 4 && bytes[0] == 'E'; },
                       [](const Bytes& bytes) { return Reply::now(Bytes(bytes.rbegin(), bytes.rend() - 4)); });
    EXPECT_EQ(exchange("ECHOabc"), "cba");
}

TEST_F(DongleEmulatorTest, SplitReplyArrivesInOrderAsSeparateWrites) {
    emulator.onPrefix("AT+CONN0", Reply::split({{0ms, bytesOf("OK+CONN0A\r\n")}, {80ms, bytesOf("OK+CONN0S\r\n")}}));
    port->write("AT+CONN0:A1B2C3D4E5F6");
    EXPECT_EQ(port->readText(22), "OK+CONN0A\r\nOK+CONN0S\r\n");

    ASSERT_TRUE(emulator.waitForSent(2, patience));
    const std::vector<Burst> sent = emulator.sent();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].text(), "OK+CONN0A\r\n");
    EXPECT_EQ(sent[1].text(), "OK+CONN0S\r\n");
    // A piece is never written before its delay has passed.
    EXPECT_GE(sent[1].time - emulator.bursts().at(0).time, 80ms);
}

TEST_F(DongleEmulatorTest, DelayedReplyIsNotWrittenEarly) {
    emulator.onText("AT+VER?", Reply::delayed(60ms, bytesOf("OK+Get:1\r\n")));
    port->write("AT+VER?");
    EXPECT_EQ(port->readText(10), "OK+Get:1\r\n");
    ASSERT_TRUE(emulator.waitForSent(1, patience));
    EXPECT_GE(emulator.sent().at(0).time - emulator.bursts().at(0).time, 60ms);
}

TEST_F(DongleEmulatorTest, HeldReplyComesOnlyAfterRelease) {
    emulator.onText("AT+CON?0", Reply::now("OK+CON0:0\r\n").held());
    port->write("AT+CON?0");
    ASSERT_TRUE(emulator.waitForHeld(1, patience));
    EXPECT_TRUE(port->read(1, 50ms).empty());
    EXPECT_TRUE(emulator.sent().empty());

    EXPECT_EQ(emulator.releaseHeld(), 1u);
    EXPECT_EQ(port->readText(11), "OK+CON0:0\r\n");
    EXPECT_EQ(emulator.heldCount(), 0u);
}

TEST_F(DongleEmulatorTest, InjectedRecordArrivesUnasked) {
    emulator.inject(bytesOf("OK+LOST0:A1B2C3D4E5F6"));
    EXPECT_EQ(port->readText(21), "OK+LOST0:A1B2C3D4E5F6");
}

TEST_F(DongleEmulatorTest, RecordInjectedWithNextReplyShareItsWrite) {
    emulator.onText("AT+CON?1", Reply::now("OK+CON1:0\r\n"));
    emulator.injectWithNextReply(bytesOf("OK+LOST0:A1B2C3D4E5F6"));
    EXPECT_EQ(exchange("AT+CON?1"), "OK+LOST0:A1B2C3D4E5F6OK+CON1:0\r\n");
    const std::vector<Burst> sent = emulator.sent();
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent[0].text(), "OK+LOST0:A1B2C3D4E5F6OK+CON1:0\r\n");
    EXPECT_EQ(exchange("AT+CON?1"), "OK+CON1:0\r\n");
}

TEST_F(DongleEmulatorTest, BurstsKeepEveryByteInOrderWithRisingTimeStamps) {
    const Bytes binary = {0x00, 0x0A, 0x0D, 0x11, 0x13, 0x7F, 0xFE, 0xFF};
    port->write("AT");
    ASSERT_TRUE(emulator.waitForBursts(1, patience));
    port->write(binary);
    ASSERT_TRUE(emulator.waitForBursts(2, patience));
    port->write("AT+SCAN");
    ASSERT_TRUE(emulator.waitForBursts(3, patience));

    const std::vector<Burst> bursts = emulator.bursts();
    ASSERT_EQ(bursts.size(), 3u);
    EXPECT_EQ(bursts[0].text(), "AT");
    EXPECT_EQ(bursts[1].bytes, binary);
    EXPECT_EQ(bursts[2].text(), "AT+SCAN");
    EXPECT_LT(bursts[0].time, bursts[1].time);
    EXPECT_LT(bursts[1].time, bursts[2].time);

    emulator.clearRecords();
    EXPECT_TRUE(emulator.bursts().empty());
}

TEST_F(DongleEmulatorTest, FramerEndsBurstsAtCompleteCommands) {
    // Frames 'F' <n> <n bytes>: two of them written together are two commands.
    emulator.addFramer([](const Bytes& pending) -> std::size_t {
        return pending.size() >= 2 && pending[0] == 'F' ? pending[1] + 2u : 0u;
    });
    emulator.onPrefix("F", Reply::now("ACK"));
    port->write(Bytes{'F', 2, 'a', 'b', 'F', 1, 'c'});
    EXPECT_EQ(port->readText(6), "ACKACK");
    const std::vector<Burst> bursts = emulator.bursts();
    ASSERT_EQ(bursts.size(), 2u);
    EXPECT_EQ(bursts[0].bytes, (Bytes{'F', 2, 'a', 'b'}));
    EXPECT_EQ(bursts[1].bytes, (Bytes{'F', 1, 'c'}));
}

TEST_F(DongleEmulatorTest, BurstListenerSeesEachBurst) {
    std::mutex seenMutex;
    std::vector<std::string> seen;
    emulator.setBurstListener([&](const Burst& burst) {
        std::lock_guard<std::mutex> lock(seenMutex);
        seen.push_back(burst.text());
    });
    port->write("AT");
    ASSERT_TRUE(emulator.waitForBursts(1, patience));
    emulator.setBurstListener(nullptr);
    std::lock_guard<std::mutex> lock(seenMutex);
    EXPECT_EQ(seen, std::vector<std::string>{"AT"});
}

// Idle means nothing left to do: no burst still open, no reply still due or being written.
// A held reply waits for the test, so it does not keep the emulator busy.
TEST_F(DongleEmulatorTest, IdleOnlyWithNothingLeftToDo) {
    const struct {
        const char* what;
        Reply reply;
        std::chrono::milliseconds quietGap;
        bool idleSoon; // idle within a short wait once the emulator has noticed the command
        std::size_t sent;
    } kCases[] = {
        {"reply at once", Reply::now("OK"), DongleEmulator::defaultQuietGap, true, 1},
        {"reply still delayed", Reply::delayed(300ms, bytesOf("OK")), DongleEmulator::defaultQuietGap, false, 1},
        {"burst still open", Reply::now("OK"), 300ms, false, 1},
        {"held reply", Reply::now("OK").held(), DongleEmulator::defaultQuietGap, true, 0},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        emulator.clearRules();
        emulator.setQuietGap(c.quietGap);
        emulator.onText("AT", c.reply);
        ASSERT_TRUE(emulator.waitIdle(2ms, patience));
        emulator.clearRecords();
        const auto before = std::chrono::steady_clock::now();
        port->write("AT");
        // Once the emulator has woken for the bytes it is no longer idle since before them.
        const auto end = before + patience;
        while (emulator.idleSince(before) && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(1ms);
        ASSERT_FALSE(emulator.idleSince(before));
        EXPECT_EQ(emulator.waitIdle(2ms, c.idleSoon ? patience : 50ms), c.idleSoon);
        ASSERT_TRUE(emulator.waitIdle(2ms, patience));
        EXPECT_EQ(emulator.sent().size(), c.sent);
        EXPECT_EQ(emulator.bursts().size(), 1u);
        EXPECT_TRUE(emulator.idleSince(std::chrono::steady_clock::now()));
    }
}

TEST(DongleEmulatorPort, EntryNamesTheSlaveLikeAUsbSerialPort) {
    DongleEmulator emulator("BLE Dongle");
    const std::string path = emulator.devicePath();
    ASSERT_EQ(path.rfind("/dev/pts/", 0), 0u) << path;
    const std::string ttyName = path.substr(5);
    EXPECT_EQ(emulator.friendlyName(), "BLE Dongle (" + ttyName + ")");
    EXPECT_EQ(emulator.virtualPortsEntry(), "BLE Dongle (" + ttyName + ")=" + path);
}

struct SpeedCase {
    const char* name;
    speed_t speed;
    tcflag_t stopFlag;
    int baud;
    int stopBits;
};

class SlaveSettingsVisible : public ::testing::TestWithParam<SpeedCase> {};

TEST_P(SlaveSettingsVisible, AsTheProgramSetThem) {
    const SpeedCase& c = GetParam();
    DongleEmulator emulator;
    const auto fresh = emulator.slaveSettings();
    ASSERT_TRUE(fresh.has_value());
    EXPECT_TRUE(fresh->raw);
    EXPECT_EQ(fresh->baudRate, 38400); // the tty's own default until the program sets one

    SlavePort port(emulator.devicePath(), c.speed);
    termios mode{};
    ASSERT_EQ(tcgetattr(port.fd(), &mode), 0);
    mode.c_cflag = (mode.c_cflag & ~CSTOPB) | c.stopFlag;
    ASSERT_EQ(tcsetattr(port.fd(), TCSANOW, &mode), 0);

    const auto settings = emulator.slaveSettings();
    ASSERT_TRUE(settings.has_value());
    EXPECT_EQ(settings->baudRate, c.baud);
    EXPECT_EQ(settings->dataBits, 8);
    EXPECT_EQ(settings->parity, 'N');
    EXPECT_EQ(settings->stopBits, c.stopBits);
    EXPECT_TRUE(settings->raw);
    EXPECT_FALSE(settings->hardwareFlowControl);
    EXPECT_FALSE(settings->softwareFlowControl);
}

INSTANTIATE_TEST_SUITE_P(DongleEmulator, SlaveSettingsVisible,
                         ::testing::Values(SpeedCase{"Baud9600", B9600, 0, 9600, 1},
                                           SpeedCase{"Baud115200", B115200, 0, 115200, 1},
                                           SpeedCase{"TwoStopBits", B19200, CSTOPB, 19200, 2}),
                         [](const ::testing::TestParamInfo<SpeedCase>& info) { return std::string(info.param.name); });

struct CookedCase {
    const char* name;
    tcflag_t termios::*field;
    tcflag_t flag;
};

class SlaveNotRaw : public ::testing::TestWithParam<CookedCase> {};

TEST_P(SlaveNotRaw, WhenTheProgramKeepsAnyLineProcessing) {
    DongleEmulator emulator;
    SlavePort port(emulator.devicePath());
    termios mode{};
    ASSERT_EQ(tcgetattr(port.fd(), &mode), 0);
    mode.*GetParam().field |= GetParam().flag;
    ASSERT_EQ(tcsetattr(port.fd(), TCSANOW, &mode), 0);
    const auto settings = emulator.slaveSettings();
    ASSERT_TRUE(settings.has_value());
    EXPECT_FALSE(settings->raw);
}

INSTANTIATE_TEST_SUITE_P(DongleEmulator, SlaveNotRaw,
                         ::testing::Values(CookedCase{"Canonical", &termios::c_lflag, ICANON},
                                           CookedCase{"Echo", &termios::c_lflag, ECHO},
                                           CookedCase{"Signals", &termios::c_lflag, ISIG},
                                           CookedCase{"CrToNl", &termios::c_iflag, ICRNL},
                                           CookedCase{"StripBit8", &termios::c_iflag, ISTRIP},
                                           CookedCase{"OutputProcessing", &termios::c_oflag, OPOST}),
                         [](const ::testing::TestParamInfo<CookedCase>& info) { return std::string(info.param.name); });

TEST(DongleEmulatorSettings, SoftwareFlowControlIsReported) {
    DongleEmulator emulator;
    SlavePort port(emulator.devicePath());
    termios mode{};
    ASSERT_EQ(tcgetattr(port.fd(), &mode), 0);
    mode.c_iflag |= IXON;
    ASSERT_EQ(tcsetattr(port.fd(), TCSANOW, &mode), 0);
    EXPECT_TRUE(emulator.slaveSettings()->softwareFlowControl);
}

TEST(DongleEmulatorHangUp, SlaveSeesThePortFail) {
    DongleEmulator emulator;
    SlavePort port(emulator.devicePath());
    emulator.hangUp();
    EXPECT_FALSE(emulator.isOpen());
    EXPECT_FALSE(emulator.slaveSettings().has_value());
    EXPECT_TRUE(port.fails());
    emulator.inject(bytesOf("ignored")); // harmless once hung up
    emulator.hangUp();
}

TEST(DongleEmulatorHangUp, FromAResponderInsteadOfTheReply) {
    DongleEmulator emulator;
    emulator.onCompute([](const Bytes&) { return true; },
                       [&emulator](const Bytes&) {
                           emulator.hangUp();
                           return Reply::now("LATE");
                       });
    SlavePort port(emulator.devicePath());
    port.write("AT+DATA0:8:");
    EXPECT_TRUE(port.fails());
    EXPECT_TRUE(emulator.sent().empty());
    ASSERT_EQ(emulator.bursts().size(), 1u);
    EXPECT_EQ(emulator.bursts()[0].text(), "AT+DATA0:8:");
}

TEST(DongleEmulatorHangUp, ReopenGivesAWorkingPortWithTheSameRules) {
    DongleEmulator emulator;
    emulator.onText("AT", Reply::now("OK\r\n"));
    emulator.hangUp();
    emulator.reopen();
    EXPECT_TRUE(emulator.isOpen());
    SlavePort port(emulator.devicePath());
    port.write("AT");
    EXPECT_EQ(port.readText(4), "OK\r\n");
}

} // namespace
} // namespace StandinsTest
