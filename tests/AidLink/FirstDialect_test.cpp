// The first dongle dialect against the emulated dongle: the bytes of each command on the
// wire and the host's answer.
#include "DongleTestSupport.h"

namespace LinkTest {
namespace {

using Standins::Reply;

class FirstDialectTest : public DongleFixture {
protected:
    void SetUp() override {
        DongleFixture::SetUp();
        startDongle(kFirstDialectName, Standins::loadFirstDialect);
    }

    std::string connect(int channel, const char* address, int mode) {
        return call([&](char*& r) { api_.conn(channel, address, r, mode); });
    }
};

TEST_F(FirstDialectTest, ProbeVersionAndSettings) {
    const struct {
        std::function<void(BleAPI&, char*&)> call;
        std::vector<std::string> wire;
        std::string answer;
    } cases[] = {
        {[](BleAPI& a, char*& r) { a.at(r); }, {"AT"}, success("OK")},
        {[](BleAPI& a, char*& r) { a.version(r); }, {"AT+VERS?"}, success("HA-AT1-V2.10")},
        {[](BleAPI& a, char*& r) { a.setting(0, "", r); }, {"AT+SET_WAYWN0006"}, success("OK+DATA-OK")},
        {[](BleAPI& a, char*& r) { a.setting(1, nullptr, r); }, {"AT+NOTIFY_ON0008"}, success("OK+SEND-OK")},
        {[](BleAPI& a, char*& r) { a.setting(2, "01", r); }, {"AT+SET_WAYWN000B01"}, success("OK+DATA-OK")},
        {[](BleAPI& a, char*& r) { a.setting(3, "", r); }, {"AT+NOTIFY_ON000D"}, success("OK+SEND-OK")},
        // Codes of the other dialect, and those without a command in any dialect.
        {[](BleAPI& a, char*& r) { a.setting(4, "0A", r); }, {}, kNoSuchBusiness},
        {[](BleAPI& a, char*& r) { a.setting(13, "", r); }, {}, kNoSuchBusiness},
        {[](BleAPI& a, char*& r) { a.setting(17, "", r); }, {}, kNoSuchBusiness},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(call([&](char*& r) { c.call(api_, r); }), c.answer);
        EXPECT_EQ(written(), c.wire) << c.answer;
    }
    EXPECT_EQ(countLog("SerialPorts CMD :AT+VERS?", spdlog::level::info), 1u);
    EXPECT_EQ(countLog("<<<<<SerialPort Ble Start[enum_at_ver]<<<<<", spdlog::level::info), 1u);
    EXPECT_EQ(countLog(" DSP receive Str:HA-AT1-V2.10\r\n", spdlog::level::info), 1u);
}

TEST_F(FirstDialectTest, AVersionThatReadsAsJsonIsAnsweredAsJson) {
    dongle_->onText("AT+VERS?", Reply::now("OK+Get:201\r\n"));
    EXPECT_EQ(call([&](char*& r) { api_.version(r); }), R"({"code":200,"msg":"","body":201})");
}

// A connect is followed by the two settings of its mode; the connect's answer is kept.
TEST_F(FirstDialectTest, ConnectThenTheSettingsOfItsMode) {
    const struct {
        int channel;
        const char* address;
        int mode;
        std::vector<std::string> settings;
    } cases[] = {
        {0, kRightAddress, 0, {"AT+SET_WAYWN0006", "AT+NOTIFY_ON0008"}},
        {1, kLeftAddress, 1, {"AT+SET_WAYWN000B", "AT+NOTIFY_ON000D"}},
        {0, kRightAddress, 2, {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(connect(c.channel, c.address, c.mode), success(std::string("OK+CONN:") + c.address));
        std::vector<std::string> wire = {"AT+CO" + std::to_string(c.channel) + c.address};
        wire.insert(wire.end(), c.settings.begin(), c.settings.end());
        EXPECT_EQ(written(), wire) << c.mode;
        EXPECT_EQ(state(c.channel), 1);
    }
}

// Refused or unanswered: code 300 whatever the command reported, and no settings follow.
TEST_F(FirstDialectTest, AConnectThatFailsAnswersDspError) {
    const std::string dspError = R"({"code":300,"msg":"Dsp error","body":""})";
    const auto refusal = dongle_->onPrefix("AT+CO", Reply::now("OK+CONNA\r\nOK+CONNE\r\n"));
    EXPECT_EQ(connect(0, kRightAddress, 0), dspError);
    EXPECT_EQ(written(), std::vector<std::string>{"AT+CO0A1B2C3D4E5F6"});
    dongle_->removeRule(refusal);
    dongle_->onPrefix("AT+CO", Reply::drop());
    EXPECT_EQ(connect(1, kLeftAddress, 0), dspError);
    EXPECT_EQ(written(), std::vector<std::string>{"AT+CO1A1B2C3D4E5F7"});
    EXPECT_EQ(state(0), 0);
    EXPECT_EQ(state(1), 0);
}

// A connect reply split across reads, the address head arriving short of its address,
// and several lines in one read.
TEST_F(FirstDialectTest, ConnectRepliesSplitAndCoalesced) {
    dongle_->onText("AT+CO0A1B2C3D4E5F6",
                    Reply::split({{0ms, Standins::bytesOf("OK+CONNA\r\nOK+CONN:A1B2")},
                                  {1100ms, Standins::bytesOf("C3D4E5F6\r\n")}}),
                    1);
    EXPECT_EQ(connect(0, kRightAddress, 2), success("OK+CONN:A1B2C3D4E5F6"));
    dongle_->onText("AT+CO1A1B2C3D4E5F7", Reply::now("OK+CONNA\r\nOK+CONNA\r\nOK+CONN:A1B2C3D4E5F7\r\n"), 1);
    EXPECT_EQ(connect(1, kLeftAddress, 2), success("OK+CONN:A1B2C3D4E5F7"));
    EXPECT_EQ(state(0), 1);
    EXPECT_EQ(state(1), 1);
}

// The first dialect's disconnect drops both links, whichever ear asked; with no link up
// the dongle never reports a loss.
TEST_F(FirstDialectTest, DisconnectDropsBothLinks) {
    EXPECT_EQ(connect(0, kRightAddress, 2), success("OK+CONN:A1B2C3D4E5F6"));
    EXPECT_EQ(connect(1, kLeftAddress, 2), success("OK+CONN:A1B2C3D4E5F7"));
    written();
    EXPECT_EQ(call([&](char*& r) { api_.disc(1, r, false); }), success("OK+LOST0:A1B2C3D4E5F6OK+LOST1:A1B2C3D4E5F7"));
    EXPECT_EQ(written(), std::vector<std::string>{"AT"});
    EXPECT_EQ(state(0), 0);
    EXPECT_EQ(state(1), 0);
    EXPECT_EQ(countLog("Left ear disconnect successfully", spdlog::level::warn), 1u);
    EXPECT_EQ(call([&](char*& r) { api_.disc(0, r, false); }),
              R"({"code":600,"msg":"Ble handle error!!!","body":"No feedback is received from the serial port."})");
}

TEST_F(FirstDialectTest, CloseDisconnectsFirst) {
    EXPECT_EQ(connect(0, kRightAddress, 2), success("OK+CONN:A1B2C3D4E5F6"));
    written();
    EXPECT_EQ(call([&](char*& r) { api_.close(r); }), kCloseSuccess);
    EXPECT_EQ(written(), std::vector<std::string>{"AT"});
    EXPECT_EQ(state(0), 0);
    EXPECT_FALSE(SerialPort::BleFactory::current()->isPortOpen());
    EXPECT_EQ(call([&](char*& r) { api_.at(r); }), kNotEnabled);
}

// Refusals and silence: code 600 with the dongle's text, or "Time out!!!".
TEST_F(FirstDialectTest, RefusalsAndSilence) {
    dongle_->onText("AT", Reply::now("ER"), 1);
    EXPECT_EQ(call([&](char*& r) { api_.at(r); }), R"({"code":600,"msg":"Ble handle error!!!","body":"ER"})");
    dongle_->onText("AT+SET_WAYWN0006", Reply::now("OK+DATA-ER\r\n"), 1);
    EXPECT_EQ(call([&](char*& r) { api_.setting(0, "", r); }),
              R"({"code":600,"msg":"Ble handle error!!!","body":"OK+DATA-ER"})");
    dongle_->onText("AT+VERS?", Reply::drop(), 1);
    EXPECT_EQ(call([&](char*& r) { api_.version(r); }), kTimeOutAnswer);
    // A reply split across reads is gathered.
    dongle_->onText("AT+VERS?",
                    Reply::split({{0ms, Standins::bytesOf("OK+Get:V1")}, {300ms, Standins::bytesOf(".2\r\n")}}), 1);
    EXPECT_EQ(call([&](char*& r) { api_.version(r); }), success("V1.2"));
}

// Bytes from the dongle that are not UTF-8 still give envelopes that a strict reader reads.
TEST_F(FirstDialectTest, GarbledRepliesGiveValidEnvelopes) {
    const std::string r = "\xEF\xBF\xBD";
    dongle_->onText("AT", Reply::now("ER\xff\xc3"), 1);
    EXPECT_EQ(call([&](char*& a) { api_.at(a); }),
              R"({"code":600,"msg":"Ble handle error!!!","body":"ER)" + r + r + "\"}");
    dongle_->onText("AT+VERS?",
                    Reply::now("OK+Get:V\x80"
                               "1\r\n"),
                    1);
    EXPECT_EQ(call([&](char*& a) { api_.version(a); }), success("V" + r + "1"));
}

// The upload listener writes nothing and ends at the first empty read. An aid's mode
// report is handed to the decoder whole (its length byte says how long it is).
TEST_F(FirstDialectTest, TheUploadListenerReportsLostLinksAndModeReports) {
    EXPECT_EQ(call([&](char*& r) { api_.setting(16, "", r); }), kNothingUploaded);
    inject("OK+LOST0:A1B2C3D4E5F6");
    EXPECT_EQ(call([&](char*& r) { api_.setting(16, "", r); }),
              R"({"code":200,"msg":"","body":{"data":"OK+LOST","busiType":"Lost"}})");
    inject(std::string("\x00\xFE\x68\x9F\x05\x02\x0A\x0B\x0C\x0D\x3C\x16", 12));
    EXPECT_EQ(call([&](char*& r) { api_.setting(16, "", r); }),
              R"({"code":200,"msg":"","body":{"data":{"mode":2,"modeLevel":[10,11,12,13]},"busiType":"Data"}})");
    EXPECT_TRUE(written().empty());
}

// A data request the link cannot serve is refused before anything is written.
TEST_F(FirstDialectTest, DataWithoutAChipProtocolIsRefused) {
    for (const char* request : {R"({"protocolType":0})", R"({"chipType":3,"protocolType":0})",
                                R"({"chipType":0,"protocolType":9})", R"({"chipType":0,"protocolType":-1})"}) {
        EXPECT_EQ(call([&](char*& r) { api_.data(0, r, request); }), kParamsError) << request;
    }
    EXPECT_TRUE(written().empty());
    EXPECT_EQ(countLog("<<<<<SerialPort Ble Start[enum_at_data]<<<<<", spdlog::level::info), 4u);
}

class FirstDialectConcurrencyTest : public FirstDialectTest {};

// A second request while a version request waits for its reply is refused at once.
TEST_F(FirstDialectConcurrencyTest, ASecondRequestIsRefusedWhileAVersionIsPending) {
    writeSettings(5000);
    dongle_->onText("AT+VERS?", Reply::now("OK+Get:V9\r\n").held(), 1);
    std::string first;
    std::thread pending([&] { first = call([&](char*& r) { api_.version(r); }); });
    ASSERT_TRUE(dongle_->waitForHeld(1, 5s));
    EXPECT_EQ(call([&](char*& r) { api_.at(r); }), kBusy);
    EXPECT_EQ(call([&](char*& r) { api_.version(r); }), kBusy);
    dongle_->releaseHeld();
    pending.join();
    EXPECT_EQ(first, success("V9"));
    EXPECT_EQ(written(), std::vector<std::string>{"AT+VERS?"});
    EXPECT_EQ(call([&](char*& r) { api_.at(r); }), success("OK"));
}

// The dongle hangs up while the link waits for its reply.
TEST_F(FirstDialectConcurrencyTest, AHangUpMidExchangeIsAPortError) {
    dongle_->onCompute([](const Standins::Bytes& bytes) { return bytes == Standins::bytesOf("AT+VERS?"); },
                       [this](const Standins::Bytes&) {
                           dongle_->hangUp();
                           return Reply::drop();
                       });
    EXPECT_EQ(call([&](char*& r) { api_.version(r); }), kPortError);
    // The exchange still ends its transaction.
    size_t ends = 0;
    for (const LogLine& line : logLines())
        ends += line.text.rfind(">>>>>SerialPort Ble End[enum_at_ver]:", 0) == 0;
    EXPECT_EQ(ends, 1u);
}

class WiredModeTest : public DongleFixture {
protected:
    void SetUp() override {
        DongleFixture::SetUp();
        startDongle(kWiredName, Standins::loadWiredMode);
    }
};

// Only data and the upload listener reach the line; nothing of the dongle dialects.
TEST_F(WiredModeTest, OnlyDataAndUploadsReachTheLine) {
    EXPECT_EQ(SerialPort::BleConnType::getInstance().get(), SerialPort::BleConnType::wired);
    EXPECT_EQ(call([&](char*& r) { api_.at(r); }), kNotSupported);
    EXPECT_EQ(call([&](char*& r) { api_.version(r); }), kNotSupported);
    EXPECT_EQ(call([&](char*& r) { api_.setting(0, "", r); }), kNotSupported);
    EXPECT_EQ(call([&](char*& r) { api_.conn(0, kRightAddress, r, 0); }), kNotSupported);
    EXPECT_EQ(call([&](char*& r) { api_.disc(0, r, false); }), kNotSupported);
    EXPECT_EQ(call([&](char*& r) { api_.setting(16, "", r); }), kNothingUploaded);
    EXPECT_EQ(call([&](char*& r) { api_.data(0, r, R"({"protocolType":0})"); }), kParamsError);
    EXPECT_TRUE(written().empty());
    EXPECT_EQ(call([&](char*& r) { api_.close(r); }), kCloseSuccess);
    EXPECT_TRUE(written().empty());
}

} // namespace
} // namespace LinkTest
