// Whole exchanges of the protocol objects with an emulated aid (no port in between):
// read a block, change it, write it, read it back.
#include "ProtocolTestSupport.h"
#include "Standins/Dongle/aid/EmulatedAid.h"
#include "Tools/Tools/JsonTools.h"

#include <string>

namespace {

using namespace protocol;
using ProtocolTest::Bytes;
using ProtocolTest::Decoded;
using ProtocolTest::ProtocolFixture;
using Standins::AidFamily;
using Standins::AidFault;
using Standins::EmulatedAid;

class ProtocolRoundTrip : public ProtocolFixture {
protected:
    // One request through its factory to the aid and back; the answer of a good reply.
    Decoded exchange(EmulatedAid& aid, const std::string& request) {
        const auto factory = factoryFor(request);
        EXPECT_TRUE(factory) << request;
        if (!factory) return {};
        const Bytes frame = requestFrame(*factory);
        EXPECT_FALSE(frame.empty()) << request;
        return decode(*factory, aid.answer(frame));
    }

    std::string answer(EmulatedAid& aid, const std::string& request) {
        const Decoded decoded = exchange(aid, request);
        EXPECT_EQ(decoded.result, 0) << request;
        return decoded.text;
    }

    // A block of bytes that differ from slot to slot.
    static Bytes pattern(std::size_t size, int seed) {
        Bytes bytes(size);
        for (std::size_t i = 0; i < size; ++i)
            bytes[i] = static_cast<std::uint8_t>(i * 37 + static_cast<std::size_t>(seed) * 11 + 5);
        return bytes;
    }

    // The write request for a read's answer: its "cfg" or "global", with the item keys.
    static std::string writeOf(const std::string& answerText, int chipType, const std::string& DI0) {
        rapidjson::Document doc = parse(answerText);
        doc.RemoveMember("mode");
        auto& allocator = doc.GetAllocator();
        doc.AddMember("chipType", chipType, allocator);
        doc.AddMember("protocolType", 4, allocator);
        doc.AddMember("DI0", rapidjson::Value(DI0.c_str(), allocator), allocator);
        doc.AddMember("DI1", 3, allocator);
        return JsonTools::toJsonText(doc);
    }

    // The answer with one member of its record changed.
    static std::string changed(const std::string& answerText, const char* record, const char* key, int value) {
        rapidjson::Document doc = parse(answerText);
        rapidjson::Value& member = doc[record][key];
        if (member.IsArray())
            member[1] = value;
        else
            member = value;
        return JsonTools::toJsonText(doc);
    }

