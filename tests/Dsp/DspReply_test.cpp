/*
 * Checks how reply bytes are decoded into a ReplyItem, first on their own and then against the
 * request waiting for them. decode judges the bytes alone, while decodeFor also takes the request
 * and turns down a sound reply that belongs to another one; both answer with a DspResult code. A
 * reply is one lead byte, then FE 68, control, L, L data bytes, checksum and 16, so it takes L + 7
 * bytes. The builders replyBytes and modeReport are held against the same kind of hex text.
 */
#include "AidLink/Protocol/Dsp/DspReply.h"

#include "DspTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace DspTest {
namespace {

using protocol::DspFrame;
using protocol::DspReply;
using protocol::FrameRecord;
using protocol::ReplyItem;
namespace DspResult = protocol::DspResult;

// L is 0B, two item bytes and nine payload bytes, so the reply has 18 bytes. The sum from 68 on is
// 1A5, sent as A5.
constexpr const char* orvoGlobalReply = "00 FE 68 91 0B 05 03 11 11 11 11 11 11 11 11 11 A5 16";

struct DecodeCase {
    const char* name;
    const char* bytes;
    int result;
};

class ReplyChecks : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(ReplyChecks, GiveTheirResult) {
    ReplyItem item;
    EXPECT_EQ(decode(hex(GetParam().bytes), item), GetParam().result);
}

// The lead byte may differ from 00, but FE has to come second: decoding does not search for a
// start, so LeadingJunk is BadHead. LengthBeyondBytes claims five data bytes and would need 12
// bytes in all, yet has 9. Bytes behind the claimed end give BadEnd even when the last one is 16,
// as in TwoReplies. RequestControl is a sound frame, but 11 is a request's control.
INSTANTIATE_TEST_SUITE_P(
    Dsp, ReplyChecks,
    ::testing::Values(
        DecodeCase{"ItemReply", orvoGlobalReply, DspResult::Good},
        DecodeCase{"DspError", "00 FE 68 D1 02 00 03 3E 16", DspResult::DspError},
        DecodeCase{"RequestControl", "00 FE 68 11 02 05 03 83 16", DspResult::Unexpected},
        DecodeCase{"AnyLeadByte", "7A FE 68 94 02 04 03 05 16", DspResult::Good},
        DecodeCase{"SixBytes", "00 FE 68 94 00 FC", DspResult::TooShort},
        DecodeCase{"BadStart", "00 FF 68 94 02 04 03 05 16", DspResult::BadHead},
        DecodeCase{"LeadingJunk", "00 00 FE 68 94 02 04 03 05 16", DspResult::BadHead},
        DecodeCase{"LengthBeyondBytes", "00 FE 68 94 05 04 03 05 16", DspResult::TooShort},
        DecodeCase{"BadEnd", "00 FE 68 94 02 04 03 05 17", DspResult::BadEnd},
        DecodeCase{"BadChecksum", "00 FE 68 94 02 04 03 06 16", DspResult::BadChecksum},
        DecodeCase{"TrailingByte", "00 FE 68 94 02 04 03 05 16 00", DspResult::BadEnd},
        // A stale reply and the good one behind it: the last two bytes would pass, the first frame's do not count.
        DecodeCase{"TwoReplies", "00 FE 68 94 02 04 03 05 16 00 FE 68 94 02 04 03 05 16", DspResult::BadEnd}),
    [](const ::testing::TestParamInfo<DecodeCase>& info) { return std::string(info.param.name); });

TEST(DspReplyTest, ModeReportCarriesModeAndLevels) {
    ReplyItem item;
    // A mode report has no item bytes: its data is the mode and then four levels, so L is 5 and
    // reportedLevel(0) reads the second data byte.
    ASSERT_EQ(decode(hex("00 FE 68 9F 05 02 0A 0B 0C 0D 3C 16"), item), DspResult::Good);
    EXPECT_TRUE(DspReply::isModeReport(item.control));
    EXPECT_EQ(item.reportedMode(), 2);
    EXPECT_EQ(item.reportedLevel(0), 10);
    EXPECT_EQ(item.reportedLevel(3), 13);
    const std::uint8_t levels[4] = {10, 11, 12, 13};
    EXPECT_EQ(hexOf(DspReply::modeReport(2, levels)), "00 FE 68 9F 05 02 0A 0B 0C 0D 3C 16");
}

TEST(DspReplyTest, ItemReplyExposesItsPayload) {
    ReplyItem item;
    ASSERT_EQ(decode(hex("00 FE 68 91 06 22 08 56 31 2E 32 10 16"), item), DspResult::Good);
    EXPECT_EQ(item.DI0(), 0x22);
    EXPECT_EQ(item.DI1(), 0x08);
    // The two item bytes are left out of the count: 6 - 2 = 4.
    ASSERT_EQ(item.payloadLength(), 4);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(item.payload()), 4), "V1.2");
    EXPECT_EQ(item.payload()[4], 0); // nothing stale behind the data
    EXPECT_EQ(hexOf(DspReply::replyBytes(0x91, {0x22, 0x08, 'V', '1', '.', '2'})),
              "00 FE 68 91 06 22 08 56 31 2E 32 10 16");
}

// Every byte a reply can name fits the item, whatever L says.
TEST(DspReplyTest, LongestReplyFitsTheItem) {
    // 255 is the largest L a byte can hold: 255 + 7 = 262 bytes in all, 255 - 2 = 253 of them
    // payload, with data[254] as the last byte stored.
    const Bytes reply = DspReply::replyBytes(0x91, Bytes(255, 0xAB));
    ASSERT_EQ(reply.size(), 262u);
    ReplyItem item;
    ASSERT_EQ(decode(reply, item), DspResult::Good);
    EXPECT_EQ(item.payloadLength(), 253);
    EXPECT_EQ(item.data[254], 0xAB);
}

