// The Zuna transfers that drive the port themselves, in the second dialect: every write
// goes out as an "AT+PCDA" record and every reply comes back as "OK+PCDA" records.
#include "AidLink/BLE/AT2/AT2Data.h"
#include "AidLink/Ports/BleConnType.h"
#include "AidLink/Protocol/ProtocolChipFactory.h"
#include "AidLink/Protocol/Zuna/ZunaImageCodec.h"
#include "AidLink/Protocol/Zuna/ZunaProtocolReadFull.h"
#include "DongleTestSupport.h"
#include "Standins/Dongle/aid/ZunaAid.h"
#include "Tools/Protocol/Utils/TransferHelper.h"
#include "Tools/Tools/JsonTools.h"

#include <cstring>

namespace LinkTest {
namespace {

using Standins::AidCarrier;
using Standins::ZunaAid;
using Standins::ZunaFault;

// The dongle's records as they arrive: exposes how the object collects them.
class RecordProbe : public protocol::Zuna::ZunaProtocolReadFull {
public:
    RecordProbe() : ZunaProtocolReadFull(R"({"chipType":1,"protocolType":3})") { setChannel(0); }
    bool collect(const std::string& bytes, std::string& frame) {
        std::vector<std::uint8_t> out;
        const bool complete = collectFrame(bytes.data(), static_cast<int>(bytes.size()), out);
        frame.assign(out.begin(), out.end());
        return complete;
    }
};

struct Outcome {
    int status = 0;
    std::string text;
};

class ZunaSecondDialect : public DongleFixture {
protected:
    void SetUp() override {
        DongleFixture::SetUp();
        writeDict(R"([{"name":"ATTimeOut","val":800},{"name":"ATWriteTimeOut","val":800},)"
                  R"({"groupName":"ATIntervalTime","name":"WriteReadIntervalTime","val":2},)"
                  R"({"groupName":"ATIntervalTime","name":"ReadFulZunaReceiveIntervalTime","val":50}])");
        SerialPort::BleConnType::getInstance().set(SerialPort::BleConnType::at2);
        dongle_ = std::make_unique<Standins::DongleEmulator>("Dongle Emulator AT2");
        Standins::loadSecondDialect(*dongle_);
        aid_.attach(*dongle_, AidCarrier::SecondDialect);
        useSettledClock();
        ASSERT_TRUE(port_.open(dongle_->devicePath().c_str(), 115200, 0, 8, 1, false));
    }

    void TearDown() override {
        port_.close();
        DongleFixture::TearDown();
    }

    static Standins::Bytes imageOf(const std::string& cfg) {
        protocol::Zuna::stHearAidConfig record;
        std::memset(&record, 0, sizeof record);
        EXPECT_EQ(TransferHelper::JsonToZunaConfig(("{\"cfg\":" + cfg + "}").c_str(), record), 0);
        Standins::Bytes image(protocol::Zuna::ZunaImageCodec::imageBytes);
        protocol::Zuna::ZunaImageCodec::pack(record, image.data());
        return image;
    }

    // One request through its factory, as the data command runs a transfer of this kind.
    Outcome run(const std::string& request) {
        auto factory = protocol::ProtocolChipFactory::createFactory(request.c_str());
        Outcome outcome;
        if (!factory || !factory->isProtocolSend()) {
            ADD_FAILURE() << request;
            return outcome;
        }
        factory->setSerialPort(port_);
        factory->setChannel(0);
        char* checked = nullptr;
        const int refused = factory->checkParams(checked);
        std::free(checked);
        if (refused != 0) {
            outcome.status = -1;
            return outcome;
        }
        std::uint8_t frame[256];
        factory->coreHandle(frame);
        outcome.status = factory->getStatus();
        char* text = nullptr;
        factory->responseHandle(nullptr, 0, text, 0);
        outcome.text = text ? text : "";
        std::free(text);
        return outcome;
    }

    // One request through the second dialect's data command, as a single write runs.
    Outcome runData(const std::string& request) {
        SerialPort::AT2::AT2Data command(port_, 0, request.c_str());
        Outcome outcome;
        char* checked = nullptr;
        const int refused = command.checkParams(checked);
        std::free(checked);
        if (refused != 0) {
            outcome.status = -1;
            return outcome;
        }
        command.runHandle(0);
        outcome.status = command.getStatus();
        char* text = nullptr;
        command.resultHandle(text);
        outcome.text = text ? text : "";
        std::free(text);
        return outcome;
    }

    std::vector<std::string> written() {
        std::vector<std::string> texts;
        for (const Standins::Burst& burst : dongle_->bursts())
            texts.push_back(burst.text());
        dongle_->clearRecords();
        return texts;
    }

