/*
 * Checks the request side of the DSP link at byte level: building frames, encoding stored records
 * into them, and recognising frames in received bytes. The frame cases go through frameFor, which
 * uses a direct DspFrame builder or, for block writes, storeFor followed by modeEncode or
 * globalEncode, before frameBytes turns the record into bytes. The other tests feed over-long
 * records, mismatched stores and damaged or partial bytes. A frame is FE 68, control, length L,
 * two item bytes, payload, checksum and 16, so it takes L + 6 bytes.
 */
#include "AidLink/Protocol/Dsp/DspFrame.h"
#include "AidLink/Protocol/Dsp/ProtocolTransformed.h"
#include "Tools/Protocol/ChipType.h"

#include "DspTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace DspTest {
namespace {

using protocol::DspFrame;
using protocol::FrameRecord;
using protocol::ProtocolTransformed;
using protocol::RequestItemStore;

enum class Operation { Read, Command, WriteMode, WriteGlobal, WriteEar };

// chipType and modeIndex matter only to the block writes; the other operations build their frame
// from DI0 and DI1, plus a constant byte for the ear write.
struct FrameCase {
    const char* name;
    int chipType;
    Operation operation;
    std::uint8_t DI0;
    std::uint8_t DI1;
    int modeIndex; // the slot a block write takes its record from
    const char* expected;
};

// The records behind the write cases.
protocol::Orvo::ModeConf orvoMode() {
    protocol::Orvo::ModeConf conf{};
    // Encodes to 05 80 0A and nine zeros: input sits in the low bits of byte 0, fbc is bit 15 and
    // eq[0] starts at bit 16.
    conf.input = 5;
    conf.eq[0] = 10;
    conf.fbc = 1;
    conf.overGain = 30; // never sent
    return conf;
}

protocol::Orvo::GlobalConf orvoGlobal() {
    protocol::Orvo::GlobalConf conf{};
    conf.VCStepSize = 5;
    return conf;
}

protocol::Kesta::ModeConf kestaMode() {
    protocol::Kesta::ModeConf conf{};
    // These give 1F in byte 8, 78 in byte 47 and 90 in byte 55, the last one, where the 9 fills
    // the high half.
    conf.eq[6] = 31;
    conf.mpoTK[3] = 15;
    conf.lowCutInputFilter = 9;
    return conf;
}

protocol::Kesta::GlobalConf kestaGlobal() {
    protocol::Kesta::GlobalConf conf{};
    // Gives 03 in the first payload byte, and LE[3] at bit 81 gives 02 in byte 10.
    conf.SWMode = 3;
    conf.LE[3] = 1;
    return conf;
}

RequestItemStore storeFor(int chipType, int modeIndex) {
    RequestItemStore store;
    store.chipType = chipType;
    store.modeIndex = static_cast<std::uint8_t>(modeIndex);
    // A chip type other than Orvo gets Kesta records. modeIndex is used as an array index
    // directly, so callers must pass an existing slot.
    if (chipType == protocol::toInt(protocol::ChipType::Orvo)) {
        store.modes[modeIndex].set(std::make_shared<protocol::Orvo::ModeConf>(orvoMode()));
        store.global.set(std::make_shared<protocol::Orvo::GlobalConf>(orvoGlobal()));
    } else {
        store.modes[modeIndex].set(std::make_shared<protocol::Kesta::ModeConf>(kestaMode()));
        store.global.set(std::make_shared<protocol::Kesta::GlobalConf>(kestaGlobal()));
    }
    return store;
}

// Builds the frame the way the operation classes do: record first, then the frame.
Bytes frameFor(const FrameCase& c) {
    switch (c.operation) {
    case Operation::Read:
        return DspFrame::frameBytes(DspFrame::readRequest(c.DI0, c.DI1));
    case Operation::Command:
        return DspFrame::frameBytes(DspFrame::commandRequest(c.DI0, c.DI1));
    case Operation::WriteEar: {
        const std::uint8_t ear = 1;
        return DspFrame::frameBytes(DspFrame::writeRequest(c.DI0, c.DI1, &ear, 1));
    }
    case Operation::WriteMode:
    case Operation::WriteGlobal: {
        const RequestItemStore store = storeFor(c.chipType, c.modeIndex);
        FrameRecord frame;
        // The caller sets control and item bytes; the encoder adds the payload and its length.
        frame.control = DspFrame::writeControl;
        frame.DI0 = c.DI0;
        frame.DI1 = c.DI1;
        const int refused = c.operation == Operation::WriteMode ? ProtocolTransformed::modeEncode(store, frame)
                                                                : ProtocolTransformed::globalEncode(store, frame);
        // An empty result equals none of the expected frames, so a refused encoding fails the
        // comparison.
        if (refused != 0) return {};
        return DspFrame::frameBytes(frame);
    }
    }
    return {};
}

class RequestFrames : public ::testing::TestWithParam<FrameCase> {};

// The expected text goes through hex and hexOf as well, so both sides are compared in the same
// format.
TEST_P(RequestFrames, AreByteForByte) { EXPECT_EQ(hexOf(frameFor(GetParam())), hexOf(hex(GetParam().expected))); }

constexpr int orvo = protocol::toInt(protocol::ChipType::Orvo);
constexpr int kesta = protocol::toInt(protocol::ChipType::Kesta);

// The checksum is the sum from 68 to the last payload byte, modulo 256: OrvoReadMode0 has 68 + 11
// + 02 + 00 + 03 = 7E, and KestaReadEar reaches 100, so it sends 00. L counts the item bytes too:
// 2 + 12 = 0E for an Orvo mode, 2 + 9 = 0B for its global, 2 + 56 = 3A for a Kesta mode.
// OrvoTrialMode3 carries the payload of OrvoWriteMode4, so its sum is higher by 83 - 04 = 7F: 9F
// against 20.
INSTANTIATE_TEST_SUITE_P(
    Dsp, RequestFrames,
    ::testing::Values(
        FrameCase{"OrvoReadMode0", orvo, Operation::Read, 0x00, 0x03, 0, "FE 68 11 02 00 03 7E 16"},
        FrameCase{"OrvoReadGlobal", orvo, Operation::Read, 0x05, 0x03, 0, "FE 68 11 02 05 03 83 16"},
        FrameCase{"OrvoReadModeSelection", orvo, Operation::Read, 0xFF, 0x04, 0, "FE 68 11 02 FF 04 7E 16"},
        FrameCase{"OrvoReadRomVersion", orvo, Operation::Read, 0x22, 0x08, 0, "FE 68 11 02 22 08 A5 16"},
        FrameCase{"OrvoWriteMode4", orvo, Operation::WriteMode, 0x04, 0x03, 4,
                  "FE 68 14 0E 04 03 05 80 0A 00 00 00 00 00 00 00 00 00 20 16"},
        FrameCase{"OrvoWriteGlobal", orvo, Operation::WriteGlobal, 0x05, 0x03, 0,
                  "FE 68 14 0B 05 03 00 80 02 00 00 00 00 00 00 11 16"},
        FrameCase{"OrvoTrialMode3", orvo, Operation::WriteMode, 0x83, 0x03, 3,
                  "FE 68 14 0E 83 03 05 80 0A 00 00 00 00 00 00 00 00 00 9F 16"},
        FrameCase{"OrvoCommandC3", orvo, Operation::Command, 0xC3, 0x00, 0, "FE 68 1C 02 C3 00 49 16"},
        FrameCase{"KestaReadMode5", kesta, Operation::Read, 0x05, 0x03, 0, "FE 68 11 02 05 03 83 16"},
        FrameCase{"KestaReadGlobal", kesta, Operation::Read, 0x06, 0x03, 0, "FE 68 11 02 06 03 84 16"},
        FrameCase{"KestaReadEar", kesta, Operation::Read, 0x80, 0x05, 0, "FE 68 11 02 80 05 00 16"},
        FrameCase{"KestaWriteMode0", kesta, Operation::WriteMode, 0x00, 0x03, 0,
                  "FE 68 14 3A 00 03 00 00 00 00 00 00 00 00 1F 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 "
                  "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 78 00 00 00 00 00 00 00 "
                  "90 E0 16"},
        FrameCase{"KestaWriteGlobal", kesta, Operation::WriteGlobal, 0x06, 0x03, 0,
                  "FE 68 14 0E 06 03 03 00 00 00 00 00 00 00 00 00 02 00 98 16"},
        FrameCase{"KestaTrialGlobal", kesta, Operation::WriteGlobal, 0x86, 0x03, 0,
                  "FE 68 14 0E 86 03 03 00 00 00 00 00 00 00 00 00 02 00 18 16"},
        FrameCase{"KestaWriteEar", kesta, Operation::WriteEar, 0x80, 0x05, 0, "FE 68 14 03 80 05 01 05 16"},
        FrameCase{"KestaCommand01", kesta, Operation::Command, 0x01, 0xFF, 0, "FE 68 1C 02 01 FF 86 16"}),
    [](const ::testing::TestParamInfo<FrameCase>& info) { return std::string(info.param.name); });

TEST(DspFrameTest, RecordTooLongForItsDataBuildsNothing) {
    FrameRecord record = DspFrame::readRequest(0x00, 0x03);
    // One past the limit is the smallest length that must be refused. buildFrame reports this as 0
    // bytes, while writeRequest answers an over-long payload with a record of length 0.
    record.length = DspFrame::maxLength + 1;
    std::uint8_t out[DspFrame::maxFrameBytes] = {};
    EXPECT_EQ(DspFrame::buildFrame(record, out), 0);
    const std::uint8_t payload[FrameRecord::maxPayloadBytes + 1] = {};
    EXPECT_EQ(DspFrame::writeRequest(0x00, 0x03, payload, sizeof payload).length, 0);
}

TEST(DspFrameTest, EncodingWithoutARecordSendsNothing) {
    RequestItemStore store;
    store.chipType = orvo;
    FrameRecord frame;
    EXPECT_NE(ProtocolTransformed::modeEncode(store, frame), 0);
    EXPECT_NE(ProtocolTransformed::globalEncode(store, frame), 0);
    // Length 0 shows that the refused calls put no payload into the frame. The same frame is
    // reused below and checked once more at the end.
    EXPECT_EQ(frame.length, 0);

    // An Orvo record asked for as Kesta, a slot past the family's, or another chip type.
    store = storeFor(orvo, 4);
    // Slot 4 exists in both families, so the reason for refusal is the Orvo record in a store
    // marked Kesta.
    store.chipType = kesta;
    EXPECT_NE(ProtocolTransformed::modeEncode(store, frame), 0);
    // Orvo modes end at slot 4, so slot 5 is out of its range, and the record there is of the
    // other family as well.
    store = storeFor(kesta, 5);
    store.chipType = orvo;
    EXPECT_NE(ProtocolTransformed::modeEncode(store, frame), 0);
    store = storeFor(orvo, 0);
    // Slot 0 holds a proper record here, which leaves the chip type as the reason.
    store.chipType = 1;
    EXPECT_NE(ProtocolTransformed::modeEncode(store, frame), 0);
    EXPECT_EQ(frame.length, 0);
}

struct ParseCase {
    const char* name;
    const char* bytes;
    bool wellFormed;
};

class RequestParsing : public ::testing::TestWithParam<ParseCase> {};

// A good frame must also build back to the same bytes, which shows that control, item bytes and
// payload were read in full. For a bad one only the result counts.
TEST_P(RequestParsing, AcceptsOnlyWholeGoodFrames) {
    const Bytes bytes = hex(GetParam().bytes);
    FrameRecord record;
    EXPECT_EQ(DspFrame::parseRequest(bytes.data(), static_cast<int>(bytes.size()), record), GetParam().wellFormed);
    if (GetParam().wellFormed) {
        EXPECT_EQ(hexOf(DspFrame::frameBytes(record)), hexOf(bytes));
    }
}

// BadHead carries a matching checksum, 69 + 11 + 02 + 05 + 03 = 84, so the head is what gets it
// refused. LengthBelowItem has a right sum too, 68 + 11 + 01 + 05 = 7F, but L = 1 cannot hold two
// item bytes; its extra 00 brings it to eight bytes, the size of the shortest good frame.
INSTANTIATE_TEST_SUITE_P(Dsp, RequestParsing,
                         ::testing::Values(ParseCase{"Read", "FE 68 11 02 05 03 83 16", true},
                                           ParseCase{"EarWrite", "FE 68 14 03 80 05 01 05 16", true},
                                           ParseCase{"BadChecksum", "FE 68 11 02 05 03 84 16", false},
                                           ParseCase{"BadEnd", "FE 68 11 02 05 03 83 17", false},
                                           ParseCase{"BadHead", "FE 69 11 02 05 03 84 16", false},
                                           ParseCase{"Truncated", "FE 68 11 02 05 03 83", false},
                                           ParseCase{"TrailingByte", "FE 68 11 02 05 03 83 16 00", false},
                                           ParseCase{"LengthBelowItem", "FE 68 11 01 05 7F 16 00", false},
                                           ParseCase{"Empty", "", false}),
                         [](const ::testing::TestParamInfo<ParseCase>& info) { return std::string(info.param.name); });

TEST(DspFrameTest, RequestLengthWaitsForTheWholeFrame) {
    const Bytes frame = hex("FE 68 14 03 80 05 01 05 16");
    // Prefixes of 0 to 8 bytes must give 0, including those that already contain L.
    for (std::size_t n = 0; n < frame.size(); ++n)
        EXPECT_EQ(DspFrame::requestLength(frame.data(), static_cast<int>(n)), 0) << n;
    Bytes twoFrames = frame;
    twoFrames.insert(twoFrames.end(), frame.begin(), frame.end());
    // L is 3, so the answer is 3 + 6 = 9, the first frame alone; a caller can take that many bytes
    // off the front.
    EXPECT_EQ(DspFrame::requestLength(twoFrames.data(), static_cast<int>(twoFrames.size())), 9);
    const Bytes text = {'A', 'T', '+', 'D'};
    // 0 also answers bytes that do not start like a frame, so the result alone does not tell an
    // incomplete frame from foreign data.
    EXPECT_EQ(DspFrame::requestLength(text.data(), 4), 0);
}

} // namespace
} // namespace DspTest
