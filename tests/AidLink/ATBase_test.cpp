// The AT command frame: what it writes, when it reads, and the envelope of each outcome.
#include "AidLink/BLE/ATBase.h"
#include "AidLink/BLE/BleInterrupt.h"
#include "LinkTestSupport.h"

#include <optional>

namespace LinkTest {
namespace {

using SerialPort::ATBase;

// A command whose outcome the test sets: the write's result, and the status and text the
// exchange ends with.
class OutcomeCommand : public ATBase {
public:
    OutcomeCommand(SerialPortTools port, const char* request) : ATBase(std::move(port), 0, request) {}

    int buildCmd() override {
        setCmd("AT+X");
        return 0;
    }
    int cmdHandle() override { return writeResult ? *writeResult : ATBase::cmdHandle(); }
    void protocolSendHandle() override { response_ = "sent by the protocol"; }
    using ATBase::receiveHandle;
    int receiveHandle(const char* data, int len) override {
        appendText(data, len);
        if (response_.size() >= reply.size()) {
            done_ = true;
            status_ = endStatus;
        }
        return 0;
    }

    std::optional<int> writeResult;
    std::string reply;
    int endStatus = SerialPort::handle_success;
};

class ATBaseTest : public LinkFixture {
protected:
    void SetUp() override {
        LinkFixture::SetUp();
        writeDict(R"([{"name":"ATTimeOut","val":400},)"
                  R"({"groupName":"ATIntervalTime","name":"WriteReadIntervalTime","val":20},)"
                  R"({"groupName":"ATIntervalTime","name":"ReceiveIntervalTime","val":70}])");
        ASSERT_TRUE(port_.open(pty_.path().c_str(), 9600, 0, 8, 1, false));
    }
    void TearDown() override {
        SerialPort::BleInterrupt::getInstance().setInterrupt(false);
        port_.close();
        LinkFixture::TearDown();
    }

    std::string resultOf(OutcomeCommand& command) {
        char* out = reinterpret_cast<char*>(0x1); // whatever it holds is neither read nor freed
        command.resultHandle(out);
        return take(out);
    }

    PtyPair pty_;
    SerialPortTools port_;
};

TEST_F(ATBaseTest, WritesCommandAndRequestThenReadsAfterThePause) {
    pty_.write(" {\"a\":\r\n1} \r\n");
    OutcomeCommand command(port_, "=1");
    command.reply = " {\"a\":\r\n1} \r\n";
    command.setBusiName("enum_test");
    command.runHandle(1);
    EXPECT_EQ(pty_.read(6), "AT+X=1");
    // The write-read pause is at least 50; then one read per pause.
    EXPECT_EQ(newSleeps(), (std::vector<uint32_t>{50, 70}));
    EXPECT_EQ(command.getResponseText(), " {\"a\":1} ");
    EXPECT_EQ(resultOf(command), R"({"code":200,"msg":"","body":{"a":1}})");
    EXPECT_EQ(countLog("SerialPorts CMD :AT+X=1", spdlog::level::info), 1u);
    EXPECT_EQ(countLog("<<<<<SerialPort Ble Start[enum_test]<<<<<", spdlog::level::info), 1u);
}

// What the write reports decides whether anything is read.
TEST_F(ATBaseTest, TheWriteResultDecidesTheStatus) {
    const struct {
        int write;
        std::string answer;
    } cases[] = {
        {0, R"({"code":600,"msg":"Ble handle error!!!","body":""})"},
        {-1, R"({"code":700,"body":"","msg":"The SerialPort status error"})"},
        {-4, R"({"code":400,"msg":"request params has error","body":"This chip type is not available"})"},
        {-3, R"({"code":600,"msg":"Ble handle error!!!","body":"sent by the protocol"})"},
    };
    for (const auto& c : cases) {
        OutcomeCommand command(port_, "");
        command.writeResult = c.write;
        command.runHandle(1);
        EXPECT_EQ(resultOf(command), c.answer) << c.write;
    }
    EXPECT_TRUE(newSleeps().empty());
}

TEST_F(ATBaseTest, EachStatusHasItsEnvelope) {
    const struct {
        int status;
        std::string answer;
    } cases[] = {
        {SerialPort::handle_success, R"({"code":200,"msg":"","body":"V2.01"})"},
        {SerialPort::handle_no_chip_type,
         R"({"code":400,"msg":"request params has error","body":"This chip type is not available"})"},
        {SerialPort::handle_port_error, R"({"code":700,"body":"","msg":"The SerialPort status error"})"},
        {SerialPort::handle_dsp_error, R"({"code":300,"msg":"Dsp error","body":"The Dsp status error"})"},
        {SerialPort::handle_channel_lost, R"({"code":202,"body":"","msg":"The channel has disc"})"},
        {SerialPort::handle_none, R"({"code":600,"msg":"Ble handle error!!!","body":"V2.01"})"},
        {9, R"({"code":600,"msg":"Ble handle error!!!","body":"V2.01"})"},
    };
    for (const auto& c : cases) {
        pty_.write("V2.01");
        OutcomeCommand command(port_, "");
        command.reply = "V2.01";
        command.endStatus = c.status;
        command.runHandle(1);
        EXPECT_EQ(resultOf(command), c.answer) << c.status;
    }
}

TEST_F(ATBaseTest, SilenceIsATimeOut) {
    OutcomeCommand command(port_, "");
    command.reply = "never";
    command.runHandle(1);
    EXPECT_EQ(command.getStatus(), SerialPort::handle_time_out);
    EXPECT_EQ(resultOf(command), R"({"code":600,"msg":"Ble handle error!!!","body":"Time out!!!"})");
}

// An interruption answers for itself, even when the reply had arrived; the port is
// cleared first.
TEST_F(ATBaseTest, AnInterruptionOverridesTheStatus) {
    pty_.write("OK");
    OutcomeCommand command(port_, "");
    command.reply = "OK";
    command.runHandle(1);
    EXPECT_EQ(command.getStatus(), SerialPort::handle_success);
    newSleeps();
    SerialPort::BleInterrupt::getInstance().setInterrupt(true);
    EXPECT_EQ(resultOf(command), R"({"code":700,"body":"","msg":"The SerialPort Interrupt"})");
    EXPECT_EQ(newSleeps(), (std::vector<uint32_t>{1000, 1000}));
}

// An interruption stops the loop before its next read.
TEST_F(ATBaseTest, AnInterruptionEndsTheLoop) {
    OutcomeCommand command(port_, "");
    command.reply = "never";
    SerialPort::BleInterrupt::getInstance().setInterrupt(true);
    command.runHandle(1);
    EXPECT_EQ(command.getStatus(), SerialPort::handle_none);
    EXPECT_FALSE(command.isDone());
}

} // namespace
} // namespace LinkTest
