/*
 * Pins the bit positions of the Orvo and Kesta mode and global payloads, then checks how the
 * decoders put such payloads into a ReadItemStore. The layout tests compare the hex text of an
 * encoded record with a payload obtained independently: from listed bytes, from ones with gaps, or
 * written out as hex. The specialisations of encoded, and roundTrip on top of them, pick the
 * layout class and buffer size for a record type. Bits are counted from the low bit of byte 0, so
 * bit b sits in byte b / 8 with the value 1 << (b % 8). The store tests run modeDecode and
 * globalDecode on a hand-made ReplyItem and look at which slots changed.
 */
#include "AidLink/Protocol/Dsp/ProtocolTransformed.h"
#include "AidLink/Protocol/Kesta/KestaProtocolTransformed.h"
#include "AidLink/Protocol/Orvo/OrvoProtocolTransformed.h"
#include "Tools/Protocol/ChipType.h"

#include "DspTestSupport.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <memory>
#include <random>
#include <utility>

namespace DspTest {
namespace {

using protocol::ProtocolTransformed;
using OrvoLayout = protocol::Orvo::OrvoProtocolTransformed;
using KestaLayout = protocol::Kesta::KestaProtocolTransformed;
namespace Orvo = protocol::Orvo;
namespace Kesta = protocol::Kesta;

// Names a payload layout as a runtime value, so that it can be paired with bytes.
// PayloadsSurviveDecodeAndEncode prints its number on failure, from 0 for OrvoMode to 3 for
// KestaGlobal.
enum class Block { OrvoMode, OrvoGlobal, KestaMode, KestaGlobal };

int payloadBytes(Block block) {
    switch (block) {
    case Block::OrvoMode:
        return OrvoLayout::modePayloadBytes;
    case Block::OrvoGlobal:
        return OrvoLayout::globalPayloadBytes;
    case Block::KestaMode:
        return KestaLayout::modePayloadBytes;
    case Block::KestaGlobal:
        return KestaLayout::globalPayloadBytes;
    }
    // Reached only by a value outside the enum; with a size of 0, payloadWith throws as soon as a
    // byte is listed.
    return 0;
}

// A payload of zeros but for the listed (byte, value) pairs.
Bytes payloadWith(Block block, std::initializer_list<std::pair<int, std::uint8_t>> bytes = {}) {
    Bytes out(static_cast<std::size_t>(payloadBytes(block)), 0);
    // at() throws on an index past the block's size, so a mistyped table entry fails its test
    // instead of writing outside the buffer. A byte listed twice keeps the later value.
    for (const auto& [at, value] : bytes)
        out.at(static_cast<std::size_t>(at)) = value;
    return out;
}

// A payload of ones but for the listed gaps (first bit, last bit).
Bytes onesExcept(Block block, std::initializer_list<std::pair<int, int>> gaps) {
    Bytes out(static_cast<std::size_t>(payloadBytes(block)), 0xFF);
    // Both ends of a gap are cleared: {91, 95} takes bits 3 to 7 out of byte 11 and leaves 0x07,
    // and {383, 383} clears a single bit, leaving 0x7F in byte 47.
    for (const auto& [first, last] : gaps)
        for (int bit = first; bit <= last; ++bit)
            out[static_cast<std::size_t>(bit / 8)] &= static_cast<std::uint8_t>(~(1u << (bit % 8)));
    return out;
}

// Has no general body, only the four specialisations below, so a call with another record type
// does not link. They size the buffer first because the encoders write through a raw pointer.
template <typename Record>
Bytes encoded(const Record& record);

template <>
Bytes encoded(const Orvo::ModeConf& record) {
    Bytes out(OrvoLayout::modePayloadBytes);
    OrvoLayout::encodeMode(record, out.data());
    return out;
}
template <>
Bytes encoded(const Orvo::GlobalConf& record) {
    Bytes out(OrvoLayout::globalPayloadBytes);
    OrvoLayout::encodeGlobal(record, out.data());
    return out;
}
template <>
Bytes encoded(const Kesta::ModeConf& record) {
    Bytes out(KestaLayout::modePayloadBytes);
    KestaLayout::encodeMode(record, out.data());
    return out;
}
template <>
Bytes encoded(const Kesta::GlobalConf& record) {
    Bytes out(KestaLayout::globalPayloadBytes);
    KestaLayout::encodeGlobal(record, out.data());
    return out;
}

// Encodes a zero record after `set` has changed it.
template <typename Record>
std::function<Bytes()> encodeWith(std::function<void(Record&)> set) {
    // The setter is captured by value because the returned function runs long after the case table
    // is built. Each run starts from a new zeroed record, so nothing carries over between runs.
    return [set] {
        Record record{};
        set(record);
        return encoded(record);
    };
}

// A bit survives only if decoder and encoder agree on a field for it. A bit in a gap has no field
// and comes back as zero, so callers must pass payloads whose gaps are clear.
Bytes roundTrip(Block block, const Bytes& payload) {
    switch (block) {
    case Block::OrvoMode:
        return encoded(OrvoLayout::decodeMode(payload.data()));
    case Block::OrvoGlobal:
        return encoded(OrvoLayout::decodeGlobal(payload.data()));
    case Block::KestaMode:
        return encoded(KestaLayout::decodeMode(payload.data()));
    case Block::KestaGlobal:
        return encoded(KestaLayout::decodeGlobal(payload.data()));
    }
    return {};
}

// Holds functions rather than finished bytes, so encoding happens inside the running test and not
// while the suite is registered. The name becomes part of the test name and must be unique in the
// table.
struct FieldCase {
    const char* name;
    std::function<Bytes()> encode;
    std::function<Bytes()> expected;
};

class FieldPositions : public ::testing::TestWithParam<FieldCase> {};

TEST_P(FieldPositions, LandOnTheirBits) { EXPECT_EQ(hexOf(GetParam().encode()), hexOf(GetParam().expected())); }

INSTANTIATE_TEST_SUITE_P(
    Dsp, FieldPositions,
    ::
        testing::
            Values(FieldCase{"OrvoInputKeepsThreeBits", encodeWith<Orvo::ModeConf>([](auto& r) { r.input = 0xFF; }),
                             [] {
                                 // 0xFF is cut to its low three bits, so 0x07 is left and bit 3,
                                 // which belongs to another field, stays clear.
                                 return payloadWith(Block::OrvoMode, {{0, 0x07}});
                             }},
                   FieldCase{"OrvoFbcIsBit15", encodeWith<Orvo::ModeConf>([](auto& r) { r.fbc = 1; }),
                             [] {
                                 return payloadWith(Block::OrvoMode, {{1, 0x80}});
                             }},
                   FieldCase{"OrvoGainCodes", encodeWith<Orvo::ModeConf>([](auto& r) {
                                 r.overGainFine = 7;
                                 r.overGainCoarse = 7;
                             }),
                             [] {
                                 // Two three-bit codes fill bits 9 to 14, and six ones from there
                                 // give 0x7E. Both are 7, so this case does not tell which comes
                                 // first; EveryFieldInItsPlace does, with 11 and 48.
                                 return payloadWith(Block::OrvoMode, {{1, 0x7E}});
                             }},
                   FieldCase{"OrvoOverGainIsNotSent", encodeWith<Orvo::ModeConf>([](auto& r) { r.overGain = 49; }),
                             [] { return payloadWith(Block::OrvoMode); }},
                   FieldCase{"OrvoEqDropsHighBits", encodeWith<Orvo::ModeConf>([](auto& r) {
                                 r.eq[0] = 0x1F;
                                 r.eq[11] = 0x03;
                             }),
                             [] {
                                 // An eq entry takes four bits, counted from bit 16: 0x1F loses
                                 // its top bit and gives 0x0F in byte 2, while eq[11] starts at 16
                                 // + 11 * 4 = 60, so its 3 appears as 0x30 in byte 7.
                                 return payloadWith(Block::OrvoMode, {{2, 0x0F}, {7, 0x30}});
                             }},
                   FieldCase{"OrvoLastCrAndNr", encodeWith<Orvo::ModeConf>([](auto& r) {
                                 r.cr[3] = 7;
                                 r.nr = 3;
                             }),
                             [] {
                                 // cr[3] covers bits 73 to 75, giving 0x0E in byte 9, and nr
                                 // covers bits 89 and 90, giving 0x06 in byte 11, right before the
                                 // gap that starts at bit 91.
                                 return payloadWith(Block::OrvoMode, {{9, 0x0E}, {11, 0x06}});
                             }},
                   FieldCase{"OrvoVCStepSize", encodeWith<Orvo::GlobalConf>([](auto& r) { r.VCStepSize = 5; }),
                             [] {
                                 // 5 is 101 in binary and starts at bit 15: the low one is the top
                                 // bit of byte 1, the zero is bit 16 and the high one is bit 17,
                                 // hence 0x80 and 0x02.
                                 return payloadWith(Block::OrvoGlobal, {{1, 0x80}, {2, 0x02}});
                             }},
                   FieldCase{"OrvoInputCalAfterGap", encodeWith<Orvo::GlobalConf>([](auto& r) { r.InputCal = 0x3F; }),
                             [] {
                                 // Bits 0 and 1 are a gap, so the field starts at bit 2 and 0x3F
                                 // << 2 gives 0xFC.
                                 return payloadWith(Block::OrvoGlobal, {{0, 0xFC}});
                             }},
                   FieldCase{
                       "OrvoStartupAcrossByte",
                       encodeWith<Orvo::GlobalConf>(
                           [](auto& r) {
                               r.PGMStartup = 3;
                               r.VcStartUp = 31;
                               r.PowerOnLevel = 3;
                               r.VCBeep = 1;
                           }),
                       [] {
                           // The four values hold ten one bits: eight fill byte 7, and the other
                           // two land on bits 64 and 67 of byte 8. Bits 65 and 66 stay clear
                           // because none of these values reaches them.
                           return payloadWith(Block::OrvoGlobal, {{7, 0xFF}, {8, 0x09}});
                       }},
                   FieldCase{"KestaEq6StartsWord", encodeWith<Kesta::ModeConf>([](auto& r) { r.eq[6] = 31; }),
                             [] { return payloadWith(Block::KestaMode, {{8, 0x1F}}); }},
                   FieldCase{"KestaMpoTK3LeavesBit383", encodeWith<Kesta::ModeConf>([](auto& r) { r.mpoTK[3] = 15; }),
                             [] {
                                 // Four ones at bits 379 to 382 give 0x78. Bit 383 is a gap, which
                                 // is why the next entry starts in byte 48.
                                 return payloadWith(Block::KestaMode, {{47, 0x78}});
                             }},
                   FieldCase{"KestaMpoTK4StartsWord", encodeWith<Kesta::ModeConf>([](auto& r) { r.mpoTK[4] = 15; }),
                             [] {
                                 return payloadWith(Block::KestaMode, {{48, 0x0F}});
                             }},
                   FieldCase{"KestaCompTKAroundGap", encodeWith<Kesta::ModeConf>([](auto& r) {
                                 r.compTK[0] = 31;
                                 r.compTK[1] = 1;
                             }),
                             [] {
                                 // compTK[0] fills bits 280 to 284, bits 285 to 287 are a gap, and
                                 // compTK[1] starts at bit 288, so its 1 is the low bit of byte 36
                                 // and not bit 5 of byte 35.
                                 return payloadWith(Block::KestaMode, {{35, 0x1F}, {36, 0x01}});
                             }},
                   FieldCase{"KestaNegativeKeepsLowBits", encodeWith<Kesta::ModeConf>([](auto& r) { r.pag[0] = -1; }),
                             [] {
                                 // In a signed field -1 is all ones. The four bits kept land in
                                 // the high half of byte 0, and the sign bits must not spill into
                                 // byte 1.
                                 return payloadWith(Block::KestaMode, {{0, 0xF0}});
                             }},
                   FieldCase{
                       "KestaRemoteMixAcrossByte", encodeWith<Kesta::ModeConf>([](auto& r) { r.remoteMixRatio = 31; }),
                       [] {
                           // The five ones start at bit 439, just after the one-bit gap at 438:
                           // one goes to the top of byte 54 and four to the bottom of byte 55.
                           return payloadWith(Block::KestaMode, {{54, 0x80}, {55, 0x0F}});
                       }},
                   FieldCase{"KestaCr7StartsWord", encodeWith<Kesta::ModeConf>([](auto& r) { r.cr[7] = 63; }),
                             [] { return payloadWith(Block::KestaMode, {{20, 0x3F}}); }},
                   FieldCase{"KestaLE3", encodeWith<Kesta::GlobalConf>([](auto& r) { r.LE[3] = 1; }),
                             [] { return payloadWith(Block::KestaGlobal, {{10, 0x02}}); }},
                   FieldCase{"KestaASaveEndsWord", encodeWith<Kesta::GlobalConf>([](auto& r) { r.ASave = 1; }),
                             [] { return payloadWith(Block::KestaGlobal, {{7, 0x80}}); }},
                   FieldCase{
                       "KestaNoiseFltpreset1", encodeWith<Kesta::GlobalConf>([](auto& r) { r.NoiseFltpreset[1] = 7; }),
                       [] {
                           // 0x38 is bits 67 to 69, so entry 1 begins three bits into byte 8.
                           return payloadWith(Block::KestaGlobal, {{8, 0x38}});
                       }}),
    [](const ::testing::TestParamInfo<FieldCase>& info) { return std::string(info.param.name); });

// Every field all ones: exactly the bits outside the documented gaps are set.
template <typename Record>
Bytes allOnes() {
    Record record;
    // Sets uint8_t fields to 0xFF and int32_t fields to -1 without naming them. This relies on the
    // records being plain data; a member such as a string or a smart pointer would be corrupted
    // here.
    std::memset(&record, 0xFF, sizeof record);
    return encoded(record);
}

TEST(BitLayoutsTest, OnlyTheGapsStayZero) {
    // A field that is too narrow leaves an extra zero, and one that spills into a gap sets a bit
    // there, so either shows. Two overlapping fields would not show where others still fill the
    // bits, since all values are ones; the numbered records below cover that.
    EXPECT_EQ(hexOf(allOnes<Orvo::ModeConf>()), hexOf(onesExcept(Block::OrvoMode, {{91, 95}})));
    EXPECT_EQ(hexOf(allOnes<Orvo::GlobalConf>()), hexOf(onesExcept(Block::OrvoGlobal, {{0, 1}, {54, 55}, {68, 71}})));
    EXPECT_EQ(hexOf(allOnes<Kesta::ModeConf>()), hexOf(onesExcept(Block::KestaMode, {{29, 31},
                                                                                     {62, 63},
                                                                                     {94, 95},
                                                                                     {158, 159},
                                                                                     {190, 191},
                                                                                     {285, 287},
                                                                                     {318, 319},
                                                                                     {350, 351},
                                                                                     {383, 383},
                                                                                     {438, 438}})));
    EXPECT_EQ(hexOf(allOnes<Kesta::GlobalConf>()), hexOf(onesExcept(Block::KestaGlobal, {{82, 95}})));
}

// Field k in record order (array elements counted one by one) holds k * 37 + 11; the
// payloads were worked out by hand from the layout tables, so a field moved onto another's
// place shows.
int fieldValue(int k) { return k * 37 + 11; }

// `count` fields of type Word from firstOffset on, numbered from firstIndex.
template <typename Record, typename Word>
Record numbered(int firstIndex, std::size_t firstOffset, int count) {
    Record record{};
    // Writes the fields as raw consecutive words, so the counted run must be contiguous, of one
    // type and in declaration order. Moving, adding or removing a field therefore changes the
    // expected hex.
    auto* at = reinterpret_cast<unsigned char*>(&record) + firstOffset;
    for (int i = 0; i < count; ++i) {
        // A uint8_t field keeps the value modulo 256: number 7 is 270 and is stored as 14. An
        // int32_t field keeps it whole, and the encoder cuts it to the field's width.
        const Word value = static_cast<Word>(fieldValue(firstIndex + i));
        std::memcpy(at + sizeof(Word) * static_cast<std::size_t>(i), &value, sizeof value);
    }
    return record;
}

TEST(BitLayoutsTest, EveryFieldInItsPlace) {
    // The three over-gain fields take numbers 0 to 2 by hand, so the run from input on starts at
    // 3. input gets 122, whose low three bits 010 are the low bits of 0x3A. overGainFine gets 11
    // and shows 011 in bits 9 to 11, inside 0x07; overGainCoarse gets 48 and shows 000 above it.
    Orvo::ModeConf orvoMode = numbered<Orvo::ModeConf, std::uint8_t>(3, offsetof(Orvo::ModeConf, input), 26);
    orvoMode.overGainFine = fieldValue(0);
    orvoMode.overGainCoarse = fieldValue(1);
    orvoMode.overGain = fieldValue(2);
    EXPECT_EQ(hexOf(encoded(orvoMode)), "3A 07 E9 83 2D C7 61 0B D5 19 43 07");
    // Bits 2 to 7 hold 11, the value of number 0, so the first byte is 11 << 2 = 0x2C.
    EXPECT_EQ(hexOf(encoded(numbered<Orvo::GlobalConf, std::uint8_t>(0, 0, 30))), "2C A4 93 93 55 CF 18 34 07");
    EXPECT_EQ(hexOf(encoded(numbered<Kesta::ModeConf, std::int32_t>(0, 0, 96))),
              "FA 94 43 0E 5D 1C 16 2D 1B 14 F5 28 D9 0F D4 C8 17 1F 1A 2B 50 AD FD 24 89 3B E1 2D "
              "C7 61 0B A5 4F E9 83 0D F2 F2 60 16 B0 EA 4F 12 6E E2 96 63 61 0B A5 4F E9 83 95 CB");
    EXPECT_EQ(hexOf(encoded(numbered<Kesta::GlobalConf, std::int32_t>(0, 0, 37))),
              "53 93 3C 54 67 6F 99 9C 3A A3 02 00");
}

// With the field bits all set, a field must come back as its largest unsigned value: the four bits
// of pag[0] give 15, not -1, although the field is signed. overGain has no bits in the payload, so
// the decoder has to leave it at 0.
TEST(BitLayoutsTest, DecodingGivesUnsignedFieldsAndNoOverGain) {
    const Bytes orvo = allOnes<Orvo::ModeConf>();
    const Orvo::ModeConf orvoMode = OrvoLayout::decodeMode(orvo.data());
    EXPECT_EQ(orvoMode.input, 7);
    EXPECT_EQ(orvoMode.eq[11], 15);
    EXPECT_EQ(orvoMode.nr, 3);
    EXPECT_EQ(orvoMode.overGainCoarse, 7);
    EXPECT_EQ(orvoMode.overGain, 0);

    const Bytes kesta = allOnes<Kesta::ModeConf>();
    const Kesta::ModeConf kestaMode = KestaLayout::decodeMode(kesta.data());
    EXPECT_EQ(kestaMode.pag[0], 15);
    EXPECT_EQ(kestaMode.mpoTK[15], 15);
    EXPECT_EQ(kestaMode.lowCutInputFilter, 15);
    EXPECT_EQ(kestaMode.overGain, 0);

    // The bytes of the OrvoVCStepSize case, taken the other way: the 5 has to be put together from
    // two bytes.
    const Bytes global = payloadWith(Block::OrvoGlobal, {{1, 0x80}, {2, 0x02}});
    EXPECT_EQ(OrvoLayout::decodeGlobal(global.data()).VCStepSize, 5);
}

TEST(BitLayoutsTest, PayloadsSurviveDecodeAndEncode) {
    // A fixed seed gives the same payloads in each run, so a failure can be repeated.
    std::mt19937 random(20240611);
    const std::pair<Block, Bytes> masks[] = {
        {Block::OrvoMode, allOnes<Orvo::ModeConf>()},
        {Block::OrvoGlobal, allOnes<Orvo::GlobalConf>()},
        {Block::KestaMode, allOnes<Kesta::ModeConf>()},
        {Block::KestaGlobal, allOnes<Kesta::GlobalConf>()},
    };
    for (const auto& [block, mask] : masks) {
        for (int round = 0; round < 50; ++round) {
            // The all-ones payload serves as a mask: ANDing random bytes into it keeps the gap
            // bits zero. The encoder writes zeros there, so a payload with a gap bit set could not
            // come back equal.
            Bytes payload = mask;
            for (std::uint8_t& byte : payload)
                byte &= static_cast<std::uint8_t>(random());
            ASSERT_EQ(hexOf(roundTrip(block, payload)), hexOf(payload)) << static_cast<int>(block);
        }
    }
}

// The store side, as the reply decoding uses it.
protocol::ReplyItem blockItem(std::uint8_t DI0, const Bytes& payload) {
    protocol::ReplyItem item;
    item.control = 0x91;
    // The length counts the two item bytes as well as the payload, so a 56-byte Kesta mode block
    // gives 58.
    item.length = static_cast<std::uint8_t>(2 + payload.size());
    item.data[0] = DI0;
    item.data[1] = 0x03;
    std::memcpy(item.data + 2, payload.data(), payload.size());
    return item;
}

TEST(BitLayoutsTest, DecodedBlockReplacesTheSlotsRecord) {
    protocol::ReadItemStore store;
    store.chipType = protocol::toInt(protocol::ChipType::Kesta);
    store.modeIndex = 3;
    auto old = std::make_shared<Kesta::ModeConf>();
    std::weak_ptr<Kesta::ModeConf> oldHandle = old;
    // Moving makes the slot the sole owner, so the weak handle expires when the slot lets the old
    // record go; a shared pointer kept here would hold it alive.
    store.modes[3].set(std::move(old));

    const Bytes payload = payloadWith(Block::KestaMode, {{8, 0x1F}});
    ASSERT_EQ(ProtocolTransformed::modeDecode(blockItem(3, payload), store), 0);
    const auto decoded = store.modes[3].get<Kesta::ModeConf>();
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->eq[6], 31);
    EXPECT_TRUE(oldHandle.expired());
    // The slot keeps track of its record's type: asking for a Kesta record as Orvo gives nothing
    // instead of misread memory.
    EXPECT_FALSE(store.modes[3].get<Orvo::ModeConf>());
    for (int slot : {0, 1, 2, 4, 5})
        EXPECT_TRUE(store.modes[slot].empty()) << slot;