TEST(DspReplyTest, ReplyArrivingInPiecesPassesOnlyWhenWhole) {
    const Bytes reply = hex(orvoGlobalReply);
    const FrameRecord request = DspFrame::readRequest(0x05, 0x03);
    ReplyItem item;
    for (std::size_t n = 0; n < reply.size(); ++n) {
        // Prefixes of 0 to 17 bytes must not pass for an answer, neither a good one nor an error
        // from the DSP.
        const int result = decodeFor(request, Bytes(reply.begin(), reply.begin() + n), item);
        EXPECT_NE(result, DspResult::Good) << n;
        EXPECT_NE(result, DspResult::DspError) << n;
    }
    // Two reads: the first half, then the rest appended to it.
    Bytes held(reply.begin(), reply.begin() + 7);
    // Seven bytes reach up to DI1. L is among them and asks for 18, so the result is TooShort and
    // the held bytes stay useful once the rest is appended.
    EXPECT_EQ(decodeFor(request, held, item), DspResult::TooShort);
    held.insert(held.end(), reply.begin() + 7, reply.end());
    EXPECT_EQ(decodeFor(request, held, item), DspResult::Good);
    EXPECT_EQ(item.payloadLength(), 9);
}

// control, DI0 and DI1 describe the waiting request; reply is what arrives for it.
struct MatchCase {
    const char* name;
    std::uint8_t control;
    std::uint8_t DI0;
    std::uint8_t DI1;
    const char* reply;
    int result;
};

class ReplyMatching : public ::testing::TestWithParam<MatchCase> {};

TEST_P(ReplyMatching, OnlyTheRequestsReplyEndsTheExchange) {
    // readRequest fills in the item bytes, and replacing the control afterwards lets the same
    // builder serve writes and commands.
    FrameRecord request = DspFrame::readRequest(GetParam().DI0, GetParam().DI1);
    request.control = GetParam().control;
    ReplyItem item;
    EXPECT_EQ(decodeFor(request, hex(GetParam().reply), item), GetParam().result);
}

constexpr std::uint8_t read = DspFrame::readControl;
constexpr std::uint8_t write = DspFrame::writeControl;
constexpr std::uint8_t command = DspFrame::commandControl;

// A matching reply has the request's control plus 80 (11 and 91, 14 and 94, 1C and 9C), or plus C0
// for an error (D1, D4), and the same item bytes. With L = 0 there are no item bytes to compare,
// so a bare acknowledgement or error counts as the request's own. A mode report answers the read
// of FF 04 but not that of 05 03. BadChecksumStaysBad matches its request, yet its sum is A6
// instead of A5, and it must be reported as damaged, not as Unexpected.
INSTANTIATE_TEST_SUITE_P(
    Dsp, ReplyMatching,
    ::testing::Values(
        MatchCase{"ReadGood", read, 0x05, 0x03, orvoGlobalReply, DspResult::Good},
        MatchCase{"ReadForeignSlot", read, 0x05, 0x03, "00 FE 68 91 0E 04 03 11 11 11 11 11 11 11 11 11 11 11 11 DA 16",
                  DspResult::Unexpected},
        MatchCase{"ReadForeignItem", read, 0x05, 0x03, "00 FE 68 91 03 05 04 02 07 16", DspResult::Unexpected},
        MatchCase{"ReadGetsAcknowledgement", read, 0x05, 0x03, "00 FE 68 94 02 05 03 06 16", DspResult::Unexpected},
        MatchCase{"ReadGetsModeReport", read, 0x05, 0x03, "00 FE 68 9F 05 02 0A 0B 0C 0D 3C 16", DspResult::Unexpected},
        MatchCase{"ModeSelectionGetsModeReport", read, 0xFF, 0x04, "00 FE 68 9F 05 02 0A 0B 0C 0D 3C 16",
                  DspResult::Good},
        MatchCase{"ReadLevel", read, 0x03, 0x04, "00 FE 68 91 03 03 04 07 0A 16", DspResult::Good},
        MatchCase{"ReadDspError", read, 0x05, 0x03, "00 FE 68 D1 02 05 03 43 16", DspResult::DspError},
        MatchCase{"ReadForeignDspError", read, 0x05, 0x03, "00 FE 68 D1 02 04 03 42 16", DspResult::Unexpected},
        MatchCase{"ReadBareDspError", read, 0x05, 0x03, "00 FE 68 D1 00 39 16", DspResult::DspError},
        MatchCase{"WriteGood", write, 0x04, 0x03, "00 FE 68 94 02 04 03 05 16", DspResult::Good},
        MatchCase{"WriteBareAcknowledgement", write, 0x04, 0x03, "00 FE 68 94 00 FC 16", DspResult::Good},
        MatchCase{"WriteForeignAcknowledgement", write, 0x04, 0x03, "00 FE 68 94 02 05 03 06 16",
                  DspResult::Unexpected},
        MatchCase{"WriteGetsStaleItemReply", write, 0x04, 0x03,
                  "00 FE 68 91 0E 04 03 00 00 00 00 00 00 00 00 00 00 00 00 0E 16", DspResult::Unexpected},
        MatchCase{"WriteDspError", write, 0x04, 0x03, "00 FE 68 D4 02 04 03 45 16", DspResult::DspError},
        MatchCase{"CommandGood", command, 0xC3, 0x00, "00 FE 68 9C 02 C3 00 C9 16", DspResult::Good},
        MatchCase{"BadChecksumStaysBad", read, 0x05, 0x03, "00 FE 68 91 0B 05 03 11 11 11 11 11 11 11 11 11 A6 16",
                  DspResult::BadChecksum}),
    [](const ::testing::TestParamInfo<MatchCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace DspTest