    ZunaAid aid_{0};
    SerialPortTools port_;
};

const std::string kCfg =
    R"({"programs":2,"overall_gain":-2,"initial_volumn":-6,"program_configs":[{"pi_mode":1,"pre_amplifier_0":6,)"
    R"("wdrc":[{"agco":-3,"compress_ratio":2.0,"squelch_ratio":0.5}]}]})";

TEST_F(ZunaSecondDialect, RecordsAreCollectedWholeAndNoneIsLost) {
    RecordProbe probe;
    std::string frame;
    const std::string record = "OK+PCDA0:5:" + std::string("\xFE\x81\x00\x7E\xEF", 5);
    EXPECT_FALSE(probe.collect(record.substr(0, record.size() - 1), frame));
    EXPECT_TRUE(probe.collect(record.substr(record.size() - 1), frame));
    EXPECT_EQ(frame, record.substr(11));
    // Two records in one read, with noise before them: both are taken, one after the other.
    EXPECT_TRUE(probe.collect("xx" + record + "OK+PCDA0:2:ab", frame));
    EXPECT_EQ(frame, record.substr(11));
    EXPECT_TRUE(probe.collect("", frame));
    EXPECT_EQ(frame, "ab");
    EXPECT_FALSE(probe.collect("", frame));
    // A head with a broken length is passed over.
    EXPECT_TRUE(probe.collect("OK+PCDA0:x5:" + record, frame));
    EXPECT_EQ(frame, record.substr(11));
}

TEST_F(ZunaSecondDialect, FullReadCollectsThePacedRecords) {
    aid_.setImage(imageOf(kCfg));
    const Outcome outcome = run(R"({"chipType":1,"protocolType":3})");
    EXPECT_EQ(outcome.status, SerialPort::handle_success);
    rapidjson::Document cfg;
    cfg.Parse(outcome.text.c_str());
    ASSERT_TRUE(cfg.IsObject()) << outcome.text;
    EXPECT_EQ(cfg["overall_gain"], -2);
    EXPECT_EQ(cfg["program_configs"][0]["pre_amplifier_0"], 6);
    EXPECT_EQ(cfg["program_configs"][0]["wdrc"][0]["agco"], -3);
    const std::vector<std::string> sent = written();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], "AT+PCDA0:11:dump params");

    // All records in one write: none of them is lost.
    aid_.setFault(ZunaFault::CoalescedRecords, 1);
    EXPECT_EQ(run(R"({"chipType":1,"protocolType":3})").text, outcome.text);
    for (ZunaFault fault : {ZunaFault::ShortImage, ZunaFault::DamagedImage, ZunaFault::Silence}) {
        aid_.setFault(fault, 1);
        const Outcome failed = run(R"({"chipType":1,"protocolType":3})");
        EXPECT_NE(failed.status, SerialPort::handle_success);
        EXPECT_EQ(failed.text, "");
    }
}

TEST_F(ZunaSecondDialect, FullWriteAndSplitWrite) {
    const std::string changed = R"({"chipType":1,"protocolType":5,"mode":1,)"
                                R"("protocolIndexs":[{"protocolIndex":25,"channels":[2]}],"cfg":)" +
                                kCfg + "}";
    EXPECT_EQ(run(changed).status, SerialPort::handle_success);
    const std::vector<std::string> items = written();
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].rfind("AT+PCDA0:23:\xFE\x13\x99\x01\x02", 0), 0u);

    aid_.setFault(ZunaFault::Refuse, 1, 0);
    EXPECT_NE(run(R"({"chipType":1,"protocolType":5,"cfg":)" + kCfg + "}").status, SerialPort::handle_success);
    EXPECT_EQ(written().size(), 1u);

    EXPECT_EQ(run(R"({"chipType":1,"protocolType":6,"cfg":)" + kCfg + "}").status, SerialPort::handle_success);
    EXPECT_EQ(aid_.image(), imageOf(kCfg));
    const std::vector<std::string> pieces = written();
    ASSERT_EQ(pieces.size(), 28u);
    EXPECT_EQ(pieces[0].rfind("AT+PCDA0:14:send params\x0C\xC0", 0), 0u);
    EXPECT_EQ(pieces[1].rfind("AT+PCDA0:128:", 0), 0u);
    EXPECT_EQ(pieces[26].rfind("AT+PCDA0:64:", 0), 0u);
    EXPECT_EQ(pieces[27], "AT+PCDA0:9:stop send");

    // A close that the aid does not confirm is no success, whatever bytes its reply holds.
    aid_.setFault(ZunaFault::Unconfirmed, 1);
    EXPECT_EQ(run(R"({"chipType":1,"protocolType":6,"cfg":)" + kCfg + "}").status, SerialPort::handle_dsp_error);
    EXPECT_EQ(written().size(), 28u);
}

// The other ear's aid answers first, the opposite of this ear's answer: a refusal of every
// frame, another image for a full read. This ear's transfer ends as it does without it.
TEST_F(ZunaSecondDialect, TheOtherEarsRecordsNeverReachThisEarsTransfer) {
    struct TransferCase {
        const char* what;
        std::string request;
        bool dataCommand; // the single write goes through the data command
    };
    const std::vector<TransferCase> cases = {
        {"full read", R"({"chipType":1,"protocolType":3})", false},
        {"split write", R"({"chipType":1,"protocolType":6,"cfg":)" + kCfg + "}", false},
        {"single write",
         R"({"chipType":1,"protocolType":4,"protocolIndex":25,"mode":1,"channel":2,"cfg":)" + kCfg + "}", true},
    };
    for (const TransferCase& c : cases) {
        SCOPED_TRACE(c.what);
        aid_.setImage(imageOf(kCfg));
        aid_.setFault(ZunaFault::None);
        const Outcome clean = c.dataCommand ? runData(c.request) : run(c.request);
        ASSERT_EQ(clean.status, SerialPort::handle_success);
        aid_.setImage(imageOf(kCfg));
        aid_.setFault(ZunaFault::ForeignEar);
        const Outcome crossed = c.dataCommand ? runData(c.request) : run(c.request);
        EXPECT_EQ(crossed.status, SerialPort::handle_success);
        EXPECT_EQ(crossed.text, clean.text);
        EXPECT_EQ(aid_.image(), imageOf(kCfg));
    }
    aid_.setFault(ZunaFault::None);
}

} // namespace
} // namespace LinkTest
