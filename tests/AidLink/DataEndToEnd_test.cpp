// DSP requests through BleAPI::data against the emulated dongle with an emulated aid behind
// it, in the first dialect and the wired mode (the frames go out bare in both).
#include "DongleTestSupport.h"
#include "HostWindow.h"
#include "Standins/Dongle/aid/EmulatedAid.h"
#include "Tools/Tools/JsonTools.h"

namespace LinkTest {
namespace {

using Standins::AidCarrier;
using Standins::AidFamily;
using Standins::AidFault;
using Standins::EmulatedAid;
using Standins::Reply;

const std::string kChannelLost = R"({"code":202,"body":"","msg":"The channel has disc"})";
const std::string kDspError = R"({"code":300,"msg":"Dsp error","body":"The Dsp status error"})";
const std::string kLostRight = "OK+LOST0:A1B2C3D4E5F6";
const std::string kLostLeft = "OK+LOST1:A1B2C3D4E5F7";

struct Line {
    const char* product;
    void (*load)(Standins::DongleEmulator&);
};

const Line kLines[] = {
    {kFirstDialectName, Standins::loadFirstDialect},
    {kWiredName, Standins::loadWiredMode},
};

class DataEndToEnd : public DongleFixture, public ::testing::WithParamInterface<Line> {
protected:
    void SetUp() override {
        DongleFixture::SetUp();
        startDongle(GetParam().product, GetParam().load);
        // The newest aid answers every bare frame.
        aid_.attach(*dongle_, AidCarrier::BareFrames);
    }

    void TearDown() override {
        SerialPort::BleFactoryChannel::releaseInstance();
        DongleFixture::TearDown();
    }

    std::string data(int channel, const std::string& request) {
        return call([&](char*& r) { api_.data(channel, r, request.c_str()); });
    }

    // The body of a success envelope as compact JSON; the whole response otherwise.
    static std::string body(const std::string& response) {
        rapidjson::Document doc;
        doc.Parse(response.c_str());
        if (doc.HasParseError() || !doc.IsObject() || !doc.HasMember("code") || doc["code"] != 200)
            return "not a success: " + response;
        return JsonTools::toJsonText(doc["body"]);
    }

    // The frames the aid received since the last call.
    std::size_t framesSeen() {
        const std::size_t seen = aid_.requests().size() - framesBefore_;
        framesBefore_ = aid_.requests().size();
        return seen;
    }

