// The receive loop and the filters of the dongle's unasked records, on a receive object of
// the test's own that is fed one chunk per read through a pty.
#include "AidLink/BLE/BleFactoryChannel.h"
#include "AidLink/BLE/BleProtocolReceive.h"
#include "AidLink/BLE/LostNotice.h"
#include "AidLink/Ports/BleConnType.h"
#include "HostWindow.h"
#include "LinkTestSupport.h"

#include <cstring>

namespace LinkTest {
namespace {

using SerialPort::BleFactoryChannel;

const std::string kLostRight = "OK+LOST0:A1B2C3D4E5F6";
const std::string kLostLeft = "OK+LOST1:A1B2C3D4E5F7";
// Mode report of ear 0: mode 2, levels 10-13.
const std::string kUpload = std::string("OK+DATA0:12:\x00\xFE\x68\x9F\x05\x02\x0A\x0B\x0C\x0D\x3C\x16", 24);
const std::string kReply = std::string("\x00\xFE\x68\x91\x02\x01\x03\x05\x16", 9);

// Collects what reaches its parser until it holds the expected reply; each read gets the
// next scripted chunk, queued just before the read.
class ScriptedReceive : public SerialPort::BleProtocolReceive {
public:
    ScriptedReceive(const PtyPair& pty, std::vector<std::string> chunks, std::string expected, int channel)
        : pty_(pty), chunks_(std::move(chunks)), expected_(std::move(expected)) {
        setChannel(channel);
    }

    using BleProtocolReceive::receiveHandle;
    bool isLostListen() override { return lostListen; }
    bool isUploadFilter() override { return uploadFilter; }
    int getReceiveIntervalTime() override {
        if (next_ < chunks_.size()) {
            const std::string& chunk = chunks_[next_++];
            pty_.write(chunk);
            EXPECT_TRUE(pty_.waitQueued(static_cast<int>(chunk.size())));
        }
        return 50;
    }
    int receiveHandle(const char* data, int len) override {
        ++parserCalls;
        response_.append(data, static_cast<size_t>(len));
        if (response_ == expected_) {
            done_ = true;
            status_ = SerialPort::handle_success;
        }
        return 0;
    }

    bool lostListen = true;
    bool uploadFilter = true;
    int parserCalls = 0;

private:
    const PtyPair& pty_;
    std::vector<std::string> chunks_;
    size_t next_ = 0;
    std::string expected_;
};

class LinkReceiveTest : public LinkFixture {
protected:
    void SetUp() override {
        LinkFixture::SetUp();
        writeDict(R"([{"name":"ATTimeOut","val":1000}])");
        ASSERT_TRUE(port_.open(pty_.path().c_str(), 9600, 0, 8, 1, false));
        ASSERT_TRUE(window_.registered());
        BleFactoryChannel::getInstance().setChannel(0, 1);
        BleFactoryChannel::getInstance().setChannel(1, 1);
    }
    void TearDown() override {
        port_.close();
        BleFactoryChannel::releaseInstance();
        LinkFixture::TearDown();
    }

    // Runs the loop of a receive object on channel 0 over the chunks.
    std::unique_ptr<ScriptedReceive> run(std::vector<std::string> chunks, std::string expected = kReply,
                                         int channel = 0) {
        auto receive = std::make_unique<ScriptedReceive>(pty_, std::move(chunks), std::move(expected), channel);
        receive->setSerialPort(port_);
        receive->setRequest(request_.c_str());
        receive->receiveHandle();
        return receive;
    }

    static int state(int channel) { return BleFactoryChannel::getInstance().getChannel(channel); }