    static std::string read(int chipType, const std::string& DI0, int DI1) {
        return R"({"chipType":)" + std::to_string(chipType) + R"(,"protocolType":0,"DI0":")" + DI0 + R"(","DI1":)" +
               std::to_string(DI1) + "}";
    }
};

struct Family {
    AidFamily family;
    int chipType;
    int modeSlots;
    const char* modeKey;   // a member of the mode "cfg" the test changes
    const char* globalKey; // a member of the "global" the test changes
};

const Family kFamilies[] = {
    {AidFamily::Orvo, 0, 5, "mpo", "NbrofPrgms"},
    {AidFamily::Kesta, 2, 6, "eq", "NbrofPrgms"},
};

class FamilyRoundTrip : public ProtocolRoundTrip, public ::testing::WithParamInterface<Family> {};

TEST_P(FamilyRoundTrip, ModeBlockReadChangedWrittenAndReadBack) {
    const Family& f = GetParam();
    EmulatedAid aid(f.family, 0);
    for (int slot = 0; slot < f.modeSlots; ++slot)
        aid.setBlock(slot, pattern(aid.blockBytes(slot), slot));
    const int slot = f.modeSlots - 1;
    const std::string DI0 = "0" + std::to_string(slot);
    const std::string before = answer(aid, read(f.chipType, DI0, 3));
    ASSERT_NE(before.find("\"cfg\":{"), std::string::npos) << before;
    EXPECT_NE(before.find(",\"mode\":" + std::to_string(slot) + "}"), std::string::npos) << before;

    const std::string wanted = changed(before, "cfg", f.modeKey, 3);
    ASSERT_NE(wanted, before);
    EXPECT_EQ(answer(aid, writeOf(wanted, f.chipType, DI0)), "");
    EXPECT_EQ(answer(aid, read(f.chipType, DI0, 3)), wanted);
    // The other slots are untouched.
    EXPECT_EQ(aid.block(0), pattern(aid.blockBytes(0), 0));
}

TEST_P(FamilyRoundTrip, GlobalBlockReadChangedWrittenAndReadBack) {
    const Family& f = GetParam();
    EmulatedAid aid(f.family, 0);
    const int global = aid.globalSlot();
    aid.setBlock(global, pattern(aid.blockBytes(global), 9));
    const std::string DI0 = "0" + std::to_string(global);
    const std::string before = answer(aid, read(f.chipType, DI0, 3));
    ASSERT_EQ(before.rfind("{\"global\":{", 0), 0u) << before;
    const std::string wanted = changed(before, "global", f.globalKey, 1);
    ASSERT_NE(wanted, before);
    EXPECT_EQ(answer(aid, writeOf(wanted, f.chipType, DI0)), "");
    EXPECT_EQ(answer(aid, read(f.chipType, DI0, 3)), wanted);
}

TEST_P(FamilyRoundTrip, TrialWriteLandsInItsModeSlot) {
    const Family& f = GetParam();
    EmulatedAid aid(f.family, 0);
    aid.setBlock(1, pattern(aid.blockBytes(1), 4));
    const std::string before = answer(aid, read(f.chipType, "01", 3));
    const std::string wanted = changed(before, "cfg", f.modeKey, 1);
    EXPECT_EQ(answer(aid, writeOf(wanted, f.chipType, "82")), "");
    EXPECT_EQ(aid.requests().back()[4], 0x82) << "the trial item goes out as it was asked";
    const std::string slot2 = answer(aid, read(f.chipType, "02", 3));
    rapidjson::Document expected = parse(wanted);
    expected["mode"] = 2;
    EXPECT_EQ(slot2, JsonTools::toJsonText(expected));
}

TEST_P(FamilyRoundTrip, FaultyAnswersAreNotTakenForTheReply) {
    const Family& f = GetParam();
    EmulatedAid aid(f.family, 0);
    const std::string request = read(f.chipType, "01", 3);
    aid.setFault(AidFault::DspError, 1);
    EXPECT_EQ(exchange(aid, request).result, 2);
    aid.setFault(AidFault::ForeignReply, 1);
    EXPECT_EQ(exchange(aid, request).result, 1);
    aid.setFault(AidFault::WrongChecksum, 1);
    EXPECT_EQ(exchange(aid, request).result, 6);
    // The previous answer (to another item) again.
    EXPECT_EQ(exchange(aid, read(f.chipType, "00", 4)).result, 0);
    aid.setFault(AidFault::StaleReply, 1);
    EXPECT_EQ(exchange(aid, request).result, 1);
    EXPECT_EQ(exchange(aid, request).result, 0);
}

INSTANTIATE_TEST_SUITE_P(Protocol, FamilyRoundTrip, ::testing::ValuesIn(kFamilies));

TEST_F(ProtocolRoundTrip, KestaEarAndModeSelection) {
    EmulatedAid aid(AidFamily::Kesta, 1);
    EXPECT_EQ(answer(aid, R"({"chipType":2,"protocolType":4,"DI0":"80","DI1":5,"ear":0})"), "");
    EXPECT_EQ(aid.ear(), 1);
    EXPECT_EQ(answer(aid, read(2, "80", 5)), R"({"ear":1})");
    aid.setMode(3, {4, 5, 6, 7});
    EXPECT_EQ(answer(aid, read(2, "FF", 4)), R"({"mode":3,"modeLevel":[4,5,6,7]})");
    EXPECT_EQ(answer(aid, read(2, "04", 4)), R"({"modeLevel":7})");
    aid.setDeviceInfo(0x22, "K-2.1");
    EXPECT_EQ(answer(aid, read(2, "22", 8)), R"({"AidRomVersion":"K-2.1"})");
    EXPECT_EQ(answer(aid, R"({"chipType":2,"protocolType":1,"DI0":"C3","DI1":0})"), "");
}

} // namespace
