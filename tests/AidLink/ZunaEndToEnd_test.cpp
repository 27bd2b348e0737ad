// Zuna requests through BleAPI::data against the emulated dongle with an emulated Zuna aid
// behind it, in the wired mode (item by item) and the first dialect (the image); the
// requests of one frame through the second dialect's records.
#include "AidLink/Protocol/Zuna/ZunaImageCodec.h"
#include "DongleTestSupport.h"
#include "SecondDialectTestSupport.h"
#include "Standins/Dongle/aid/ZunaAid.h"
#include "Tools/Protocol/Utils/TransferHelper.h"
#include "Tools/Tools/JsonTools.h"

#include <cstring>

namespace LinkTest {
namespace {

using Standins::AidCarrier;
using Standins::ZunaAid;
using Standins::ZunaFault;

// The complete answer to a frame the aid refuses outright; tests of a refusal can compare it
// whole, unlike the other faults below.
const std::string kDspError = R"({"code":300,"msg":"Dsp error","body":"The Dsp status error"})";
// Cut off before the body, so that it matches a Dsp error whatever body text follows; compare it
// with rfind at position 0, not with equality.
const std::string kDspPrefix = R"({"code":300,"msg":"Dsp error")";
const std::string kUnanswered = R"({"code":600,"msg":"Ble handle error!!!","body":""})";

// Every band of the four programs with finite ratios, so that each value survives the way
// to the aid and back; band 3 of program 1 stands out.
std::string bandsOf(int program) {
    // Returns the 17 bands joined by commas without the enclosing brackets; the caller supplies
    // "wdrc":[ and ]. Thresholds rise with the band, from -40 in band 0 to -24 in band 16, so a
    // shifted or swapped band shows up in a comparison.
    std::string bands;
    for (int b = 0; b < 17; ++b) {
        // Without the mark band 3 would have threshold -37 and agco -3 in each program; with it
        // program 1 has -30 and -2, so a read that mixes up programs is noticed.
        const bool marked = program == 1 && b == 3;
        bands += std::string(b ? "," : "") + R"({"lower_threshold":)" + (marked ? "-30" : std::to_string(-40 + b)) +
                 R"(,"low_level_gain":)" + (marked ? "5" : "0") + R"(,"compress_ratio":)" + (marked ? "4.0" : "2.0") +
                 R"(,"squelch_ratio":0.5,"agco":)" + (marked ? "-2" : "-3") + R"(,"attack_time_ms":)" +
                 (marked ? "20" : "10") + R"(,"release_time_ms":)" + (marked ? "50" : "100") + "}";
    }
    return bands;
}

// The configuration the aid holds when a test starts. "programs" is 2, yet four program_configs
// are given, because the transfers cover all four. Programs 2 and 3 name only their bands; their
// other fields stay at the zeros set by recordOf. Tests check numbers from here literally, such as
// overall_gain -2 and pre_amplifier_1 12 of program 1, so a change here must be followed there.
const std::string kStartCfg =
    R"({"programs":2,"default_program":1,"autosave":1,"vc_enabled":1,"vc_mode":1,"vc_digital_step_size":2.0,)"
    R"("vc_digital_steps":6,"vc_max_mode":3,"overall_gain":-2,"pt":[{"db":-12,"period":8},{"db":-6,"period":16}],)"
    R"("initial_volumn":-6,"log_enabled":1,"log_interval":300,"low_power_warning_threshold":3.5,)"
    R"("agco":{"attack_ms":5,"release_ms":60,"rm_db":-4},"program_configs":[)"
    R"({"pi_mode":1,"pre_amplifier_0":6,"pre_amplifier_1":9,"wdrc_enabled":1,"denoise_alpha":0.5,"eq":[0,-3,-6],)"
    R"("afc":{"phase_count":80,"gain":0.25},"wdrc":[)" +
    bandsOf(0) +
    "]},"
    R"({"pi_mode":2,"pre_amplifier_0":3,"pre_amplifier_1":12,"afc_enabled":1,"wdrc":[)" +
    bandsOf(1) +
    "]},"
    R"({"wdrc":[)" +
    bandsOf(2) + R"(]},{"wdrc":[)" + bandsOf(3) + "]}]}";

// One link under test. The loader does double duty: it sets up the emulated dongle, and its
// address tells a test which link it runs on.
struct Line {
    const char* product;
    void (*load)(Standins::DongleEmulator&);
};

const Line kLines[] = {
    {kWiredName, Standins::loadWiredMode},
    {kFirstDialectName, Standins::loadFirstDialect},
};

// Runs each test once per link against a freshly loaded aid. A test sends requests through data(),
// sees the aid's side through aid_, and sees the frames that went out through written().
class ZunaEndToEnd : public DongleFixture, public ::testing::WithParamInterface<Line> {
protected:
    void SetUp() override {
        DongleFixture::SetUp();
        // The dictionary names a port for each bleType and sets the time-outs and intervals; it is
        // written before the dongle is started. Faults that are waited out last as long as these
        // time-outs, so larger values slow the tests down.
        writeDict(R"([{"name":"SerialPortName","val":[{"bleType":0,"name":"Dongle Emulator Wired"},)"
                  R"({"bleType":1,"name":"Dongle Emulator AT1"}]},)"
                  R"({"name":"ATTimeOut","val":800},{"name":"ATWriteTimeOut","val":800},)"
                  R"({"name":"ATConnTimeOut","val":1500},)"
                  R"({"groupName":"ATIntervalTime","name":"RequestIntervalTime","val":50},)"
                  R"({"groupName":"ATIntervalTime","name":"ReceiveIntervalTime","val":20},)"
                  R"({"groupName":"ATIntervalTime","name":"WriteReadIntervalTime","val":2},)"
                  R"({"groupName":"ATIntervalTime","name":"ReadFulZunaReceiveIntervalTime","val":50},)"
                  R"({"groupName":"ATIntervalTime","name":"ReadFulZunaWiredReceiveInterval","val":2},)"
                  R"({"groupName":"ATIntervalTime","name":"ReadFulZunaWiredRequestInterval","val":20},)"
                  R"({"groupName":"ATIntervalTime","name":"WriteOneZunaReadIntervalTime","val":2}])");
        startDongle(GetParam().product, GetParam().load, true);
        // The aid is attached to the dongle object, hence only after startDongle. Its image is set
        // last, before the first request can read it.
        aid_.attach(*dongle_, AidCarrier::BareFrames);
        aid_.setImage(imageOf(kStartCfg));
    }

