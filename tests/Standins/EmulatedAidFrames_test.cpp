// The emulated aid's own frames against frames worked out by hand, without the library.
#include "Standins/Dongle/aid/AidFrame.h"
#include "Standins/Dongle/aid/EmulatedAid.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace StandinsTest {
namespace {

using Standins::AidFamily;
using Standins::AidFrame;
using Standins::Bytes;
using Standins::EmulatedAid;

Bytes hex(const std::string& text) {
    Bytes out;
    std::string digits;
    for (char c : text)
        if (!std::isspace(static_cast<unsigned char>(c))) digits += c;
    for (std::size_t i = 0; i + 1 < digits.size(); i += 2)
        out.push_back(static_cast<std::uint8_t>(std::stoul(digits.substr(i, 2), nullptr, 16)));
    return out;
}

void noSetup(EmulatedAid&) {}
void modeTwoLevelsTenToThirteen(EmulatedAid& aid) { aid.setMode(2, {10, 11, 12, 13}); }

struct Exchange {
    const char* name;
    AidFamily family;
    void (*setup)(EmulatedAid&);
    const char* request;
    const char* reply;
};

class AidAnswers : public ::testing::TestWithParam<Exchange> {};

TEST_P(AidAnswers, WithTheReplyWorkedOutByHand) {
    EmulatedAid aid(GetParam().family, 0);
    GetParam().setup(aid);
    EXPECT_EQ(aid.answer(hex(GetParam().request)), hex(GetParam().reply));
    EXPECT_EQ(aid.refusedFrames(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    EmulatedAid, AidAnswers,
    ::testing::Values(
        Exchange{"OrvoGlobalBlock", AidFamily::Orvo, noSetup, "FE 68 11 02 05 03 83 16",
                 "00 FE 68 91 0B 05 03 00 00 00 00 00 00 00 00 00 0C 16"},
        Exchange{"OrvoModeSlot0", AidFamily::Orvo, noSetup, "FE 68 11 02 00 03 7E 16",
                 "00 FE 68 91 0E 00 03 00 00 00 00 00 00 00 00 00 00 00 00 0A 16"},
        Exchange{"KestaGlobalBlock", AidFamily::Kesta, noSetup, "FE 68 11 02 06 03 84 16",
                 "00 FE 68 91 0E 06 03 00 00 00 00 00 00 00 00 00 00 00 00 10 16"},
        Exchange{"OrvoHasNoSlot6", AidFamily::Orvo, noSetup, "FE 68 11 02 06 03 84 16", "00 FE 68 D1 02 06 03 44 16"},
        Exchange{"AllModeSelection", AidFamily::Orvo, modeTwoLevelsTenToThirteen, "FE 68 11 02 FF 04 7E 16",
                 "00 FE 68 91 07 FF 04 02 0A 0B 0C 0D 33 16"},
        Exchange{"UnknownModeSelection", AidFamily::Orvo, noSetup, "FE 68 11 02 05 04 84 16",
                 "00 FE 68 D1 02 05 04 44 16"},
        Exchange{"KestaSeries", AidFamily::Kesta, noSetup, "FE 68 11 02 00 08 83 16",
                 "00 FE 68 91 07 00 08 4B 65 73 74 61 00 16"},
        Exchange{"KestaEarRead", AidFamily::Kesta, noSetup, "FE 68 11 02 80 05 00 16", "00 FE 68 91 03 80 05 00 81 16"},
        Exchange{"OrvoHasNoEar", AidFamily::Orvo, noSetup, "FE 68 11 02 80 05 00 16", "00 FE 68 D1 02 80 05 C0 16"},
        Exchange{"Command", AidFamily::Orvo, noSetup, "FE 68 1C 02 01 00 87 16", "00 FE 68 9C 02 01 00 07 16"},
        Exchange{"UnknownCommand", AidFamily::Kesta, noSetup, "FE 68 1C 02 07 00 8D 16", "00 FE 68 DC 02 07 00 4D 16"},
        Exchange{"OrvoTrialGlobalOfWrongSize", AidFamily::Orvo, noSetup,
                 "FE 68 14 0A 85 03 01 02 03 04 05 06 07 08 32 16", "00 FE 68 D4 02 85 03 C6 16"},
        Exchange{"OrvoEarWrite", AidFamily::Orvo, noSetup, "FE 68 14 03 80 05 01 05 16", "00 FE 68 D4 02 80 05 C3 16"}),
    [](const ::testing::TestParamInfo<Exchange>& info) { return std::string(info.param.name); });

TEST(EmulatedAid, KeepsWhatAGoodWriteCarries) {
    EmulatedAid orvo(AidFamily::Orvo, 0);
    EXPECT_EQ(orvo.answer(hex("FE 68 14 0B 85 03 01 02 03 04 05 06 07 08 09 3C 16")),
              hex("00 FE 68 94 02 85 03 86 16"));
    EXPECT_EQ(orvo.block(orvo.globalSlot()), hex("01 02 03 04 05 06 07 08 09"));
    EXPECT_EQ(orvo.answer(hex("FE 68 11 02 05 03 83 16")),
              hex("00 FE 68 91 0B 05 03 01 02 03 04 05 06 07 08 09 39 16"));

    EmulatedAid kesta(AidFamily::Kesta, 0);
    EXPECT_EQ(kesta.answer(hex("FE 68 14 03 80 05 01 05 16")), hex("00 FE 68 94 02 80 05 83 16"));
    EXPECT_EQ(kesta.ear(), 1);
}

TEST(EmulatedAid, SendsTheModeReportWorkedOutByHand) {
    EmulatedAid aid(AidFamily::Kesta, 1);
    aid.setMode(2, {10, 11, 12, 13});
    EXPECT_EQ(aid.modeReport(), hex("00 FE 68 9F 05 02 0A 0B 0C 0D 3C 16"));
}

struct Refused {
    const char* name;
    const char* frame;
};

class AidIgnores : public ::testing::TestWithParam<Refused> {};

TEST_P(AidIgnores, AFrameThatFailsItsChecks) {
    EmulatedAid aid(AidFamily::Orvo, 0);
    EXPECT_TRUE(aid.answer(hex(GetParam().frame)).empty());
    EXPECT_EQ(aid.refusedFrames(), 1u);
    EXPECT_TRUE(aid.requests().empty());
}

INSTANTIATE_TEST_SUITE_P(EmulatedAid, AidIgnores,
                         ::testing::Values(Refused{"Checksum", "FE 68 11 02 05 03 84 16"},
                                           Refused{"EndByte", "FE 68 11 02 05 03 83 17"},
                                           Refused{"Head", "FE 69 11 02 05 03 84 16"},
                                           Refused{"ByteBehindTheEnd", "FE 68 11 02 05 03 83 16 00"},
                                           Refused{"LengthBelowTheItem", "FE 68 11 01 05 7F 16"},
                                           Refused{"Truncated", "FE 68 11 02 05 03 83"}),
                         [](const ::testing::TestParamInfo<Refused>& info) { return std::string(info.param.name); });

TEST(AidFrame, CutsRequestsOutOfPendingBytes) {
    struct Case {
        const char* pending;
        std::size_t length;
    } cases[] = {
        {"", 0},
        {"FE 68 11", 0},
        {"FE 68 11 02 05 03 83", 0},
        {"FE 68 11 02 05 03 83 16", 8},
        {"FE 68 11 02 05 03 83 16 FE 68", 8},
        {"FE 68 14 03 80 05 01 05 16", 9},
        {"41 54 0D 0A", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AidFrame::requestLength(hex(c.pending)), c.length) << c.pending;
}

} // namespace
} // namespace StandinsTest
