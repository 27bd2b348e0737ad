// Zuna frames byte for byte, the CRC, the reply check, the dongle records, and the item and
// image codecs (a configuration survives the way to the aid and back).
#include "AidLink/Ports/BleConnType.h"
#include "AidLink/Protocol/ProtocolControl.h"
#include "AidLink/Protocol/ProtocolRead.h"
#include "AidLink/Protocol/Zuna/ZunaImageCodec.h"
#include "AidLink/Protocol/Zuna/ZunaItemCodec.h"
#include "AidLink/Protocol/Zuna/ZunaItemTable.h"
#include "AidLink/Protocol/Zuna/ZunaProtocolLock.h"
#include "AidLink/Protocol/Zuna/ZunaProtocolRead.h"
#include "AidLink/Protocol/Zuna/ZunaProtocolReadFull.h"
#include "AidLink/Protocol/Zuna/ZunaProtocolWriteSplit.h"
#include "AidLink/Protocol/Zuna/ZunaScaling.h"
#include "ProtocolTestSupport.h"
#include "Tools/Protocol/Utils/TransferHelper.h"
#include "Tools/Tools/JsonTools.h"

#include <cstring>
#include <typeindex>
#include <typeinfo>

namespace {

using namespace protocol;
using namespace protocol::Zuna;
using ProtocolTest::Bytes;
using ProtocolTest::hex;
using ProtocolTest::hexOf;
using ProtocolTest::ProtocolFixture;

// Bands of program 1 that differ from each other, and values every item can carry back.
std::string bandJson(int b) {
    // The caller passes band plus program, so equal bands of different programs differ as well:
    // band 3 of program 2 is built with 5 and gets threshold -35, gain 5 and agco 0. The agco
    // repeats every five bands, the threshold and gain do not.
    return R"({"lower_threshold":)" + std::to_string(-40 + b) + R"(,"low_level_gain":)" + std::to_string(b) +
           R"(,"upper_threshold":0,"compress_ratio":2.0,"squelch_threshold":-60,"squelch_ratio":0.5,)"
           R"("agco":)" +
           std::to_string(-(b % 5)) + R"(,"attack_time_ms":10,"release_time_ms":100})";
}

// The fields vary with p so that a value landing in the wrong program changes the text:
// pre_amplifier_0 is 0, 3, 6, 9 and pi_mode 0, 1, 2, 0. pre_amplifier_1 is 0, 13, 14, 0, thus 0
// wherever pi_mode is 0.
std::string programJson(int p) {
    std::string eq;
    // The curve steps through 0, -6, -12, -18 and is lowered by the program number: in program 1
    // the first four values are -1, -7, -13, -19.
    for (int i = 0; i < 17; ++i)
        eq += (i ? "," : "") + std::to_string(-(i % 4) * 6 - p);
    std::string bands;
    for (int b = 0; b < 17; ++b)
        bands += (b ? "," : "") + bandJson(b + p);
    return R"({"pre_amplifier_0":)" + std::to_string(p * 3) + R"(,"pre_amplifier_1":)" +
           std::to_string(p % 3 ? 12 + p : 0) +
           R"(,"denoise_alpha":0.5,"denoise_beta":0.25,"denoise_enabled":1,"denoise_coeff":)" + std::to_string(7 + p) +
           R"(,"denoise_template_update_ms":300,"afc_enabled":)" + std::to_string(p % 2) + R"(,"pi_mode":)" +
           std::to_string(p % 3) + R"(,"wdrc_enabled":1,"eq":[)" + eq +
           R"(],"afc":{"phi1":0.0,"phi2":0.0,"phi3":0.0,"phase_count":90,"mag_count":12,"depress_frame":3,"gain":0.25},)"
           R"("wdrc":[)" +
           bands + "]}";
}

// A lambda called on the spot, so that the text can be assembled in a loop and still be const. It
// has four program_configs although "programs" is 3; the round trips cover all four. ps_mode and
// vc_analog_range must stay 0 as long as the image test compares the whole text.
const std::string kCfg = [] {
    std::string programs;
    for (int p = 0; p < 4; ++p)
        programs += (p ? "," : "") + programJson(p);
    return R"({"programs":3,"default_program":1,"autosave":1,"gpio":0,"vc_enabled":1,"vc_mode":2,)"
           R"("vc_analog_range":0,"vc_digital_step_size":3.0,"vc_digital_steps":5,"vc_digital_poweron_position":2,)"
           R"("vc_max_mode":4,"overall_gain":-3,"ps_mode":0,"pt":[{"db":-10,"period":16},{"db":-20,"period":8},)"
           R"({"db":-6,"period":4},{"db":0,"period":32}],"initial_volumn":-6,"delay_until":2,"log_enabled":1,)"
           R"("log_interval":600,"low_power_warning_enabled":1,"low_power_warning_threshold":3.25,)"
           R"("low_power_warning_interval":120,"agco":{"attack_ms":5,"release_ms":50,"rm_db":-3},)"
           R"("knock":{"enabled":0,"times":0,"interval_ms":0},"program_configs":[)" +
           programs + "]}";
}();

// Fields that cfg does not name are 0 thanks to the clearing, which the tests with only one or two
// fields count on.
stHearAidConfig configOf(const std::string& cfg) {
    stHearAidConfig record;
    std::memset(&record, 0, sizeof record);
    EXPECT_EQ(TransferHelper::JsonToZunaConfig(("{\"cfg\":" + cfg + "}").c_str(), record), 0);
    return record;
}

// Two records are compared through this text, which avoids comparing padding bytes. What "cfg"
// does not show is not covered by it and needs checks of its own.
std::string jsonOf(const stHearAidConfig& record) {
    rapidjson::Document doc;
    TransferHelper::ZunaConfigToJson(record, doc);
    return JsonTools::toJsonText(doc);
}

// The extra text follows the number directly, so it is empty or begins with a comma.
std::string request(int protocolType, const std::string& extra) {
    return R"({"chipType":1,"protocolType":)" + std::to_string(protocolType) + extra + "}";
}

// The link type is one setting shared by the whole process, and it decides which protocol object a
// request gets. It is set before each test and put back to at2 afterwards, whatever a test has
// changed it to in between.
class ZunaFrames : public ProtocolFixture {
protected:
    void SetUp() override {
        ProtocolFixture::SetUp();
        SerialPort::BleConnType::getInstance().set(SerialPort::BleConnType::at1);
    }
    void TearDown() override {
        SerialPort::BleConnType::getInstance().set(SerialPort::BleConnType::at2);
        ProtocolFixture::TearDown();
    }
};

// Which object a Zuna request gets, on which link, and whether it drives the port itself.
TEST_F(ZunaFrames, RequestsGetTheirProtocolObjects) {
    using SerialPort::BleConnType;
    // typeid(void) stands for "no object". Only the full read depends on the link here: wired it
    // goes item by item, on the two dialects by image.
    const struct {
        int protocolType;
        int link;
        std::type_index chosen;
        bool ownPortIo;
    } kChoices[] = {
        {0, BleConnType::at1, typeid(ProtocolRead), false},
        {1, BleConnType::at1, typeid(ProtocolControl), false},
        {2, BleConnType::at1, typeid(void), false},
        {3, BleConnType::wired, typeid(ZunaProtocolRead), true},
        {3, BleConnType::at1, typeid(ZunaProtocolReadFull), true},
        {3, BleConnType::at2, typeid(ZunaProtocolReadFull), true},
        {4, BleConnType::wired, typeid(ZunaProtocolWrite), false},
        {5, BleConnType::at1, typeid(ZunaProtocolWriteFull), true},
        {6, BleConnType::at2, typeid(ZunaProtocolWriteSplit), true},
        {7, BleConnType::at1, typeid(ZunaProtocolLock), false},
        {8, BleConnType::at1, typeid(ZunaProtocolControl), false},
        {9, BleConnType::at1, typeid(void), false},
    };
    for (const auto& choice : kChoices) {
        // The link must be set before the factory is asked, since the choice is made from it.
        BleConnType::getInstance().set(choice.link);
        const auto factory =
            factoryFor(R"({"chipType":1,"DI0":1,"protocolType":)" + std::to_string(choice.protocolType) + "}");
        ASSERT_TRUE(factory);
        // May be null. The comparison below guards for this, because typeid on a dereferenced null
        // pointer throws instead of giving a type.
        ProtocolBase* object = factory->protocol();
        if (choice.chosen == std::type_index(typeid(void)))
            EXPECT_EQ(object, nullptr) << choice.protocolType;
        else
            EXPECT_EQ(object ? std::type_index(typeid(*object)) : std::type_index(typeid(void)), choice.chosen)
                << choice.protocolType;
        EXPECT_EQ(factory->isProtocolSend(), choice.ownPortIo) << choice.protocolType;
    }
}

// A request and the frame it must produce, written as hex bytes separated by blanks.
struct Sent {
    std::string request;
    const char* frame;
};

const std::string kProgramsTwo = R"(,"cfg":{"programs":2})";
// The empty first entry keeps its place in the array, so the values belong to program 1 and the
// request has to name mode 1.
const std::string kPiModeOne =
    R"(,"cfg":{"program_configs":[{},{"pi_mode":1,"pre_amplifier_0":0,"pre_amplifier_1":0}]})";

// A frame is FE, length, identifier, data, CRC, EF; the length counts identifier and data. A
// write's identifier is 80 hex plus the index, so 21 gives 95. An item without payload (22) has
// length 0 and the CRC of nothing, FF. Volume -6 is 32767 * 10^(-6/20) = 16422, hex 4026, low byte
// first; gain 0 is hex 1000. In items 27 and 30 the byte behind the identifier is the program, and
// 05 sets two flags, for afc_enabled and wdrc_enabled.
const Sent kSent[] = {
    {request(7, ""), "FE 01 01 98 EF"},
    {request(8, R"(,"DI0":"0a")"), "FE 01 0A 6C EF"},
    {request(8, ""), "FE 01 FF 00 EF"},
    {request(4, R"(,"channel":0,"mode":0,"protocolIndex":1)" + kProgramsTwo), "FE 02 81 02 1A EF"},
    {request(4, R"(,"channel":0,"mode":0,"protocolIndex":22)" + kProgramsTwo), "FE 00 FF EF"},
    {request(4, R"(,"channel":0,"mode":0,"protocolIndex":8,"cfg":{"initial_volumn":0})"), "FE 03 88 FF 7F 6E EF"},
    {request(4, R"(,"channel":0,"mode":0,"protocolIndex":8,"cfg":{"initial_volumn":-6})"), "FE 03 88 26 40 EE EF"},
    {request(4, R"(,"channel":0,"mode":0,"protocolIndex":21,"cfg":{"overall_gain":0})"), "FE 03 95 00 10 1C EF"},
    {request(4, R"(,"channel":0,"mode":1,"protocolIndex":27)" + kPiModeOne),
     "FE 0E 9B 01 00 01 0B 00 00 01 0B 00 03 00 00 00 CC EF"},
    {request(4, R"(,"channel":0,"mode":0,"protocolIndex":30,)"
                R"("cfg":{"program_configs":[{"afc_enabled":1,"denoise_enabled":0,"wdrc_enabled":1}]})"),
     "FE 06 9E 00 05 00 00 00 02 EF"},
};

TEST_F(ZunaFrames, OperationsBuildTheirFrames) {
    for (const Sent& sent : kSent) {
        const auto factory = factoryFor(sent.request);
        ASSERT_TRUE(factory && factory->protocol()) << sent.request;
        EXPECT_EQ(hexOf(requestFrame(*factory)), sent.frame) << sent.request;
    }
}

TEST_F(ZunaFrames, ReadRequestsAndCrc) {
    // One byte more than a read request needs: it has 7 bytes, with three between length and CRC.
    std::uint8_t out[8];
    ASSERT_EQ(ZunaProtocolBase::buildReadRequest(0, out, 0, 0), 7);
    EXPECT_EQ(hexOf(Bytes(out, out + 7)), "FE 03 C0 00 00 A6 EF");
    ZunaProtocolBase::buildReadRequest(25, out, 3, 16);
    // A read's identifier is C0 hex plus the index: 25 is 19 hex, which gives D9.
    EXPECT_EQ(out[2], 0xD9);
    // The CRC starts at the identifier; the start byte and the length byte are not part of it.
    EXPECT_EQ(out[5], ZunaProtocolBase::crc8(out + 2, 3));

    const struct {
        const char* text;
        std::uint8_t crc;
    } kCrc[] = {{"", 0xFF}, {"abc", 0xAC}, {"123456789", 0x02}};
    // No input leaves the start value FF, which is why a frame without payload carries FF as its
    // CRC.
    for (const auto& c : kCrc)
        EXPECT_EQ(ZunaProtocolBase::crc8(reinterpret_cast<const std::uint8_t*>(c.text),
                                         static_cast<int>(std::strlen(c.text))),
                  c.crc)
            << c.text;
}

TEST_F(ZunaFrames, ReplyCheck) {
    // Replies have no length byte: FE, identifier, data, CRC, EF. Result 0 is a match, 1 no frame
    // (wrong first or last byte, or too short), 3 a sound frame of another item, 4 a wrong CRC.
    // Identifiers 81, C1 and 01 are all taken as item 1.
    const struct {
        int item;
        const char* reply;
        int result;
    } kReplies[] = {
        {1, "FE 81 00 7E EF", 0}, {1, "FE C1 00 58 EF", 0}, {1, "FE 01 00 32 EF", 0}, {2, "FE 81 00 7E EF", 3},
        {1, "FE 81 00 7F EF", 4}, {1, "FE 81 00 7E EE", 1}, {1, "FD 81 00 7E EF", 1}, {1, "FE 81 EF", 1},
    };
    for (const auto& r : kReplies) {
        const Bytes bytes = hex(r.reply);
        ZunaFrameRecord out;
        EXPECT_EQ(ZunaProtocolBase::checkFrame(r.item, bytes.data(), static_cast<int>(bytes.size()), out), r.result)
            << r.reply << " for item " << r.item;
    }
}

// A second-dialect record can carry more bytes than any frame: such a reply, well formed
// otherwise, is no frame and never overruns the record.
TEST_F(ZunaFrames, AReplyLongerThanTheRecordIsNoFrame) {
    // The size counts the identifier and the data behind it: one below the limit and exactly at
    // the limit must pass, 74 above must not.
    for (const int data : {ZunaFrameRecord::maxPayloadBytes - 1, ZunaFrameRecord::maxPayloadBytes,
                           ZunaFrameRecord::maxPayloadBytes + 74}) {
        Bytes bytes{ZunaProtocolBase::start, 0x81};
        // One less than the size, as the identifier 81 is already in place.
        bytes.insert(bytes.end(), static_cast<std::size_t>(data - 1), 0x00);
        // The CRC covers the full length, so even the overlong reply is correct in everything but
        // its size.
        bytes.push_back(ZunaProtocolBase::crc8(bytes.data() + 1, data));
        bytes.push_back(ZunaProtocolBase::end);
        ZunaFrameRecord out;
        const int result = ZunaProtocolBase::checkFrame(1, bytes.data(), static_cast<int>(bytes.size()), out);
        EXPECT_EQ(result, data <= ZunaFrameRecord::maxPayloadBytes ? 0 : 1) << data << " identifier and data bytes";
    }
}

// The single write's answer: accepted, refused (DSP error), or not its reply yet.
TEST_F(ZunaFrames, SingleWriteJudgesItsAcknowledgement) {
    const auto factory = factoryFor(request(4, R"(,"channel":0,"mode":0,"protocolIndex":1)" + kProgramsTwo));
    // The request is built before any answer is judged, in the order of a real exchange.
    requestFrame(*factory);
    EXPECT_EQ(decode(*factory, hex("FE 81 00 7E EF")).result, 0);
    // The byte behind the identifier is the status: 00 accepts, anything like 01 here is reported
    // as 2, a refusal that ends the wait.
    EXPECT_EQ(decode(*factory, hex("FE 81 01 4C EF")).result, 2);
    // Sound, but for item 2: decode answers 1, so that waiting can go on. These results are not
    // those of checkFrame, which gives 3 for another item.
    EXPECT_EQ(decode(*factory, hex("FE 82 00 7E EF")).result, 1);
    EXPECT_EQ(decode(*factory, hex("FE 81 3C EF")).result, 1); // no status byte
}

TEST_F(ZunaFrames, RefusedRequestsSendNothing) {
    // In turn: no "cfg", no "mode", programs 4 and -1 and band 17 out of range, index 33 past the
    // last item 32, an array for a number, a full write without "cfg", a change list for program
    // 7, an equalizer value too large for a float, and a type that has no object.
    for (const std::string& refused : {
             request(4, R"(,"channel":0,"mode":0,"protocolIndex":1)"),
             request(4, R"(,"channel":0,"protocolIndex":1,"cfg":{})"),
             request(4, R"(,"channel":0,"mode":4,"protocolIndex":26,"cfg":{})"),
             request(4, R"(,"channel":17,"mode":0,"protocolIndex":25,"cfg":{})"),
             request(4, R"(,"channel":0,"mode":-1,"protocolIndex":25,"cfg":{})"),
             request(4, R"(,"channel":0,"mode":0,"protocolIndex":33,"cfg":{})"),
             request(4, R"(,"channel":0,"mode":0,"protocolIndex":1,"cfg":{"programs":[1]})"),
             request(5, ""),
             request(5, R"(,"mode":7,"cfg":{},"protocolIndexs":[{"protocolIndex":25,"channels":[1]}])"),
             request(6, R"(,"cfg":{"program_configs":[{"eq":[1.5e300]}]})"),
             request(2, ""),
         }) {
        const auto factory = factoryFor(refused);
        // A factory exists even for type 2, which has no protocol object; the refusal shows in
        // check and in the empty frame.
        ASSERT_TRUE(factory) << refused;
        EXPECT_NE(check(*factory), 0) << refused;
        EXPECT_TRUE(frameOf(*factory).empty()) << refused;
    }
    // Header items need no program: "mode" is not looked at for them.
    const auto header = factoryFor(request(4, R"(,"channel":9,"mode":9,"protocolIndex":1,"cfg":{})"));
    // So "mode" has to be present in the request, as the second refusal above shows, while its
    // value counts only for items that belong to a program.
    EXPECT_EQ(check(*header), 0);
}

TEST_F(ZunaFrames, VolumeCurveAndPromptTone) {
    stHearAidConfig record =
        configOf(R"({"vc_digital_step_size":3.0,"vc_digital_steps":2,"pt":[{"db":0,"period":4}]})");
    std::uint8_t payload[ZunaItemCodec::maxPayloadBytes];
    // 65 bytes: the identifier 8F, two single bytes and 31 levels of two bytes each.
    ASSERT_EQ(ZunaItemCodec::encode(record, 15, 0, 0, payload), 65);
    // Two steps of 3 dB give the levels -6, -3 and 0 dB: 4026, 5A9D and 7FFF hex, low byte first.
    std::string curve = "8F 03 03 26 40 9D 5A FF 7F";
    // The remaining levels, up to the 31st, repeat full volume.
    for (int i = 3; i < 31; ++i)
        curve += " FF 7F";
    EXPECT_EQ(hexOf(Bytes(payload, payload + 65)), curve);

    // 135 bytes: nine up to the samples, then 63 samples of two bytes.
    ASSERT_EQ(ZunaItemCodec::encode(record, 16, 0, 0, payload), 135);
    // Level Q31(1.0), period 4, 4 samples: cos 0, pi/2, pi, 3pi/2 in slots 1, 0, 3, 2.
    EXPECT_EQ(hexOf(Bytes(payload, payload + 9)), "90 FF FF FF 7F 04 00 04 00");
    // Puts the two bytes together, low byte first; the cast to 16 bits is what makes values from
    // 8000 hex on negative.
    const auto slot = [&](int k) { return static_cast<std::int16_t>(payload[9 + 2 * k] | (payload[10 + 2 * k] << 8)); };
    EXPECT_EQ(slot(1), 32767);
    // ~32767 is -32768: the negative peak reaches the end of the 16-bit range, the positive one
    // stops at 32767.
    EXPECT_EQ(slot(3), ~32767);
    // The cosine of pi/2 is not exactly 0 in floating point, so rounding may leave a count of one.
    EXPECT_LE(std::abs(slot(0)), 1);
    EXPECT_LE(std::abs(slot(2)), 1);
    // Slots behind the one period in use must be cleared, not left with what the buffer held.
    for (int k = 4; k < 63; ++k)
        EXPECT_EQ(slot(k), 0) << k;
}

// A configuration goes out item by item, every program and band, and is decoded back into
// a record that answers the same "cfg".
TEST_F(ZunaFrames, EveryItemRoundTrips) {
    stHearAidConfig sent = configOf(kCfg);
    for (int p = 0; p < 4; ++p)
        for (int w = 1; w <= 5; ++w)
            ZunaItemCodec::setExtraFloat(sent.program[p], w, w == 3 ? 0 : 0.5f * w + p);
    for (int p = 0; p < 4; ++p)
        sent.program[p].reserved[2] = 1000 + p;
    stHearAidConfig back;
    std::memset(&back, 0, sizeof back);
    for (int index = 0; index < ZunaItemTable::itemCount; ++index) {
        const ZunaItemRow* row = ZunaItemTable::row(index);
        // The row gives the number of programs and bands of an item; where it gives 0, the item is
        // still sent once.
        for (int p = 0; p < std::max(row->pages, 1); ++p) {
            for (int b = 0; b < std::max(row->count, 1); ++b) {
                std::uint8_t payload[ZunaItemCodec::maxPayloadBytes];
                const int count = ZunaItemCodec::encode(sent, index, p, b, payload);
                // The table's size and the encoder's output must agree, also for items without
                // payload, so this stands before they are skipped.
                ASSERT_EQ(count, ZunaItemTable::payloadBytes(index)) << index;
                // The reply frame carries the same data behind the item's identifier.
                Bytes reply{0xFE};
                reply.insert(reply.end(), payload, payload + count);
                // Nothing was encoded, so there is no reply to decode.
                if (count == 0) continue;
                // Starts at the identifier, behind FE, just as in the request; but a reply has no
                // length byte in front of it.
                reply.push_back(ZunaProtocolBase::crc8(reply.data() + 1, count));
                reply.push_back(0xEF);
                EXPECT_EQ(ZunaProtocolRead::decodeItem(index, p, b, reply.data(), static_cast<int>(reply.size()), back),
                          0)
                    << index << " " << p << " " << b;
            }
        }
    }
    // back was filled by the decoder alone, one item at a time, so an item that is not decoded
    // shows up as zeros in the text.
    EXPECT_EQ(jsonOf(back), jsonOf(sent));
    for (int p = 0; p < 4; ++p) {
        for (int w : {1, 2, 4, 5})
            EXPECT_EQ(ZunaItemCodec::extraFloat(back.program[p], w), ZunaItemCodec::extraFloat(sent.program[p], w))
                << w;
        EXPECT_EQ(back.program[p].reserved[2], 1000 + p);
        // Word 6 is sent as word 5 - word 4.
        EXPECT_EQ(ZunaItemCodec::extraFloat(sent.program[p], 6), 0.5f);
    }
}

TEST_F(ZunaFrames, ItemRepliesForAnotherProgramOrTooShortAreNotTaken) {
    stHearAidConfig record;
    std::memset(&record, 0, sizeof record);
    // Wraps the payload with a correct CRC and end byte, so that a reply can be turned down only
    // for what it contains.
    const auto frame = [](Bytes payload) {
        Bytes bytes{0xFE};
        bytes.insert(bytes.end(), payload.begin(), payload.end());
        bytes.push_back(ZunaProtocolBase::crc8(bytes.data() + 1, static_cast<int>(payload.size())));
        bytes.push_back(0xEF);
        return bytes;
    };
    // Result 1 means not taken. Program 17 is 11 hex and shares its low digit with program 1, so
    // it would slip through if only the low bits were compared.
    const struct {
        int index, program, band;
        Bytes payload;
        int result;
    } kCases[] = {
        {30, 1, 0, {0x9E, 0x01, 0x05, 0x00, 0x00, 0x00}, 0},
        {30, 1, 0, {0x9E, 0x02, 0x05, 0x00, 0x00, 0x00}, 1},                                    // another program
        {30, 1, 0, {0x9E, 0x01, 0x05}, 1},                                                      // too short
        {30, 1, 0, {0x9E, 0x11, 0x05, 0x00, 0x00, 0x00}, 1},                                    // program 17
        {25, 0, 3, Bytes{0x99, 0x00, 0x04, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 1}, // another band
        {8, 0, 0, {0x88}, 1},
        {8, 0, 0, {0x88, 0xFF, 0x7F}, 0},
    };
    for (const auto& c : kCases) {
        const Bytes bytes = frame(c.payload);
        EXPECT_EQ(ZunaProtocolRead::decodeItem(c.index, c.program, c.band, bytes.data(), static_cast<int>(bytes.size()),
                                               record),
                  c.result)
            << hexOf(bytes);
    }
    // Flags 05 from the one accepted reply. The reply for program 2 carried the same flags and
    // left no trace there.
    EXPECT_EQ(record.program[1].afc_enabled, 1);
    EXPECT_EQ(record.program[1].denoise_enabled, 0);
    EXPECT_EQ(record.program[1].wdrc_enabled, 1);
    EXPECT_EQ(record.program[2].wdrc_enabled, 0);
}

TEST_F(ZunaFrames, DecodedScalings) {
    // The data come without identifier. Volume is relative to 7FFF, so 4000 hex is half, -6.02 dB,
    // and rounds to -6. Gain is relative to 1000 hex: twice that is 6 dB, half is -6. The interval
    // is low byte first, 0258 hex = 600, and default_program is a signed byte, so FF is -1.
    const struct {
        int index;
        Bytes data;
        int stHearAidConfig::*field;
        int value;
    } kCases[] = {
        {8, {0xFF, 0x7F}, &stHearAidConfig::initial_volumn, 0}, {8, {0x00, 0x40}, &stHearAidConfig::initial_volumn, -6},
        {21, {0x00, 0x10}, &stHearAidConfig::overall_gain, 0},  {21, {0x00, 0x20}, &stHearAidConfig::overall_gain, 6},
        {21, {0x00, 0x08}, &stHearAidConfig::overall_gain, -6}, {4, {0x58, 0x02}, &stHearAidConfig::log_interval, 600},
        {0, {0xFF}, &stHearAidConfig::default_program, -1},
    };
    for (const auto& c : kCases) {
        stHearAidConfig record;
        std::memset(&record, 0, sizeof record);
        ASSERT_TRUE(ZunaItemCodec::decode(c.index, 0, 0, c.data.data(), static_cast<int>(c.data.size()), record));
        EXPECT_EQ(record.*c.field, c.value) << c.index << " " << hexOf(c.data);
    }
}

// Every pre-amplifier setting that is sent reads back as itself.
TEST_F(ZunaFrames, PreAmplifierCodesRoundTrip) {
    // The second amplifier gets 30 - db, so both run through 0 to 30 and differ in all rounds but
    // db 15, which would reveal swapped values.
    for (int db = 0; db <= 30; ++db) {
        stHearAidConfig record =
            configOf(R"({"program_configs":[{"pi_mode":1,"pre_amplifier_0":)" + std::to_string(db) +
                     R"(,"pre_amplifier_1":)" + std::to_string(30 - db) + "}]}");
        std::uint8_t payload[ZunaItemCodec::maxPayloadBytes];
        ASSERT_EQ(ZunaItemCodec::encode(record, 27, 0, 0, payload), 14);
        stHearAidConfig back;
        std::memset(&back, 0, sizeof back);
        // decode takes the data behind the identifier: 13 of the 14 bytes, beginning with the
        // program number.
        ASSERT_TRUE(ZunaItemCodec::decode(27, 0, 0, payload + 1, 13, back));
        EXPECT_EQ(back.program[0].pre_amplifier_0, db);
        EXPECT_EQ(back.program[0].pre_amplifier_1, 30 - db);
        EXPECT_EQ(back.program[0].pi_mode, 1);
    }
}

TEST_F(ZunaFrames, ImageRoundTrips) {
    stHearAidConfig sent = configOf(kCfg);
    std::uint8_t image[ZunaImageCodec::imageBytes];
    ZunaProtocolWriteSplit::packImage(sent, image);
    EXPECT_EQ(image[0], 3);
    EXPECT_EQ(image[9], 5);
    // The gain takes two bytes at 652, low byte first, directly ahead of the programs, which start
    // at 656.
    EXPECT_EQ(image[652] | (image[653] << 8), ZunaScaling::overallGainCode(-3));
    // Not cleared beforehand, so decode itself has to set each field that the comparison shows.
    stHearAidConfig back;
    ZunaImageCodec::decode(back, image);
    // The image has no place for ps_mode (0 here) nor the analog range; everything else comes back.
    EXPECT_EQ(jsonOf(back), jsonOf(sent));

    std::memset(image, 0, sizeof image);
    // Each program takes 652 bytes from 656 on, so program 2 starts at 1960; its first byte holds
    // the same flags as item 30, here afc and wdrc.
    image[656 + 652 * 2] = 5;
    // With the byte before, this is 1000 hex, a gain of 0 dB; an all-zero code would have no value
    // in decibels.
    image[652] = 0x00;
    image[653] = 0x10;
    // Decodes into the record filled above, whose program 1 had wdrc_enabled set; the 0 expected
    // below shows that old flags are overwritten, not merged.
    ZunaImageCodec::decode(back, image);
    EXPECT_EQ(back.program[2].afc_enabled, 1);
    EXPECT_EQ(back.program[2].denoise_enabled, 0);
    EXPECT_EQ(back.program[2].wdrc_enabled, 1);
    EXPECT_EQ(back.program[1].wdrc_enabled, 0);
    EXPECT_EQ(back.overall_gain, 0);
}

} // namespace