    void TearDown() override {
        // The channel is a shared instance, so it is released before the base fixture is taken
        // down; otherwise the next test would find this test's channel.
        SerialPort::BleFactoryChannel::releaseInstance();
        DongleFixture::TearDown();
    }

    // The converter expects the configuration under the key "cfg", as in a request, so the text is
    // wrapped first. Clearing the record gives the fields that cfg leaves out a definite 0;
    // without it two images of the same text could differ. A refused text is reported as a
    // failure, but the record is still returned.
    static protocol::Zuna::stHearAidConfig recordOf(const std::string& cfg) {
        protocol::Zuna::stHearAidConfig record;
        std::memset(&record, 0, sizeof record);
        EXPECT_EQ(TransferHelper::JsonToZunaConfig(("{\"cfg\":" + cfg + "}").c_str(), record), 0);
        return record;
    }

    // Serves both to load the aid and to compute the image expected after a write, so both sides
    // of a comparison come from the same packing.
    static Standins::Bytes imageOf(const std::string& cfg) {
        protocol::Zuna::stHearAidConfig record = recordOf(cfg);
        Standins::Bytes image(protocol::Zuna::ZunaImageCodec::imageBytes);
        protocol::Zuna::ZunaImageCodec::pack(record, image.data());
        return image;
    }

    std::string data(const std::string& request) {
        return call([&](char*& r) { api_.data(0, r, request.c_str()); });
    }

    // The extra text is pasted straight behind the number and must therefore be empty or start
    // with a comma: zuna(4, ,"mode":0) becomes {"chipType":1,"protocolType":4,"mode":0}.
    static std::string zuna(int protocolType, const std::string& extra = "") {
        return R"({"chipType":1,"protocolType":)" + std::to_string(protocolType) + extra + "}";
    }