    // Kesta modes take DI0 0 to 5, so its global block is 6. 0x02 in byte 10 is bit 81, the place
    // of LE[3].
    const Bytes global = payloadWith(Block::KestaGlobal, {{10, 0x02}});
    ASSERT_EQ(ProtocolTransformed::globalDecode(blockItem(6, global), store), 0);
    EXPECT_EQ(store.global.get<Kesta::GlobalConf>()->LE[3], 1);
}

// A combination of chip type, slot and payload size that both decoders must turn down.
struct RefusedDecode {
    const char* name;
    int chipType;
    int modeIndex;
    int payloadBytes;
};

class RefusedDecodes : public ::testing::TestWithParam<RefusedDecode> {};

TEST_P(RefusedDecodes, StoreNothing) {
    protocol::ReadItemStore store;
    store.chipType = GetParam().chipType;
    store.modeIndex = static_cast<std::uint8_t>(GetParam().modeIndex);
    const protocol::ReplyItem item = blockItem(0, Bytes(static_cast<std::size_t>(GetParam().payloadBytes), 0x11));
    EXPECT_NE(ProtocolTransformed::modeDecode(item, store), 0);
    EXPECT_NE(ProtocolTransformed::globalDecode(item, store), 0);
    for (const protocol::ModeSlot& slot : store.modes)
        EXPECT_TRUE(slot.empty());
    EXPECT_TRUE(store.global.empty());
}

// The sizes also miss the chip's global block (9 bytes for Orvo, 12 for Kesta), since the same
// item goes to globalDecode. In the two slot cases the size is right for a mode, so modeDecode has
// only the slot to object to. The last two cases use 12 bytes, which would fit an Orvo mode or a
// Kesta global, so the chip type is what stops them.
INSTANTIATE_TEST_SUITE_P(
    Dsp, RefusedDecodes,
    ::testing::Values(RefusedDecode{"OrvoShortBlock", protocol::toInt(protocol::ChipType::Orvo), 0, 11},
                      RefusedDecode{"KestaLongBlock", protocol::toInt(protocol::ChipType::Kesta), 0, 57},
                      RefusedDecode{"OrvoSlotOfGlobal", protocol::toInt(protocol::ChipType::Orvo), 5, 12},
                      RefusedDecode{"KestaSlotPastStore", protocol::toInt(protocol::ChipType::Kesta), 0xA0, 56},
                      RefusedDecode{"ZunaHasNoLayout", 1, 0, 12}, RefusedDecode{"UnsetChipType", -1, 0, 12}),
    [](const ::testing::TestParamInfo<RefusedDecode>& info) { return std::string(info.param.name); });

} // namespace
} // namespace DspTest
