#include "FactoryTestSupport.h"

namespace {

using namespace LinkTest;
using SerialPort::BleFactory;
using SerialPort::BleFactoryChannel;

class BleFactoryTest : public FactoryFixture {};

TEST(BusinessTypeTest, NameTableHasTwentyBusinessesThenThreeTypes) {
    EXPECT_EQ(std::size(SerialPort::kBusinessNames), 23u);
    EXPECT_EQ(SerialPort::businessName(SerialPort::enum_at1_setting_WAYWN0006), "enum_at1_setting_WAYWN0006");
    EXPECT_EQ(SerialPort::businessName(SerialPort::enum_at_data), "enum_at_data");
    EXPECT_EQ(SerialPort::businessName(SerialPort::enum_at_ver), "enum_at_ver");
    EXPECT_EQ(SerialPort::connTypeName(0), "Wired");
    EXPECT_EQ(SerialPort::connTypeName(1), "AT1");
    EXPECT_EQ(SerialPort::connTypeName(2), "AT2");
    // No entry: the number, never a neighbouring entry.
    EXPECT_EQ(SerialPort::businessName(20), "20");
    EXPECT_EQ(SerialPort::businessName(-1), "-1");
    EXPECT_EQ(SerialPort::connTypeName(3), "3");
    EXPECT_EQ(SerialPort::connTypeName(-1), "-1");
}

TEST(BleFactoryChannelTest, KeepsThreeChannelsAndIgnoresOthers) {
    BleFactoryChannel& channels = BleFactoryChannel::getInstance();
    BleFactoryChannel::releaseInstance();
    EXPECT_EQ(channels.getChannel(0), 0);
    EXPECT_EQ(channels.getChannel(1), 0);
    EXPECT_EQ(channels.getChannel(2), 1);
    for (int channel : {-1, 3, 256}) {
        EXPECT_EQ(channels.setChannel(channel, 1), channel);
        EXPECT_EQ(channels.getChannel(channel), 0);
    }
    EXPECT_EQ(channels.getChannel(0), 0); // 256 is not channel 0
    channels.setChannel(0, 1);
    channels.setChannel(1, 1);
    channels.reset();
    EXPECT_EQ(channels.getChannel(0) + channels.getChannel(1), 0);
    EXPECT_EQ(channels.getChannel(2), 1);
}

TEST_F(BleFactoryTest, BusinessCodesOutsideTheTableAreRefused) {
    openFactory();
    for (int code : {20, 25, -1}) {
        EXPECT_EQ(dispatch(code), kNoSuchBusiness) << code;
        EXPECT_EQ(countLog("No such business:" + std::to_string(code), spdlog::level::warn), 1u);
    }
    EXPECT_TRUE(made().empty());
}

TEST_F(BleFactoryTest, DirectTransactionOutcomes) {
    ScriptedFactory& f = openFactory();
    ScriptedCommand::Script refusedChannel;
    refusedChannel.channelConnected = false;
    script(SerialPort::enum_at2_conn_stat, refusedChannel);
    ScriptedCommand::Script refusedParams;
    refusedParams.checkResult = 1;
    script(SerialPort::enum_at_data, refusedParams);
    ScriptedCommand::Script failing;
    failing.throwInCore = true;
    script(SerialPort::enum_at_scan, failing);
    answer(SerialPort::enum_at_at, "OK");
    ScriptedCommand::Script silent;
    script(SerialPort::enum_at_ver, silent);
    throwOnCreate(SerialPort::enum_at_disc);

    struct Case {
        int business;
        std::string expected;
        int deleted;
    };
    const Case cases[] = {
        {SerialPort::enum_at_conn, kNoSuchBusiness, 0},
        {SerialPort::enum_at2_conn_stat, R"({"code":700,"body":"","msg":"Channel not connected status"})", 1},
        {SerialPort::enum_at_data, kParamsError, 1},
        {SerialPort::enum_at_scan, kAbnormal, 1},
        {SerialPort::enum_at_disc, kAbnormal, 0},
        {SerialPort::enum_at_at, success("OK"), 1},
        // No reply: the exchange's error answer with what was received (nothing).
        {SerialPort::enum_at_ver, R"({"code":600,"msg":"Ble handle error!!!","body":""})", 1},
    };
    for (const Case& c : cases) {
        deleted_ = 0;
        EXPECT_EQ(dispatch(c.business), c.expected) << c.business;
        EXPECT_EQ(deleted_.load(), c.deleted) << c.business;
        // Every path gives the link back.
        EXPECT_FALSE(f.isBusy()) << c.business;
        EXPECT_FALSE(f.isProcessing()) << c.business;
    }
    EXPECT_EQ(countLog("Data processing on the serial port is abnormal", spdlog::level::err), 2u);
    // A refused request still names itself and logs its end.
    EXPECT_EQ(countLog("<<<<<SerialPort Ble Start[enum_at_data]<<<<<", spdlog::level::info), 1u);
    EXPECT_EQ(countLog(">>>>>SerialPort Ble End[enum_at_data]:0ms>>>>>", spdlog::level::info), 1u);
    EXPECT_EQ(countLog("<<<<<SerialPort Ble Start[enum_at2_conn_stat]<<<<<", spdlog::level::info), 0u);
}

TEST_F(BleFactoryTest, AClosedPortIsReportedBeforeAnythingIsMade) {
    answer(SerialPort::enum_at_at, "OK");
    EXPECT_EQ(dispatch(SerialPort::enum_at_at), kNotEnabled);
    EXPECT_TRUE(made().empty());
    EXPECT_FALSE(factory().isBusy());
}

TEST_F(BleFactoryTest, LogsEachRequestAndCutsLongTexts) {
    openFactory();
    const std::string longText(1500, 'a');
    dispatch(SerialPort::enum_at_data, 1, longText.c_str());
    dispatch(SerialPort::enum_at_at);
    EXPECT_EQ(countLog("BleCmd:[enum_at_data]-channel:[1]-Data:[" + longText.substr(0, 1000) + "......]",
                       spdlog::level::info),
              1u);
    EXPECT_EQ(countLog("BleCmd:[enum_at_data]-channel:[1]-Data:[" + longText + "]", spdlog::level::debug), 1u);
    EXPECT_EQ(countLog("BleCmd:[enum_at_at]-channel:[2]-Data:[]", spdlog::level::info), 1u);
    ASSERT_EQ(made().size(), 2u);
    EXPECT_EQ(made()[0].text, longText); // the command gets the whole text
}

TEST_F(BleFactoryTest, PacingKeepsTheIntervalFromTheEndOfOneExchange) {
    struct Case {
        const char* intervals;
        uint32_t step;
    };
    const Case cases[] = {
        {"", 5}, // unset: 5, raised to 50
        {R"(,{"groupName":"ATIntervalTime","name":"RequestIntervalTime","val":20})", 5},
        {R"(,{"groupName":"ATIntervalTime","name":"RequestIntervalTime","val":200})", 20},
    };
    for (const Case& c : cases) {
        resetLink();
        installScriptedMaker();
        writeDict(std::string(R"([{"name":"SerialPortName","val":[{"bleType":2,"name":"EMU-AT2"}]})") + c.intervals +
                  "]");
        answer(SerialPort::enum_at_at, "OK");
        openFactory();
        newSleeps();
        dispatch(SerialPort::enum_at_at);
        EXPECT_TRUE(newSleeps().empty()) << "the first exchange does not wait";
        dispatch(SerialPort::enum_at_at);
        // Waits while (now - last) <= interval, in steps of interval / 10.
        EXPECT_EQ(newSleeps(), std::vector<uint32_t>(11, c.step)) << c.intervals;
        clock_.advance(c.step * 10 + 1);
        dispatch(SerialPort::enum_at_ver); // no command: refused, and still stamped
        EXPECT_TRUE(newSleeps().empty());
        dispatch(SerialPort::enum_at_at);
        EXPECT_EQ(newSleeps().size(), 11u);
    }
}

TEST_F(BleFactoryTest, WiredModePassesOnlyItsBusinessesAndDoesNotWait) {
    openFactory();
    answer(SerialPort::enum_at_data, "data");
    dispatch(SerialPort::enum_at_data, 0, "{}");
    SerialPort::BleConnType::getInstance().set(0);
    newSleeps();
    for (int code = 0; code < SerialPort::kBusinessCount; ++code) {
        const std::string response = dispatch(code, 0, "{}");
        if (SerialPort::isWiredBusiness(code)) {
            EXPECT_NE(response, kNotSupported) << code;
        } else {
            EXPECT_EQ(response, kNotSupported) << code;
        }
    }
    EXPECT_EQ(dispatch(SerialPort::enum_at_open), kNoSuchBusiness);
    EXPECT_EQ(dispatch(SerialPort::enum_at_data, 0, "{}"), success("data"));
    // Only the five passing codes paced, each after the previous one's stamp.
    EXPECT_EQ(newSleeps().size(), 7u * 11u);
}

TEST_F(BleFactoryTest, OpenFindsThePortAgainAndResetsTheEars) {
    setPorts({{"EMU-AT1 dongle (pts/90)", pty_.path()}});
    BleFactory& f = factory();
    BleFactoryChannel::getInstance().setChannel(0, 1);
    newSleeps();
    char* response = nullptr;
    f.open(response, false);
    EXPECT_EQ(take(response), kOpenSuccess);
    EXPECT_TRUE(f.isPortOpen());
    EXPECT_EQ(newSleeps(), std::vector<uint32_t>{100});
    EXPECT_EQ(BleFactoryChannel::getInstance().getChannel(0), 0);
    EXPECT_EQ(BleFactoryChannel::getInstance().getChannel(2), 1);
    EXPECT_EQ(countLog("SerialPort Open Name:" + pty_.path(), spdlog::level::info), 1u);
    EXPECT_EQ(countLog("SerialPort Open rate:9600", spdlog::level::info), 1u);
    const termios mode = pty_.slaveMode();
    EXPECT_EQ(cfgetospeed(&mode), B9600);

    // Already open: refused, and the port stays open; with reopen it is opened afresh.
    f.open(response, false);
    EXPECT_EQ(take(response), kOpenFailed);
    EXPECT_TRUE(f.isPortOpen());
    f.open(response, true);
    EXPECT_EQ(take(response), kOpenSuccess);

    setPorts({{"EMU-AT2 dongle (pts/91)", (root_ / "gone").string()}});
    f.open(response, true);
    EXPECT_EQ(take(response), kOpenFailed);
    EXPECT_FALSE(f.isPortOpen()); // a failed reopen leaves it closed
    EXPECT_EQ(countLog("SerialPort Open rate:115200", spdlog::level::info), 1u);

    setPorts({});
    f.open(response, false);
    EXPECT_EQ(take(response), kNoModule);
    EXPECT_EQ(countLog("SerialPort Open Name:", spdlog::level::info), 1u);
}

TEST_F(BleFactoryTest, BaseCloseConnAndDisc) {
    ScriptedFactory& f = openFactory();
    answer(SerialPort::enum_at_conn, "connected");
    answer(SerialPort::enum_at_disc, "gone");
    char* response = nullptr;
    f.conn(0, response, "A1B2C3", 1);
    EXPECT_EQ(take(response), success("connected"));
    ASSERT_EQ(made().size(), 1u);
    EXPECT_EQ(made()[0].text, "A1B2C3");

    BleFactoryChannel::getInstance().setChannel(1, 1);
    f.disc(1, response, true);
    EXPECT_EQ(take(response), success("gone"));
    EXPECT_EQ(BleFactoryChannel::getInstance().getChannel(1), 0);
    EXPECT_EQ(countLog("Left ear disconnect successfully", spdlog::level::warn), 1u);

    // A disconnect that did not answer 200 leaves the ear's state.
    ScriptedCommand::Script silent;
    script(SerialPort::enum_at_disc, silent);
    BleFactoryChannel::getInstance().setChannel(0, 1);
    f.disc(0, response, false);
    EXPECT_EQ(take(response), R"({"code":600,"msg":"Ble handle error!!!","body":""})");
    EXPECT_EQ(BleFactoryChannel::getInstance().getChannel(0), 1);

    SerialPort::BleConnType::getInstance().set(0);
    f.conn(0, response, "A1", 0);
    EXPECT_EQ(take(response), kNotSupported);
    f.disc(0, response, false);
    EXPECT_EQ(take(response), kNotSupported);

    f.close(response);
    EXPECT_EQ(take(response), kCloseSuccess);
    EXPECT_FALSE(f.isPortOpen());
    EXPECT_EQ(countLog("SerialPort start closeing", spdlog::level::info), 1u);
}

TEST_F(BleFactoryTest, QueuedTransactionAnswersSilentlyUnlessItRuns) {
    answer(SerialPort::enum_at_ble_upload, "upload");
    EXPECT_EQ(dispatch(SerialPort::enum_at_ble_upload, 2, nullptr, true), "");
    EXPECT_EQ(countLog("The serial port is not enabled", spdlog::level::debug), 1u);
    openFactory();
    EXPECT_EQ(dispatch(SerialPort::enum_at_ble_upload, 2, nullptr, true), "");
    EXPECT_EQ(countLog("The channel is not connected", spdlog::level::debug), 1u);
    EXPECT_TRUE(made().empty());

    BleFactoryChannel::getInstance().setChannel(1, 1);
    EXPECT_EQ(dispatch(SerialPort::enum_at_ble_upload, 2, nullptr, true), success("upload"));
    EXPECT_EQ(dispatch(SerialPort::enum_at_lock, 2, nullptr, true), kNoSuchBusiness);
    throwOnCreate(SerialPort::enum_at_scan);
    EXPECT_EQ(dispatch(SerialPort::enum_at_scan, 2, nullptr, true), "");
    EXPECT_EQ(countLog("Data processing on the serial port is abnormal", spdlog::level::err), 1u);
    // The queued path does not ask the channel test.
    ScriptedCommand::Script refusedChannel;
    refusedChannel.channelConnected = false;
    refusedChannel.answer = "ran";
    script(SerialPort::enum_at_at, refusedChannel);
    EXPECT_EQ(dispatch(SerialPort::enum_at_at, 2, nullptr, true), success("ran"));
}

TEST_F(BleFactoryTest, ReCreateWithTheSameTypeChangesNothing) {
    setPorts({{"EMU-AT2 dongle (pts/92)", pty_.path()}});
    BleFactory& f = factory();
    char* response = nullptr;
    f.open(response, false);
    take(response);
    EXPECT_EQ(BleFactory::ReCreateInstance(2), &f);
    EXPECT_TRUE(f.isPortOpen());
    EXPECT_EQ(countLog("Ble Conn Type No Change:AT2", spdlog::level::warn), 1u);
    EXPECT_EQ(countLog("ReCreateInstance End", spdlog::level::warn), 1u);
}

TEST_F(BleFactoryTest, ReCreateWithAnotherTypeClosesReplacesAndKeepsTheType) {
    PtyPair at1;
    setPorts({{"EMU-AT2 dongle (pts/93)", pty_.path()}, {"EMU-AT1 dongle (pts/94)", at1.path()}});
    BleFactory& old = factory();
    EXPECT_EQ(old.getConnType(), 2);
    char* response = nullptr;
    old.open(response, false);
    take(response);

    BleFactory* replaced = BleFactory::ReCreateInstance(1);
    ASSERT_NE(replaced, nullptr);
    EXPECT_EQ(BleFactory::GetInstance(), replaced);
    // The selection right after the switch follows the new type.
    EXPECT_EQ(replaced->getConnType(), 1);
    EXPECT_EQ(madeTypes_, (std::vector<int>{2, 1}));
    EXPECT_FALSE(replaced->isPortOpen());
    EXPECT_EQ(DataHelper::getInstance().getBleVersionInfo(), 1);
    SerialPortTools probe; // the old factory gave the port back
    EXPECT_TRUE(probe.open(pty_.path().c_str(), 9600, 0, 8, 1, false));
    probe.close();
    for (const char* line : {"ReCreateInstance Start", "Ble Conn Type Change Before:AT2",
                             "Ble Conn Type Change After:AT1", "ReCreateInstance End"}) {
        EXPECT_EQ(countLog(line, spdlog::level::warn), 1u) << line;
    }
}

TEST_F(BleFactoryTest, NoFactoryForATypeWithoutADialect) {
    SerialPort::BleFactoryMaker::install([](int) { return nullptr; });
    EXPECT_EQ(BleFactory::GetInstance(), nullptr);
    EXPECT_EQ(BleFactory::current(), nullptr);
}

TEST_F(BleFactoryTest, AFactoryMadeWithoutADongleIsReplacedOnceOneIsFound) {
    BleFactory& portless = factory();
    EXPECT_TRUE(portless.isMadeWithoutPort());
    EXPECT_EQ(BleFactory::RefreshInstance(), &portless); // still nothing present
    setPorts({{"EMU-AT1 dongle (pts/95)", pty_.path()}});
    BleFactory* found = BleFactory::RefreshInstance();
    ASSERT_NE(found, &portless);
    EXPECT_EQ(found->getConnType(), 1);
    EXPECT_FALSE(found->isMadeWithoutPort());
    EXPECT_EQ(madeTypes_, (std::vector<int>{0, 1}));
    EXPECT_EQ(BleFactory::RefreshInstance(), found);
}

} // namespace