    // The configuration answered by a full read, as a document; null when the read failed.
    rapidjson::Document read() {
        // A failed read marks the test as failed but does not end it, so a caller that indexes
        // into the result should first assert that it is an object.
        rapidjson::Document doc;
        const std::string response = data(zuna(3));
        doc.Parse(response.c_str());
        if (doc.HasParseError() || !doc.IsObject() || doc["code"] != 200) {
            ADD_FAILURE() << response;
            doc.SetNull();
            return doc;
        }
        rapidjson::Document cfg;
        // A deep copy into the new document's own allocator: the body's values live in the memory
        // of doc, which is gone once this method returns.
        cfg.CopyFrom(doc["body"], cfg.GetAllocator());
        return cfg;
    }

    static std::string withCfg(const rapidjson::Value& cfg) { return R"(,"cfg":)" + JsonTools::toJsonText(cfg); }

    // Counts the items since the previous call and moves the mark forward, so it is to be called
    // once after each write; a second call in a row gives 0. Items the aid refused are counted
    // too.
    std::size_t itemsWritten() {
        const std::size_t count = aid_.writtenItems().size() - writtenBefore_;
        writtenBefore_ = aid_.writtenItems().size();
        return count;
    }

    ZunaAid aid_{0};
    std::size_t writtenBefore_ = 0;
};

// Read the configuration, change one band, write that item, read it back.
TEST_P(ZunaEndToEnd, OneBandIsChangedAndReadBack) {
    rapidjson::Document cfg = read();
    ASSERT_TRUE(cfg.IsObject());
    EXPECT_EQ(cfg["overall_gain"], -2);
    EXPECT_EQ(cfg["program_configs"][1]["pre_amplifier_1"], 12);
    // A reference into cfg, not a copy: the edits below change the document that is sent and later
    // compared.
    rapidjson::Value& band = cfg["program_configs"][1]["wdrc"][3];
    EXPECT_EQ(band["agco"], -2);
    EXPECT_EQ(band["release_time_ms"], 50);
    EXPECT_EQ(band["attack_time_ms"], 20);
    band["agco"] = -7;
    band["lower_threshold"] = -35;
    // Index 25 is the band item, "mode" picks program 1 and "channel" band 3. The whole
    // configuration goes along, but only this band is taken from it.
    EXPECT_EQ(data(zuna(4, R"(,"protocolIndex":25,"mode":1,"channel":3)" + withCfg(cfg))), kEmptySuccess);
    EXPECT_EQ(itemsWritten(), 1u);
    // Comparing the complete text also shows that no other band or field was touched by the single
    // write.
    EXPECT_EQ(JsonTools::toJsonText(read()), JsonTools::toJsonText(cfg));
}

TEST_P(ZunaEndToEnd, FullWriteSendsTheChangedItemsOrAll) {
    rapidjson::Document cfg = read();
    ASSERT_TRUE(cfg.IsObject());
    cfg["program_configs"][2]["wdrc"][5]["agco"] = -9;
    cfg["program_configs"][2]["afc_enabled"] = 1;
    cfg["overall_gain"] = 3; // not in the change list: stays as it is
    // "mode" names program 2 for the listed items; index 25 with channel 5 carries the new agco,
    // and index 30 the new afc_enabled.
    const std::string changes =
        R"(,"mode":2,"protocolIndexs":[{"protocolIndex":25,"channels":[3,5]},{"protocolIndex":30,"channels":[0]},)"
        R"({"protocolIndex":8,"channels":[0]}])";
    EXPECT_EQ(data(zuna(5, changes + withCfg(cfg))), kEmptySuccess);
    EXPECT_EQ(itemsWritten(), 3u);
    rapidjson::Document back = read();
    EXPECT_EQ(back["overall_gain"], -2);
    // The unlisted gain is the one expected difference; it is evened out here so that the rest can
    // be compared as text.
    back["overall_gain"] = 3;
    EXPECT_EQ(JsonTools::toJsonText(back), JsonTools::toJsonText(cfg));

    // Without a change list everything is sent, and the gain of 3 arrives as well.
    EXPECT_EQ(data(zuna(5, withCfg(cfg))), kEmptySuccess);
    // Of the 118 items 22 are header items and 68 are bands (4 programs of 17); the other 28 are
    // seven per program.
    EXPECT_EQ(itemsWritten(), 118u);
    EXPECT_EQ(JsonTools::toJsonText(read()), JsonTools::toJsonText(cfg));
}

// The first item the aid does not acknowledge stops the transfer.
TEST_P(ZunaEndToEnd, FullWriteStopsAtARefusedItem) {
    // The fault hits once, at item 4, so items 0 to 4 reach the aid: five, with the refused one
    // included.
    aid_.setFault(ZunaFault::Refuse, 1, 4);
    const std::string response = data(zuna(5, R"(,"cfg":)" + kStartCfg));
    // rfind with position 0 looks at the start only: it gives 0 for a matching prefix and npos
    // otherwise.
    EXPECT_NE(response.rfind(R"({"code":200)", 0), 0u) << response;
    EXPECT_EQ(itemsWritten(), 5u);
    aid_.setFault(ZunaFault::BadCrc, 1, 26);
    EXPECT_EQ(data(zuna(5, R"(,"cfg":)" + kStartCfg)).rfind(kDspPrefix, 0), 0u);
    // The 22 header items and all 68 bands pass, and the first item 26 is the one whose reply has
    // the wrong CRC.
    EXPECT_EQ(itemsWritten(), 22u + 68u + 1u);
}

TEST_P(ZunaEndToEnd, SplitWriteSendsTheImage) {
    rapidjson::Document cfg = read();
    ASSERT_TRUE(cfg.IsObject());
    cfg["program_configs"][0]["wdrc"][0]["agco"] = -11;
    cfg["vc_max_mode"] = 2;
    EXPECT_EQ(data(zuna(6, withCfg(cfg))), kEmptySuccess);
    // Compared byte for byte on the aid's side, so an error that packing and reading back would
    // cancel out between them is not hidden by the read below.
    EXPECT_EQ(aid_.image(), imageOf(JsonTools::toJsonText(cfg)));
    EXPECT_EQ(JsonTools::toJsonText(read()), JsonTools::toJsonText(cfg));
}

TEST_P(ZunaEndToEnd, SplitWriteThatTheAidRefusesSendsNoPiece) {
    aid_.setFault(ZunaFault::Refuse, 1);
    EXPECT_EQ(data(zuna(6, R"(,"cfg":)" + kStartCfg)), kDspError);
    // Only the opening frame went out. Had a piece followed the refusal, the aid could hold a
    // mixture of two images; the next check shows it still has the old one.
    EXPECT_EQ(written().size(), 1u);
    EXPECT_EQ(aid_.image(), imageOf(kStartCfg));
}

// Faults of the single write's reply: refused at once, or waited past until the time-out.
TEST_P(ZunaEndToEnd, SingleWriteReplies) {
    // Index 21 carries overall_gain. The start value is -2, so the 4 read at the end must come
    // from one of these writes.
    const std::string write = zuna(4, R"(,"protocolIndex":21,"mode":0,"channel":0,"cfg":{"overall_gain":4})");
    const struct {
        ZunaFault fault;
        bool success;
    } kReplies[] = {
        {ZunaFault::Refuse, false},       {ZunaFault::BadCrc, false},    {ZunaFault::Silence, false},
        {ZunaFault::ForeignReply, false}, {ZunaFault::SplitReply, true}, {ZunaFault::None, true},
    };
    for (const auto& reply : kReplies) {
        // Each fault is armed for one reply only, so it cannot spill over into the next round.
        aid_.setFault(reply.fault, 1);
        const std::string response = data(write);
        if (reply.success)
            EXPECT_EQ(response, kEmptySuccess);
        else if (reply.fault == ZunaFault::Refuse)
            EXPECT_EQ(response, kDspError);
        else
            EXPECT_EQ(response.rfind(kDspPrefix, 0), 0u) << response;
    }
    EXPECT_EQ(read()["overall_gain"], 4);
}

TEST_P(ZunaEndToEnd, FullReadFaults) {
    const bool wired = GetParam().load == Standins::loadWiredMode;
    // Wired reads ask for items one at a time, so the silence can be put on item 5; the image read
    // has no items, and the fault applies to whatever is asked.
    aid_.setFault(ZunaFault::Silence, 1, wired ? 5 : ZunaAid::anyItem);
    if (wired) {
        // The item read stops at the first item without an answer: items 0-5 were asked for.
        EXPECT_EQ(data(zuna(3)), kUnanswered);
        EXPECT_EQ(aid_.requests().size(), 6u);
        // In the item read a reply with a wrong CRC counts as no answer and ends in the same code
        // 600 as silence.
        aid_.setFault(ZunaFault::BadCrc, 1, 27);
        EXPECT_EQ(data(zuna(3)), kUnanswered);
        // Replies for the band item arrive in parts; the read at the end succeeds only if they are
        // put together.
        aid_.setFault(ZunaFault::SplitReply, 30, 25);
    } else {
        EXPECT_EQ(data(zuna(3)).rfind(kDspPrefix, 0), 0u);
        // An image that arrives altered or cut short must give an error, not a configuration
        // decoded from it.
        for (ZunaFault fault : {ZunaFault::DamagedImage, ZunaFault::ShortImage}) {
            aid_.setFault(fault, 1);
            EXPECT_EQ(data(zuna(3)).rfind(kDspPrefix, 0), 0u);
        }
    }
    EXPECT_TRUE(read().IsObject());
}

TEST_P(ZunaEndToEnd, RefusedRequestsSendNothing) {
    // In turn: program 4 and band 17 are one past their ranges (0-3 and 0-16), a single and a full
    // write come without "cfg", "programs" is an array instead of a number, and type 9 does not
    // exist.
    for (const std::string& request : {
             zuna(4, R"(,"protocolIndex":25,"mode":4,"channel":0,"cfg":{})"),
             zuna(4, R"(,"protocolIndex":25,"mode":0,"channel":17,"cfg":{})"),
             zuna(4, R"(,"protocolIndex":25,"mode":0,"channel":1)"),
             zuna(5, ""),
             zuna(6, R"(,"cfg":{"programs":[2]})"),
             zuna(9, ""),
         }) {
        EXPECT_EQ(data(request), kParamsError) << request;
    }
    // The checks come before the port is used, so not even a partial exchange is started.
    EXPECT_TRUE(written().empty());
}

TEST_P(ZunaEndToEnd, LockAndControl) {
    EXPECT_EQ(data(zuna(7)), kEmptySuccess);
    aid_.setInfo({0xAB, 0xCD});
    // The two information bytes come back as upper-case hex text.
    EXPECT_EQ(data(zuna(8, R"(,"DI0":"0a")")), success("ABCD"));
    aid_.setFault(ZunaFault::Refuse, 1);
    EXPECT_EQ(data(zuna(7)).rfind(kDspPrefix, 0), 0u);
    // Device information and commands in the Orvo frame format.
    EXPECT_EQ(data(zuna(0, R"(,"DI0":0,"DI1":8)")), R"({"code":200,"msg":"","body":{"Series":"Zuna"}})");
    EXPECT_EQ(data(zuna(1, R"(,"DI0":1,"DI1":0)")), kEmptySuccess);
    const std::vector<std::string> sent = written();
    // Five requests, five frames: the refused lock was sent as well, since the refusal came from
    // the aid.
    ASSERT_EQ(sent.size(), 5u);
    EXPECT_EQ(sent[0], std::string("\xFE\x01\x01\x98\xEF"));
}

INSTANTIATE_TEST_SUITE_P(Zuna, ZunaEndToEnd, ::testing::ValuesIn(kLines),
                         [](const ::testing::TestParamInfo<Line>& info) {
                             // Test names must be distinct and consist of letters and digits, so
                             // they are derived from the loader, not taken from the product name.
                             return info.param.load == Standins::loadWiredMode ? std::string("Wired")
                                                                               : std::string("FirstDialect");
                         });

// The second dialect carries the Orvo-format requests in "AT+DATA" records and the Zuna
// frames in "AT+PCDA" records; the answers are those of the wired mode.
class ZunaSecondDialectData : public SecondDialectFixture {
protected:
    void SetUp() override {
        SecondDialectFixture::SetUp();
        startSecondDialect();
        // The aid is reached over a connection here, so the requests make sense only after this
        // has succeeded.
        ASSERT_EQ(call([&](char*& r) { api_.conn(0, kRightAddress, r, 0); }), success("OK+CONN0S"));
        aid_.attach(*dongle_, AidCarrier::SecondDialect);
        aid_.setInfo({0xAB, 0xCD});
        // Drops the records of the connection set-up; the test counts one record per request and
        // would otherwise find these too.
        dongle_->clearRecords();
    }