    EmulatedAid aid_{AidFamily::Kesta, 0};
    std::size_t framesBefore_ = 0;
};

// Read a Kesta mode block, change it, write it, read it back; the global block likewise.
TEST_P(DataEndToEnd, KestaConfigurationIsReadWrittenAndReadBack) {
    Standins::Bytes block(aid_.blockBytes(2));
    for (std::size_t i = 0; i < block.size(); ++i)
        block[i] = static_cast<uint8_t>(i * 29 + 3);
    aid_.setBlock(2, block);

    const std::string read = R"({"chipType":2,"protocolType":0,"DI0":2,"DI1":3})";
    rapidjson::Document answer;
    answer.Parse(body(data(0, read)).c_str());
    ASSERT_TRUE(answer.IsObject() && answer.HasMember("cfg")) << JsonTools::toJsonText(answer);
    EXPECT_EQ(answer["mode"].GetInt(), 2);

    answer["cfg"]["mpoTK"][0] = 4;
    answer["cfg"]["overGain"] = 30;
    const std::string wanted = JsonTools::toJsonText(answer);
    answer.RemoveMember("mode");
    auto& allocator = answer.GetAllocator();
    answer.AddMember("chipType", 2, allocator);
    answer.AddMember("protocolType", 4, allocator);
    answer.AddMember("DI0", 2, allocator);
    answer.AddMember("DI1", 3, allocator);
    EXPECT_EQ(data(0, JsonTools::toJsonText(answer)), kEmptySuccess);
    EXPECT_EQ(body(data(0, read)), wanted);
    EXPECT_EQ(framesSeen(), 3u);

    const std::string global = R"({"chipType":2,"protocolType":0,"DI0":6,"DI1":3})";
    answer.Parse(body(data(0, global)).c_str());
    ASSERT_TRUE(answer.IsObject() && answer.HasMember("global"));
    answer["global"]["NbrofPrgms"] = 3;
    answer["global"]["LE"][2] = 1;
    const std::string wantedGlobal = JsonTools::toJsonText(answer);
    answer.AddMember("chipType", 2, answer.GetAllocator());
    answer.AddMember("protocolType", 4, answer.GetAllocator());
    answer.AddMember("DI0", 6, answer.GetAllocator());
    answer.AddMember("DI1", 3, answer.GetAllocator());
    EXPECT_EQ(data(0, JsonTools::toJsonText(answer)), kEmptySuccess);
    EXPECT_EQ(body(data(0, global)), wantedGlobal);
}

// A request that would send an incomplete or unconvertible record is answered 400 and
// nothing reaches the aid.
TEST_P(DataEndToEnd, RefusedWritesSendNothing) {
    for (const char* request : {
             R"({"chipType":2,"protocolType":4,"DI0":1,"DI1":3})",
             R"({"chipType":2,"protocolType":4,"DI0":1,"DI1":3,"cfg":{"inModel":1}})",
             R"({"chipType":2,"protocolType":4,"DI0":6,"DI1":3,"global":{}})",
             R"({"chipType":2,"protocolType":4,"DI0":1,"DI1":8,"cfg":{}})",
             R"({"chipType":0,"protocolType":4,"DI0":1,"DI1":3,"cfg":{"input":"x"}})",
         }) {
        EXPECT_EQ(data(0, request), kParamsError) << request;
    }
    EXPECT_EQ(framesSeen(), 0u);
    EXPECT_TRUE(written().empty());
}

TEST_P(DataEndToEnd, DspErrorAndForeignRepliesAreNotSuccesses) {
    const std::string read = R"({"chipType":2,"protocolType":0,"DI0":"80","DI1":5})";
    aid_.setFault(AidFault::DspError, 1);
    EXPECT_EQ(data(0, read), kDspError);
    // An answer for another item is waited past until the time-out.
    aid_.setFault(AidFault::ForeignReply, 1);
    const std::string response = data(0, read);
    EXPECT_EQ(response.rfind(R"({"code":300,"msg":"Dsp error","body":")", 0), 0u) << response;
    aid_.setEar(1);
    EXPECT_EQ(body(data(0, read)), R"({"ear":1})");
}

// The link to the request's ear is lost while it waits for the aid's reply.
TEST_P(DataEndToEnd, LostLinkMidExchangeAnswersChannelLost) {
    HostWindow window;
    ASSERT_TRUE(window.registered());
    SerialPort::BleFactoryChannel::getInstance().setChannel(0, 1);
    dongle_->onMatch(
        [](const Standins::Bytes& bytes) { return bytes.size() > 1 && bytes[0] == 0xFE && bytes[1] == 0x68; },
        Reply::now(kLostRight), 1);
    EXPECT_EQ(data(0, R"({"chipType":2,"protocolType":0,"DI0":0,"DI1":8})"), kChannelLost);
    EXPECT_EQ(state(0), 0);
    EXPECT_EQ(window.lostChannels(), std::vector<uintptr_t>{0});
}

// A lost record of the other ear in front of the reply: that ear is dropped and notified,
// the exchange goes on.
TEST_P(DataEndToEnd, OtherEarLostBeforeTheReplyLeavesTheExchangeGoing) {
    HostWindow window;
    ASSERT_TRUE(window.registered());
    SerialPort::BleFactoryChannel::getInstance().setChannel(1, 1);
    aid_.setDeviceInfo(0x01, "KS-9");
    dongle_->injectWithNextReply(Standins::bytesOf(kLostLeft));
    EXPECT_EQ(body(data(0, R"({"chipType":2,"protocolType":0,"DI0":1,"DI1":8})")), R"({"Model":"KS-9"})");
    EXPECT_EQ(state(1), 0);
    EXPECT_EQ(window.lostChannels(), std::vector<uintptr_t>{1});
}

// The aid's unasked mode report reaches the upload listener whole; as the reply to a
// mode-selection read it is that read's answer.
TEST_P(DataEndToEnd, ModeReportsAsUploadAndAsReply) {
    aid_.setMode(4, {1, 2, 3, 4});
    const Standins::Bytes report = aid_.modeReport();
    inject(std::string(report.begin(), report.end()));
    EXPECT_EQ(call([&](char*& r) { api_.setting(16, "", r); }),
              R"({"code":200,"msg":"","body":{"data":{"mode":4,"modeLevel":[1,2,3,4]},"busiType":"Data"}})");
    dongle_->onMatch(
        [](const Standins::Bytes& bytes) { return bytes.size() > 1 && bytes[0] == 0xFE && bytes[1] == 0x68; },
        Reply::now(aid_.modeReport()), 1);
    EXPECT_EQ(body(data(0, R"({"chipType":2,"protocolType":0,"DI0":"FF","DI1":4})")),
              R"({"mode":4,"modeLevel":[1,2,3,4]})");
}

INSTANTIATE_TEST_SUITE_P(Data, DataEndToEnd, ::testing::ValuesIn(kLines),
                         [](const ::testing::TestParamInfo<Line>& info) {
                             return info.param.load == Standins::loadWiredMode ? std::string("Wired")
                                                                               : std::string("FirstDialect");
                         });

} // namespace
} // namespace LinkTest
