// The frames each operation sends, byte for byte, and the requests refused before sending.
#include "AidLink/Protocol/Kesta/KestaProtocolEar.h"
#include "AidLink/Protocol/Kesta/KestaProtocolTransformed.h"
#include "AidLink/Protocol/Orvo/OrvoProtocolWrite.h"
#include "ProtocolTestSupport.h"
#include "Tools/Protocol/Utils/TransferHelper.h"

namespace {

using namespace protocol;
using ProtocolTest::Bytes;
using ProtocolTest::hex;
using ProtocolTest::hexOf;
using ProtocolTest::ProtocolFixture;

// Checks the bytes each operation sends and the requests that must be refused before sending. The
// JSON fragments at the top are pasted into request texts; the factory turns a request into an
// object, whose frame is compared with hex written out in kSent or, for Kesta settings blocks,
// with one assembled in the test. Refused requests go the other way: the check must return 1, no
// frame may come out, and where a log line is listed it must appear exactly once. The fragments
// have to stay above the tables that join them, since globals in one source file are initialised
// in order of definition.
const std::string kOrvoCfg =
    R"("cfg":{"input":3,"preamplifier":[2,5],"overGain":33,"fbc":1,"eq":[0,1,2,3,4,5,6,7,8,9,10,11],)"
    R"("cr":[1,2,3,4],"compreThreshold":4,"expan":1,"lowcut":5,"hightcut":6,"mpo":7,"nr":3})";

// Most values are 1, so the few others (InputCal 33, TimeConstants 9, VcStartUp 17, TDir 1 and 0)
// are what shows a misplaced field in the packed bytes. The whole record packs into 9 data bytes.
const std::string kOrvoGlobal =
    R"("global":{"InputCal":33,"SwMode":1,"VCMode":1,"VCNumSteps":1,"VCStepSize":1,"ToneLevel":1,)"
    R"("ToneFrequency":1,"NbrofPrgms":1,"LcMap":1,"HcMap":1,"TKMap":1,"MpoMap":1,"TDir":[1,0],"VcEnable":1,)"
    R"("AutoSave":1,"Atc":1,"OutMode":1,"WBEnable":1,"MBEnable":1,"TimeConstants":9,"VCAnalogRange":1,)"
    R"("CoilPGM2Use":1,"CalInput":1,"DirSpaceing":1,"PGMStartup":1,"VcStartUp":17,"PowerOnLevel":1,)"
    R"("PowerOnDelay":1,"VCBeep":1})";

// Has to be complete and within range, because the mode test requires JsonToKestaMode to accept
// it. No packed bytes are written out for it: the test encodes the same record itself.
const std::string kKestaCfg =
    R"("cfg":{"inModel":1,"pag":[3,4],"padg":[2,1],"overGain":22,"fbc":2,"nr":4,"llExp":1,"wind":1,)"
    R"("eq":[1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16],"cr":[30,31,32,33,34,35,36,37,38,39,40,41,42,43,44,45],)"
    R"("compressConsts":[0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15],)"
    R"("compTK":[10,11,12,13,14,15,16,17,18,19,20,21,22,23,24,25],)"
    R"("mpoTK":[15,14,13,12,11,10,9,8,7,6,5,4,3,2,1,0],"mpoAtk":7,"mpoRel":6,"remoteMixRatio":9,)"
    R"("lowCutInputFilter":10})";

// Every scalar 1; the arrays as the expected frame has them (LE holds one entry too many).
const std::string kKestaGlobal =
    R"("global":{"SWMode":1,"VCMode":1,"VCEN":1,"VCPromptMode":1,"PGMPrmpt":1,"WRNPrmpt":1,"VCStartUp":1,)"
    R"("PGMStartup":1,"VCNumSteps":1,"VCStepSize":1,"VCAnalogRange":1,"NbrofPrgms":1,"ToneLevel":1,)"
    R"("ToneFrequency":1,"TRef":1,"DirSpaceing":1,"DirMicCalibration":1,"CalInput":1,"ADSens":1,"Atc":1,)"
    R"("TapMode":1,"TapSensitivity":1,"PowerOnLevel":1,"PowerOnDelay":1,"NoiseLevel":1,"HPEnable":1,)"
    R"("ASave":1,"NoiseFltpreset":[2,3],"OutFltindex":[4,5],"OFEN":1,"NRef":1,"LE":[1,0,1,1,1]})";

// One row: a request and the exact frame it must produce.
struct Sent {
    // A std::string and not a literal pointer, because some rows are joined from the fragments
    // above.
    std::string request;
    const char* frame;
};

// A frame is FE 68, a control byte (11 read, 14 write, 1C control command), a length, DI0, DI1,
// data, a checksum and 16. The length counts DI0, DI1 and the data: 0E is 2 + 12. The checksum
// starts at 68, so 68 11 02 05 03 adds up to 83. A try differs from its write in DI0 and the
// checksum alone: 04 to 83 adds 7F, turning 7E into FD. The ear value is translated, not copied: 0
// is sent as 01 and 2 as 00.
const Sent kSent[] = {
    {R"({"chipType":0,"protocolType":0,"DI0":5,"DI1":3})", "FE 68 11 02 05 03 83 16"},
    {R"({"chipType":0,"protocolType":0,"DI0":0,"DI1":3})", "FE 68 11 02 00 03 7E 16"},
    {R"({"chipType":2,"protocolType":0,"DI0":"FF","DI1":4})", "FE 68 11 02 FF 04 7E 16"},
    {R"({"chipType":2,"protocolType":0,"DI0":"80","DI1":5})", "FE 68 11 02 80 05 00 16"},
    {R"({"chipType":0,"protocolType":0,"DI0":"22","DI1":8})", "FE 68 11 02 22 08 A5 16"},
    {R"({"chipType":1,"protocolType":0,"DI0":"A0","DI1":8})", "FE 68 11 02 A0 08 23 16"},
    {R"({"chipType":0,"protocolType":1,"DI0":"C3","DI1":0})", "FE 68 1C 02 C3 00 49 16"},
    {R"({"chipType":2,"protocolType":1,"DI0":1,"DI1":2})", "FE 68 1C 02 01 02 89 16"},
    {R"({"chipType":0,"protocolType":4,"DI0":4,"DI1":3,)" + kOrvoCfg + "}",
     "FE 68 14 0E 04 03 53 A7 10 32 54 76 98 BA D1 C8 F5 07 7E 16"},
    {R"({"chipType":0,"protocolType":4,"DI0":"83","DI1":3,)" + kOrvoCfg + "}",
     "FE 68 14 0E 83 03 53 A7 10 32 54 76 98 BA D1 C8 F5 07 FD 16"},
    {R"({"chipType":0,"protocolType":4,"DI0":5,"DI1":3,)" + kOrvoGlobal + "}",
     "FE 68 14 0B 05 03 84 95 54 55 FD 99 0C C5 0A C2 16"},
    {R"({"chipType":2,"protocolType":4,"DI0":6,"DI1":3,)" + kKestaGlobal + "}",
     "FE 68 14 0E 06 03 35 15 92 24 C9 84 AD CA 1A 7B 03 00 EF 16"},
    {R"({"chipType":2,"protocolType":4,"DI0":"86","DI1":3,)" + kKestaGlobal + "}",
     "FE 68 14 0E 86 03 35 15 92 24 C9 84 AD CA 1A 7B 03 00 6F 16"},
    {R"({"chipType":2,"protocolType":4,"DI0":"80","DI1":5,"ear":0})", "FE 68 14 03 80 05 01 05 16"},
    {R"({"chipType":2,"protocolType":4,"DI0":"80","DI1":5,"ear":2})", "FE 68 14 03 80 05 00 04 16"},
};

class ProtocolSends : public ProtocolFixture, public ::testing::WithParamInterface<Sent> {};

// Data is packed from the lowest bits up. In the Orvo settings frame, eq 0 to 11 takes four bits
// each and gives 10 32 54 76 98 BA. Next, cr 1, 2, 3, 4 takes three bits each: D1 C8 read as
// 0xC8D1 has 0x8D1 in its low twelve bits, which is 100 011 010 001.
TEST_P(ProtocolSends, OperationBuildsItsFrame) {
    const auto factory = factoryFor(GetParam().request);
    ASSERT_TRUE(factory && factory->protocol()) << GetParam().request;
    EXPECT_EQ(hexOf(requestFrame(*factory)), GetParam().frame) << GetParam().request;
}

INSTANTIATE_TEST_SUITE_P(Protocol, ProtocolSends, ::testing::ValuesIn(kSent));

// Covers the first and last settings slot. The expected frame is built from the converter and
// encoder, so this proves the framing around the block and that the write uses those two; it does
// not prove the bit layout itself.
TEST_F(ProtocolFixture, KestaModeWriteCarriesTheConvertedBlock) {
    for (int slot : {0, 5}) {
        const std::string request =
            R"({"chipType":2,"protocolType":4,"DI1":3,"DI0":)" + std::to_string(slot) + "," + kKestaCfg + "}";
        const auto factory = factoryFor(request);
        ASSERT_TRUE(factory);
        const Bytes frame = requestFrame(*factory);
        // 4 bytes up to the length, 2 for DI0 and DI1, 56 of data, then the checksum and end byte.
        ASSERT_EQ(frame.size(), 64u);
        Kesta::ModeConf conf{};
        // Starts from a zeroed record and must return 0; otherwise the comparison below would rest
        // on a half-filled one.
        ASSERT_EQ(TransferHelper::JsonToKestaMode(parse(request), conf), 0);
        Bytes payload(Kesta::KestaProtocolTransformed::modePayloadBytes);
        Kesta::KestaProtocolTransformed::encodeMode(conf, payload.data());
        // 0x3A is 58: DI0, DI1 and the 56 data bytes. It has to change if the size of the block
        // does.
        Bytes expected{0xFE, 0x68, 0x14, 0x3A, static_cast<std::uint8_t>(slot), 0x03};
        expected.insert(expected.end(), payload.begin(), payload.end());
        // Skips the leading FE, so the sum runs from 68 to the last data byte. It has to be taken
        // before the end byte is appended, as 16 is not part of it.
        expected.push_back(DspFrame::checkSum(expected.data() + 1, static_cast<int>(expected.size()) - 1));
        expected.push_back(0x16);
        EXPECT_EQ(hexOf(frame), hexOf(expected));
    }
}

// One row: a request that must not be sent and the error it logs, if any.
struct Refused {
    std::string request;
    const char* logged; // the err line, nullptr when the check refuses silently
};

// The log names the first key that fails, so a row also fixes the order of the checks: a global
// record with InputCal alone is refused at SwMode. Values count as well as presence: overGain 50
// is refused where the 33 of kOrvoCfg passes. In the row with a text in LE, the 7 characters
// replaced are the key, its bracket and the first 1, changed in a copy so that kKestaGlobal stays
// intact; "stoi" is the message of the exception thrown by the conversion.
const Refused kRefused[] = {
    // Items a write or read does not carry.
    {R"({"chipType":0,"protocolType":4,"DI0":6,"DI1":3,)" + kOrvoCfg + "}", nullptr},
    {R"({"chipType":0,"protocolType":4,"DI0":0,"DI1":8,)" + kOrvoCfg + "}", nullptr},
    {R"({"chipType":0,"protocolType":4,"DI0":"83","DI1":5,"ear":1})", nullptr},
    {R"({"chipType":0,"protocolType":0,"DI0":5,"DI1":4})", nullptr},
    {R"({"chipType":0,"protocolType":0,"DI0":"80","DI1":5})", nullptr},
    {R"({"chipType":2,"protocolType":0,"DI0":7,"DI1":3})", nullptr},
    {R"({"chipType":2,"protocolType":0,"DI0":"23","DI1":8})", nullptr},
    {R"({"chipType":2,"protocolType":0,"DI0":0,"DI1":9})", nullptr},
    {R"({"chipType":0,"protocolType":1,"DI0":7})", nullptr},
    {R"({"chipType":0,"protocolType":1})", nullptr},
    // Blocks without their record.
    {R"({"chipType":0,"protocolType":4,"DI0":5,"DI1":3})", "Incorrect parameter:global"},
    {R"({"chipType":0,"protocolType":4,"DI0":5,"DI1":3,"global":null})", "Incorrect parameter:global"},
    {R"({"chipType":0,"protocolType":4,"DI0":2,"DI1":3})", "Incorrect parameter:cfg"},
    {R"({"chipType":2,"protocolType":4,"DI0":"81","DI1":3,"cfg":null})", "Incorrect parameter:cfg"},
    // Records that would reach the aid incomplete or cut.
    {R"({"chipType":0,"protocolType":4,"DI0":5,"DI1":3,"global":5})", "Incorrect parameter:global"},
    {R"({"chipType":0,"protocolType":4,"DI0":5,"DI1":3,"global":{"InputCal":3}})", "Incorrect parameter:SwMode"},
    {R"({"chipType":2,"protocolType":4,"DI0":6,"DI1":3,"global":{"SWMode":1}})", "Incorrect parameter:VCMode"},
    {R"({"chipType":0,"protocolType":4,"DI0":1,"DI1":3,"cfg":{"input":3}})", "Incorrect parameter:overGain"},
    {R"({"chipType":2,"protocolType":4,"DI0":1,"DI1":3,"cfg":{"inModel":1}})", "Incorrect parameter:pag"},
    {R"({"chipType":0,"protocolType":4,"DI0":1,"DI1":3,"cfg":{"input":3,"preamplifier":[2,5],"overGain":50,)"
     R"("fbc":1,"eq":[0,1,2,3,4,5,6,7,8,9,10,11],"cr":[1,2,3,4],"compreThreshold":4,"expan":1,"lowcut":5,)"
     R"("hightcut":6,"mpo":7,"nr":3}})",
     "Incorrect parameter:overGain"},
    // A text where a number belongs: the conversion throws, the request is refused.
    {R"({"chipType":2,"protocolType":4,"DI0":6,"DI1":3,)" +
         std::string(kKestaGlobal).replace(kKestaGlobal.find("\"LE\":[1"), 7, "\"LE\":[\"x\"") + "}",
     "Request refused:stoi"},
    // The ear item only, of a Kesta aid only, with every key.
    {R"({"chipType":2,"protocolType":4,"DI0":"80","DI1":5})", "Incorrect parameter:ear"},
    {R"({"chipType":2,"protocolType":4,"DI0":"81","DI1":5,"ear":1})", "Incorrect parameter:DI0"},
};

class ProtocolRefuses : public ProtocolFixture, public ::testing::WithParamInterface<Refused> {};

TEST_P(ProtocolRefuses, RequestIsRefusedBeforeAnythingIsSent) {
    const auto factory = factoryFor(GetParam().request);
    ASSERT_TRUE(factory) << GetParam().request;
    // The factory itself has to exist: these requests name a known chip, and the refusal must come
    // from the check.
    EXPECT_EQ(check(*factory), 1) << GetParam().request;
    // Asked for after the refusal, to show that going on regardless still yields no bytes.
    EXPECT_TRUE(frameOf(*factory).empty()) << GetParam().request;
    // Rows with a null text make no claim about the log.
    if (GetParam().logged) {
        // The level and the whole text must match. A count of exactly one also shows that asking
        // for the frame after the refusal does not log the error again.
        EXPECT_EQ(countLog(GetParam().logged, spdlog::level::err), 1u) << GetParam().request;
    }
}

INSTANTIATE_TEST_SUITE_P(Protocol, ProtocolRefuses, ::testing::ValuesIn(kRefused));

// Builds the write directly, without the factory's choice in front, to show that the object guards
// its own items.
TEST_F(ProtocolFixture, OrvoWriteOutsideItsBlocksIsRefusedByItsLoad) {
    Orvo::OrvoProtocolWrite write(R"({"chipType":0,"protocolType":4,"DI0":7,"DI1":3,"cfg":{}})");
    char* out = nullptr;
    EXPECT_EQ(write.checkParams(out), 1);
    // load() refuses on its own even after checkParams() has done so. The single log line expected
    // below covers both calls, so just one of them may report it.
    EXPECT_EQ(write.load(), 1);
    EXPECT_EQ(countLog("Incorrect parameter:DI0", spdlog::level::err), 1u);
    std::uint8_t frame[ProtocolBase::frameBufferBytes] = {};
    // With nothing loaded, coreHandle() must return 0 for the caller's buffer and not the length
    // of a frame.
    EXPECT_EQ(write.coreHandle(frame), 0);
}

TEST_F(ProtocolFixture, EarWriteIsForKestaAidsOnly) {
    // Constructed directly with chipType 0; the item and the ear value are valid, so the chip type
    // is the sole reason to refuse.
    Kesta::KestaProtocolEar ear(R"({"chipType":0,"protocolType":4,"DI0":"80","DI1":5,"ear":1})");
    char* out = nullptr;
    EXPECT_EQ(ear.checkParams(out), 1);
    // Matched as a whole, so any change to the wording of this message has to be made here too.
    EXPECT_EQ(countLog("Incorrect parameter:ChipType only suppert Kesta", spdlog::level::err), 1u);
}

} // namespace