    void TearDown() override {
        SerialPort::BleFactoryChannel::releaseInstance();
        DongleFixture::TearDown();
    }

    ZunaAid aid_{0};
};

TEST_F(ZunaSecondDialectData, EachRequestGoesOutInItsRecord) {
    const std::string kPcda = "AT+PCDA0:";
    const std::string kData = "AT+DATA0:";
    // Frames with a zero byte are given an explicit length, or the string would end at that byte.
    // In the Orvo frames the byte before the closing 16 is the sum from 68 on: 68+11+02+00+08 = 83
    // in hex.
    const struct {
        std::string request;
        ZunaFault fault;
        std::string head;     // the record's head
        std::string frame;    // the frame it carries, when checked byte for byte; else a Zuna frame
        std::string response; // a prefix of the answer
    } kCases[] = {
        {R"({"chipType":1,"protocolType":0,"DI0":0,"DI1":8})", ZunaFault::None, kData,
         std::string("\xFE\x68\x11\x02\x00\x08\x83\x16", 8), R"({"code":200,"msg":"","body":{"Series":"Zuna"}})"},
        {R"({"chipType":1,"protocolType":1,"DI0":1,"DI1":0})", ZunaFault::None, kData,
         std::string("\xFE\x68\x1C\x02\x01\x00\x87\x16", 8), kEmptySuccess},
        {R"({"chipType":1,"protocolType":4,"protocolIndex":21,"mode":0,"channel":0,"cfg":{"overall_gain":4}})",
         ZunaFault::None, kPcda, "", kEmptySuccess},
        {R"({"chipType":1,"protocolType":4,"protocolIndex":21,"mode":0,"channel":0,"cfg":{"overall_gain":4}})",
         ZunaFault::Refuse, kPcda, "", kDspError},
        {R"({"chipType":1,"protocolType":7})", ZunaFault::None, kPcda, "\xFE\x01\x01\x98\xEF", kEmptySuccess},
        {R"({"chipType":1,"protocolType":7})", ZunaFault::BadCrc, kPcda, "\xFE\x01\x01\x98\xEF", kDspPrefix},
        {R"({"chipType":1,"protocolType":8,"DI0":"0a"})", ZunaFault::None, kPcda, "", success("ABCD")},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.request);
        aid_.setFault(c.fault, 1);
        const std::string response = data(0, c.request);
        EXPECT_EQ(response.rfind(c.response, 0), 0u) << response;
        const std::vector<std::string> sent = written();
        ASSERT_EQ(sent.size(), 1u);
        ASSERT_EQ(sent[0].rfind(c.head, 0), 0u) << sent[0];
        // A record is head, length in decimal, colon, frame; a lock frame of five bytes goes out
        // as AT+PCDA0:5: and the frame. The search starts behind the head because the head itself
        // ends in a colon.
        const std::size_t colon = sent[0].find(':', c.head.size());
        ASSERT_NE(colon, std::string::npos);
        const std::string frame = sent[0].substr(colon + 1);
        EXPECT_EQ(sent[0].substr(c.head.size(), colon - c.head.size()), std::to_string(frame.size()));
        if (c.frame.empty()) {
            EXPECT_EQ(frame.front(), '\xFE');
            EXPECT_EQ(frame.back(), '\xEF');
        } else {
            EXPECT_EQ(frame, c.frame);
        }
    }
    // The accepted and the refused write both count as written, while a refusal set up as a fault
    // is not a frame the aid found faulty.
    EXPECT_EQ(aid_.writtenItems().size(), 2u);
    EXPECT_EQ(aid_.refusedFrames(), 0u);
}

} // namespace
} // namespace LinkTest