    PtyPair pty_;
    SerialPortTools port_;
    HostWindow window_;
    std::string request_ = "{}";
};

TEST_F(LinkReceiveTest, AReplySplitAcrossReadsIsGatheredAndEndsTheLoop) {
    auto receive = run({kReply.substr(0, 4), "", kReply.substr(4)});
    EXPECT_EQ(receive->getStatus(), SerialPort::handle_success);
    EXPECT_EQ(receive->getResponseText(), kReply);
    EXPECT_EQ(receive->parserCalls, 2);
    EXPECT_FALSE(receive->isEnded());
    EXPECT_EQ(countLog("Receive time:150ms", spdlog::level::info), 1u);
    EXPECT_TRUE(window_.received().empty());
}

TEST_F(LinkReceiveTest, SilenceEndsWithTheTimeOut) {
    auto receive = run({});
    EXPECT_EQ(receive->getStatus(), SerialPort::handle_time_out);
    EXPECT_TRUE(receive->isEnded());
    EXPECT_EQ(receive->getReceiveTime(), 1000);
    EXPECT_EQ(receive->parserCalls, 0);
}

// The other ear's record is taken out wherever it stands, also behind a zero byte and
// across reads; that ear is reported lost and the exchange goes on without the record.
TEST_F(LinkReceiveTest, TheOtherEarsLostRecordNeverReachesTheParser) {
    const std::vector<std::vector<std::string>> cases = {
        {kLostLeft + kReply},                                     // two records in one read
        {kReply.substr(0, 3), kLostLeft, kReply.substr(3)},       // between the reply's pieces, behind its 00
        {kLostLeft.substr(0, 12), kLostLeft.substr(12) + kReply}, // split across reads
        {kReply.substr(0, 5) + kLostLeft + kReply.substr(5)},     // inside the reply
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        BleFactoryChannel::getInstance().setChannel(1, 1);
        auto receive = run(cases[i]);
        EXPECT_EQ(receive->getStatus(), SerialPort::handle_success) << i;
        EXPECT_EQ(receive->getResponseText(), kReply) << i;
        EXPECT_EQ(state(1), 0) << i;
        EXPECT_EQ(state(0), 1) << i;
        EXPECT_EQ(window_.lostChannels(), std::vector<uintptr_t>(i + 1, 1)) << i;
    }
    EXPECT_EQ(countLog("Channel Lost:1", spdlog::level::debug), cases.size());
}

TEST_F(LinkReceiveTest, TheOwnChannelsLostRecordEndsTheExchangeAtOnce) {
    auto receive = run({kReply.substr(0, 3) + kLostRight, kReply.substr(3)});
    EXPECT_EQ(receive->getStatus(), SerialPort::handle_channel_lost);
    EXPECT_TRUE(receive->isDone());
    EXPECT_TRUE(receive->isEnded());
    EXPECT_EQ(receive->parserCalls, 0);
    EXPECT_EQ(state(0), 0);
    EXPECT_EQ(state(1), 1);
    EXPECT_EQ(window_.lostChannels(), std::vector<uintptr_t>{0});
    EXPECT_EQ(countLog("Receive time:50ms", spdlog::level::info), 0u);
}

TEST_F(LinkReceiveTest, BothEarsLostInOneReadAreReportedInOrder) {
    auto receive = run({kLostLeft + kLostRight});
    EXPECT_EQ(receive->getStatus(), SerialPort::handle_channel_lost);
    EXPECT_EQ(state(0), 0);
    EXPECT_EQ(state(1), 0);
    EXPECT_EQ(window_.lostChannels(), (std::vector<uintptr_t>{1, 0}));
}

TEST_F(LinkReceiveTest, ALostRecordNamingNoEarIsDroppedWithoutANotice) {
    auto receive = run({"OK+LOST7:A1B2C3D4E5F6" + kReply});
    EXPECT_EQ(receive->getStatus(), SerialPort::handle_success);
    EXPECT_EQ(receive->getResponseText(), kReply);
    EXPECT_EQ(state(0), 1);
    EXPECT_EQ(state(1), 1);
    EXPECT_TRUE(window_.received().empty());
}

// Without the listening flag nothing is filtered and nobody is told.
TEST_F(LinkReceiveTest, AReceiveThatDoesNotListenPassesTheRecordOn) {
    auto receive =
        std::make_unique<ScriptedReceive>(pty_, std::vector<std::string>{kLostLeft + kReply}, kLostLeft + kReply, 0);
    receive->lostListen = false;
    receive->uploadFilter = false;
    receive->setSerialPort(port_);
    receive->receiveHandle();
    EXPECT_EQ(receive->getStatus(), SerialPort::handle_success);
    EXPECT_EQ(state(1), 1);
    EXPECT_TRUE(window_.received().empty());
}

TEST_F(LinkReceiveTest, AnUploadRecordInFrontOfTheReplyIsDropped) {
    const std::vector<std::vector<std::string>> cases = {
        {kUpload + kReply},
        {kUpload.substr(0, 10), kUpload.substr(10) + kReply},
        {kUpload, kReply},
        {kUpload + kUpload.substr(0, 5), kUpload.substr(5) + kReply},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        auto receive = run(cases[i]);
        EXPECT_EQ(receive->getStatus(), SerialPort::handle_success) << i;
        EXPECT_EQ(receive->getResponseText(), kReply) << i;
    }
    EXPECT_EQ(countLog("Clear After All receive:Empty", spdlog::level::warn), 1u);
    EXPECT_EQ(countLog("Clear After All receive:00 fe 68 91 02 01 03 05 16 ", spdlog::level::warn), 3u);
    EXPECT_TRUE(window_.received().empty());
}

TEST_F(LinkReceiveTest, ALoneUploadRecordNeverReachesTheParser) {
    auto receive = run({kUpload});
    EXPECT_EQ(receive->parserCalls, 0);
    EXPECT_EQ(receive->getStatus(), SerialPort::handle_time_out);
}

// A record behind other bytes is not an unasked record: it stays for the parser.
TEST_F(LinkReceiveTest, AnUploadRecordBehindOtherBytesStays) {
    auto receive = run({kReply.substr(0, 2) + kUpload}, kReply.substr(0, 2) + kUpload);
    EXPECT_EQ(receive->getStatus(), SerialPort::handle_success);
}

// A Zuna request of its own transfers expects the "OK+PCDA" form.
TEST_F(LinkReceiveTest, TheUploadPrefixFollowsTheRequest) {
    std::string pcda = kUpload;
    pcda.replace(0, 7, "OK+PCDA");
    const struct {
        const char* request;
        const std::string& record;
        bool dropped;
    } cases[] = {
        {R"({"chipType":1,"protocolType":5})", pcda, true},    {R"({"chipType":1,"protocolType":5})", kUpload, false},
        {R"({"chipType":1,"protocolType":3})", kUpload, true}, {R"({"chipType":0,"protocolType":5})", kUpload, true},
        {R"({"chipType":0,"protocolType":5})", pcda, false},
    };
    for (const auto& c : cases) {
        request_ = c.request;
        auto receive = run({c.record + kReply});
        EXPECT_EQ(receive->getResponseText(), c.dropped ? kReply : c.record + kReply) << c.request;
    }
}

// A lost record behind an upload record's zero byte is still found.
TEST_F(LinkReceiveTest, UploadAndLostRecordsInOneReadAreBothTakenOut) {
    auto receive = run({kUpload + kLostLeft + kReply});
    EXPECT_EQ(receive->getStatus(), SerialPort::handle_success);
    EXPECT_EQ(receive->getResponseText(), kReply);
    EXPECT_EQ(state(1), 0);
    EXPECT_EQ(window_.lostChannels(), std::vector<uintptr_t>{1});
}

// The host's window may call back into the link: a notice waits until this thread holds
// no link lock any more.
TEST_F(LinkReceiveTest, ANoticeWaitsUntilTheLinkLocksAreReleased) {
    {
        SerialPort::LostNotice::Hold outer;
        {
            SerialPort::LostNotice::Hold inner;
            SerialPort::LostNotice::post(1);
        }
        SerialPort::LostNotice::post(0);
        EXPECT_TRUE(window_.received().empty());
    }
    EXPECT_EQ(window_.lostChannels(), (std::vector<uintptr_t>{1, 0}));
    SerialPort::LostNotice::post(1);
    EXPECT_EQ(window_.lostChannels(), (std::vector<uintptr_t>{1, 0, 1}));
}

TEST_F(LinkReceiveTest, AFailingPortEndsTheLoopWithAPortError) {
    pty_.closeMaster();
    auto receive = run({});
    EXPECT_EQ(receive->getStatus(), SerialPort::handle_port_error);
    EXPECT_TRUE(receive->isEnded());
}

// The request keys and the framing of a DSP frame for the second dialect.
TEST_F(LinkReceiveTest, RequestKeysAndTheSecondDialectsFraming) {
    SerialPort::BleProtocolReceive receive;
    EXPECT_EQ(receive.getDI0(), 255);
    receive.setRequest(R"({"chipType":1,"protocolType":4,"DI0":"1a","DI1":259})");
    EXPECT_EQ(receive.getChipType(), 1);
    EXPECT_EQ(receive.getProtocolType(), 4);
    EXPECT_EQ(receive.getDI0(), 0x1A);
    EXPECT_EQ(receive.getDI1(), 3);
    // The last protocol type read is kept.
    receive.setRequest(R"({"chipType":1})");
    EXPECT_EQ(receive.getProtocolType(), 4);
    receive.setRequest("[1,2]");
    EXPECT_EQ(receive.getChipType(), 0);
    EXPECT_EQ(receive.getDI1(), 255);
    receive.setRequest("not json");
    EXPECT_EQ(receive.getProtocolType(), 0);

    receive.setRequest(R"({"chipType":1})");
    receive.setChannel(257);
    EXPECT_EQ(receive.getChannel(), 1);
    const char frame[] = "dump params";
    char* out = nullptr;
    SerialPort::BleConnType::getInstance().set(SerialPort::BleConnType::at2);
    ASSERT_EQ(receive.sendPCDACmd(frame, 11, out), 23);
    EXPECT_EQ(std::string(out, 23), "AT+PCDA1:11:dump params");
    std::free(out);
    SerialPort::BleConnType::getInstance().set(SerialPort::BleConnType::wired);
    ASSERT_EQ(receive.sendPCDACmd(frame, 11, out), 11);
    EXPECT_EQ(std::string(out, 11), "dump params");
    std::free(out);
    EXPECT_EQ(countLog("DSP Request:64 75 6d 70 20 70 61 72 61 6d 73 ", spdlog::level::info), 2u);
    EXPECT_EQ(countLog("Str Request:AT+PCDA1:11:", spdlog::level::info), 1u);
}

} // namespace
} // namespace LinkTest
