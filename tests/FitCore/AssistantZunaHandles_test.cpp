// The Zuna parameter handles on a small configuration: steps, clamps (built-in and configured
// ranges of the fixture "dict.json"), the program chosen by the mode, protocol indexes and
// log lines.
#include "AssistantTestSupport.h"
#include "tests/support/AssistantHandleCase.h"
#include "tests/support/CaseName.h"

#include "FitCore/assistant/Zuna/ZunaAGCOHandle.h"
#include "FitCore/assistant/Zuna/ZunaEQHandle.h"
#include "FitCore/assistant/Zuna/ZunaLLGHandle.h"
#include "FitCore/assistant/Zuna/ZunaLT64Handle.h"
#include "FitCore/assistant/Zuna/ZunaLTHandle.h"
#include "FitCore/assistant/Zuna/ZunaRLHandle.h"
#include "FitCore/assistant/Zuna/ZunaSRHandle.h"
#include "FitCore/assistant/Zuna/ZunaSTHandle.h"
#include "FitCore/assistant/Zuna/ZunaURHandle.h"
#include "Tools/Protocol/Utils/TransferHelper.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using AssistantHandleCase::changeLines;
using AssistantHandleCase::expectHandleErrors;
using AssistantHandleCase::MakeHandle;
using AssistantHandleCase::maker;
using AssistantHandleCase::runRule;
using AssistantTestSupport::AssistantTest;
using protocol::Zuna::stHearAidConfig;
using protocol::Zuna::stProgramConfig;
using namespace Assistant::Zuna;

// Every program alike, so that a change to the wrong one shows. Band b: threshold 55 + b
// (band 9, 4500 Hz, is the last at 64), gain 20 + b.
std::unique_ptr<stHearAidConfig> smallConf() {
    auto conf = std::make_unique<stHearAidConfig>();
    // Clears every byte, padding included, because the tests compare whole records and programs
    // with memcmp.
    std::memset(conf.get(), 0, sizeof *conf);
    for (stProgramConfig& p : conf->program) {
        for (int b = 0; b < Assistant::kBandListSize; ++b) {
            // Puts the border between bands 9 and 10, at 64 and 65. The "lt64" rule moves the gain
            // up to 64 and the threshold above it, so neighbouring bands cover both branches.
            p.wdrc[b].lower_threshold = 55 + b;
            p.wdrc[b].low_level_gain = 20 + b;
            p.wdrc[b].squelch_threshold = 30;
            // Equal to the lower end of the configured "sr" range once converted, 1 / 2 = 0.5, so
            // a downward step must leave it unchanged.
            p.wdrc[b].squelch_ratio = 0.5f;
            // Leaves room on both sides: the cases reach the limit of -24 below and the configured
            // maximum of -2 above.
            p.wdrc[b].agco = -10;
            p.eq[b] = -20;
        }
        p.afc_mag_count = 10;
        p.denoise_coeff = 3;
    }
    return conf;
}

using Change = std::function<void(stProgramConfig&)>;

// One rule with its set-up and its expected effects on the record, the protocol indexes and the
// log. A null function means no set-up or no change.
struct HandleCase {
    const char* name;
    const char* type;
    MakeHandle make;
    const char* params;
    const char* val;
    // Edits program kMode whatever the mode member says, so the cases with another mode leave it
    // null.
    Change before;                 // set-up of program kMode beyond smallConf
    // The test applies this to the program at the case's mode. It has to be null when that mode
    // lies outside the record, because the mode is used as an array index.
    Change expected;               // what the rule changes in program kMode
    // Protocol index to the entries changed in it. Band rules under 25 name the bands, while "eq",
    // "ur" and "rl" name entry 0 alone.
    ProtocolIndexMap recorded;     // the item's map
    // The test puts the function name in front, looked up by type in kFunctions.
    std::vector<std::string> info; // "Change:" texts, after the handle's function name
    const char* error;             // the err line's class name; empty: none
    // The default for cases that end before this member; it has to stay equal to kMode, which
    // "before" relies on.
    int mode = 2;
};

// Not program 0, so a handle that ignores the mode and takes the first program fails.
constexpr int kMode = 2;

// Band rules name frequencies; one that is not in the handle's list is skipped without an error or
// a log line. A step that cannot be used, or a mode outside the record, gives an error line and
// leaves the record and the index map untouched.
const HandleCase kHandleCases[] = {
    {"llg clamps to the built-in maximum and skips unknown bands",
     "llg",
     maker<ZunaLLGHandle>(),
     "[1000, 1234]",
     "5",
     [](stProgramConfig& p) { p.wdrc[2].low_level_gain = 38; },
     [](stProgramConfig& p) { p.wdrc[2].low_level_gain = 40; },
     {{25, {2}}},
     {"Change:llg[1000Hz][38 to 40]"},
     ""},
    {"llg list has 125 and 7800 but no 250",
     "llg",
     maker<ZunaLLGHandle>(),
     "[250, 125, 7800]",
     "-3",
     nullptr,
     [](stProgramConfig& p) {
         // 125 Hz is band 0: 20 - 3 = 17. The 250 Hz named before it has no band and leaves no
         // trace in the log or the indexes.
         p.wdrc[0].low_level_gain = 17;
         // 7800 Hz is band 16, whose gain starts at 20 + 16 = 36.
         p.wdrc[16].low_level_gain = 33;
     },
     {{25, {0, 16}}},
     {"Change:llg[125Hz][20 to 17]", "Change:llg[7800Hz][36 to 33]"},
     ""},
    {"llg step without digits",
     "llg",
     maker<ZunaLLGHandle>(),
     "[1000]",
     "abc",
     nullptr,
     nullptr,
     {},
     {},
     "Assistant::Zuna::ZunaLLGHandle"},
    {"eq records the group as entry 0",
     "eq",
     maker<ZunaEQHandle>(),
     "[500, 1000]",
     "-3",
     nullptr,
     [](stProgramConfig& p) { p.eq[1] = p.eq[2] = -23; },
     {{28, {0}}},
     {"Change:eq[500Hz][-20 to -23]", "Change:eq[1000Hz][-20 to -23]"},
     ""},
    {"eq clamps to the built-in maximum",
     "eq",
     maker<ZunaEQHandle>(),
     "[125]",
     "30",
     nullptr,
     [](stProgramConfig& p) { p.eq[0] = 0; },
     {{28, {0}}},
     {"Change:eq[125Hz][-20 to 0]"},
     ""},
    {"agco below the aid's limit is stored at the limit",
     "agco",
     maker<ZunaAGCOHandle>(),
     "[500]",
     "-30",
     nullptr,
     [](stProgramConfig& p) { p.wdrc[1].agco = -24; },
     {{25, {1}}},
     {"Change:agco[500Hz][-10 to -24]"},
     ""},
    {"agco clamps to the configured maximum",
     "agco",
     maker<ZunaAGCOHandle>(),
     "[500]",
     "20",
     nullptr,
     [](stProgramConfig& p) { p.wdrc[1].agco = -2; },
     {{25, {1}}},
     {"Change:agco[500Hz][-10 to -2]"},
     ""},
    {"st clamps to the built-in maximum",
     "st",
     maker<ZunaSTHandle>(),
     "[125, 500]",
     "15",
     nullptr,
     [](stProgramConfig& p) { p.wdrc[0].squelch_threshold = p.wdrc[1].squelch_threshold = 40; },
     {{25, {0, 1}}},
     {"Change:st[125Hz][30 to 40]", "Change:st[500Hz][30 to 40]"},
     ""},
    {"st clamps to the built-in minimum",
     "st",
     maker<ZunaSTHandle>(),
     "[7500]",
     "-15",
     nullptr,
     [](stProgramConfig& p) { p.wdrc[15].squelch_threshold = 20; },
     {{25, {15}}},
     {"Change:st[7500Hz][30 to 20]"},
     ""},
    {"lt clamps to the configured range",
     "lt",
     maker<ZunaLTHandle>(),
     "[2000, 125]",
     "10",
     nullptr,
     [](stProgramConfig& p) {
         // 59 + 10 = 69 is held at the configured 60, not at the built-in 70. The log lists this
         // band first, as params does, while the recorded set is sorted as {0, 4}.
         p.wdrc[4].lower_threshold = 60;
         p.wdrc[0].lower_threshold = 60;
     },
     {{25, {0, 4}}},
     {"Change:lt[2000Hz][59 to 60]", "Change:lt[125Hz][55 to 60]"},
     ""},
    {"lt64 at threshold 64 changes the gain within the gain range",
     "lt64",
     maker<ZunaLT64Handle>(),
     "[4500]",
     "5",
     nullptr,
     [](stProgramConfig& p) { p.wdrc[9].low_level_gain = 34; },
     {{25, {9}}},
     {"Change:llg,index:4500[29 to 34]"},
     ""},
    {"lt64 never lifts a gain to the thresholds' minimum",
     "lt64",
     maker<ZunaLT64Handle>(),
     "[2500]",
     "5",
     [](stProgramConfig& p) {
         // A threshold of 60 makes the rule work on the gain. The gain of 30 lies far below the
         // range of the thresholds, so clamping it with that range would lift it to 50 or more
         // instead of giving 30 + 5 = 35.
         p.wdrc[5].lower_threshold = 60;
         p.wdrc[5].low_level_gain = 30;
     },
     [](stProgramConfig& p) { p.wdrc[5].low_level_gain = 35; },
     {{25, {5}}},
     {"Change:llg,index:2500[30 to 35]"},
     ""},
    {"lt64 gain clamps to the gain's maximum",
     "lt64",
     maker<ZunaLT64Handle>(),
     "[125]",
     "30",
     nullptr,
     [](stProgramConfig& p) { p.wdrc[0].low_level_gain = 40; },
     {{25, {0}}},
     {"Change:llg,index:125[20 to 40]"},
     ""},
    {"lt64 at threshold 65 changes the threshold within the configured lt range",
     "lt64",
     maker<ZunaLT64Handle>(),
     "[5000]",
     "5",
     nullptr,
     [](stProgramConfig& p) { p.wdrc[10].lower_threshold = 60; },
     {{25, {10}}},
     {"Change:lt,index:5000[65 to 60]"},
     ""},
    {"lt64 per band on both sides",
     "lt64",
     maker<ZunaLT64Handle>(),
     "[4500, 5000]",
     "-100",
     nullptr,
     [](stProgramConfig& p) {
         // Threshold 64 selects the gain: 29 - 100 = -71 is held at the gain's minimum of 0.
         p.wdrc[9].low_level_gain = 0;
         // Threshold 65 selects the threshold: 65 - 100 = -35 is held at the configured minimum of
         // 55. One rule can thus change different members in different bands.
         p.wdrc[10].lower_threshold = 55;
     },
     {{25, {9, 10}}},
     {"Change:llg,index:4500[29 to 0]", "Change:lt,index:5000[65 to 55]"},
     ""},
    {"sr a change below 1 is recorded",
     "sr",
     maker<ZunaSRHandle>(),
     "[1000]",
     "0.2",
     nullptr,
     [](stProgramConfig& p) { p.wdrc[2].squelch_ratio = 0.7f; },
     {{25, {2}}},
     {"Change:sr[1000Hz][0.5 to 0.699999988079071]"},
     ""},
    {"sr clamps through the converted range",
     "sr",
     maker<ZunaSRHandle>(),
     "[1000]",
     "1",
     nullptr,
     [](stProgramConfig& p) { p.wdrc[2].squelch_ratio = 0.8f; },
     {{25, {2}}},
     {"Change:sr[1000Hz][0.5 to 0.800000011920929]"},
     ""},
    {"sr at the converted minimum is unchanged",
     "sr",
     maker<ZunaSRHandle>(),
     "[1000]",
     "-1",
     nullptr,
     nullptr,
     {},
     {"Change:sr[1000Hz][0.5 to 0.5]"},
     ""},
    {"sr step that is not a number",
     "sr",
     maker<ZunaSRHandle>(),
     "[1000]",
     "x",
     nullptr,
     nullptr,
     {},
     {},
     "Assistant::Zuna::ZunaSRHandle"},
    {"sr step that is not finite",
     "sr",
     maker<ZunaSRHandle>(),
     "[1000]",
     "nan",
     nullptr,
     nullptr,
     {},
     {},
     "Assistant::Zuna::ZunaSRHandle"},
    {"ur clamps to the built-in maximum",
     "ur",
     maker<ZunaURHandle>(),
     "",
     "100",
     nullptr,
     [](stProgramConfig& p) { p.afc_mag_count = 64; },
     {{29, {0}}},
     {"Change:ur[10 to 64]"},
     ""},
    {"ur clamps to the built-in minimum",
     "ur",
     maker<ZunaURHandle>(),
     "",
     "-100",
     nullptr,
     [](stProgramConfig& p) { p.afc_mag_count = 4; },
     {{29, {0}}},
     {"Change:ur[10 to 4]"},
     ""},
    {"rl decimal step",
     "rl",
     maker<ZunaRLHandle>(),
     "",
     "1.7",
     nullptr,
     [](stProgramConfig& p) { p.denoise_coeff = 4; },
     {{26, {0}}},
     {"Change:rl[3 to 4]"},
     ""},
    {"rl sum is truncated",
     "rl",
     maker<ZunaRLHandle>(),
     "",
     "-0.5",
     nullptr,
     [](stProgramConfig& p) { p.denoise_coeff = 2; },
     {{26, {0}}},
     {"Change:rl[3 to 2]"},
     ""},
    {"rl fraction that truncates away",
     "rl",
     maker<ZunaRLHandle>(),
     "",
     "0.9",
     nullptr,
     nullptr,
     {},
     {"Change:rl[3 to 3]"},
     ""},
    {"rl clamps to the built-in maximum",
     "rl",
     maker<ZunaRLHandle>(),
     "",
     "1e300",
     nullptr,
     [](stProgramConfig& p) { p.denoise_coeff = 10; },
     {{26, {0}}},
     {"Change:rl[3 to 10]"},
     ""},
    {"rl step that is not finite",
     "rl",
     maker<ZunaRLHandle>(),
     "",
     "-inf",
     nullptr,
     nullptr,
     {},
     {},
     "Assistant::Zuna::ZunaRLHandle"},
    {"mode selects the program",
     "ur",
     maker<ZunaURHandle>(),
     "",
     "1",
     nullptr,
     [](stProgramConfig& p) { p.afc_mag_count = 11; },
     {{29, {0}}},
     {"Change:ur[10 to 11]"},
     "",
     0},
    {"mode beyond the record changes nothing",
     "ur",
     maker<ZunaURHandle>(),
     "",
     "1",
     nullptr,
     nullptr,
     {},
     {},
     "Assistant::Zuna::ZunaURHandle",
     protocol::Zuna::kProgramSlots},
    {"negative mode changes nothing",
     "llg",
     maker<ZunaLLGHandle>(),
     "[1000]",
     "1",
     nullptr,
     nullptr,
     {},
     {},
     "Assistant::Zuna::ZunaLLGHandle",
     -1},
};

// Rule type to handle class, for the function part of the expected log lines. A new type in
// kHandleCases that expects lines needs an entry, since at() throws std::out_of_range for an
// unknown key.
const std::map<std::string, std::string> kFunctions = {
    {"llg", "Assistant::Zuna::ZunaLLGHandle"},   {"eq", "Assistant::Zuna::ZunaEQHandle"},
    {"agco", "Assistant::Zuna::ZunaAGCOHandle"}, {"st", "Assistant::Zuna::ZunaSTHandle"},
    {"lt", "Assistant::Zuna::ZunaLTHandle"},     {"lt64", "Assistant::Zuna::ZunaLT64Handle"},
    {"sr", "Assistant::Zuna::ZunaSRHandle"},     {"ur", "Assistant::Zuna::ZunaURHandle"},
    {"rl", "Assistant::Zuna::ZunaRLHandle"},
};

// GoogleTest prints a failing case by its name through this overload rather than as bytes.
void PrintTo(const HandleCase& c, std::ostream* os) { *os << c.name; }

class ZunaHandleTest : public AssistantTest, public ::testing::WithParamInterface<HandleCase> {};

// Builds the expected record from the same start as the input and applies only the change of the
// case, so any other difference in the result is an unwanted write.
TEST_P(ZunaHandleTest, ChangesClampsRecordsAndLogs) {
    const HandleCase& c = GetParam();
    std::unique_ptr<stHearAidConfig> conf = smallConf();
    if (c.before) c.before(conf->program[kMode]);
    // Copied after the set-up, so that what "before" did is part of both records and does not
    // count as a change.
    auto expected = std::make_unique<stHearAidConfig>(*conf);
    // Uses the mode of the case and not kMode, so that the case with mode 0 expects its change in
    // program 0.
    if (c.expected) c.expected(expected->program[c.mode]);

    AssistantItem item = runRule(c.make, c.type, c.params, c.val, *conf, c.mode);

    const stHearAidConfig* result = item.record<stHearAidConfig>();
    ASSERT_NE(result, nullptr);
    // Compares program by program first, so that a failure names the program that differs.
    for (int p = 0; p < protocol::Zuna::kProgramSlots; ++p) {
        EXPECT_EQ(std::memcmp(&result->program[p], &expected->program[p], sizeof(stProgramConfig)), 0)
            << "program " << p;
    }
    // Covers the members outside the programs as well, which the loop does not reach.
    EXPECT_EQ(std::memcmp(result, expected.get(), sizeof *result), 0);
    // A clamped result equal to the old value must not be recorded, even though its "Change:" line
    // is logged, as for "sr" from 0.5 to 0.5.
    EXPECT_EQ(item.protocolIndexs, c.recorded);

    std::vector<std::string> lines;
    for (const std::string& text : c.info)
        lines.push_back(kFunctions.at(c.type) + "::paramHandle|" + text);
    EXPECT_EQ(changeLines(logLines("info")), lines);
    expectHandleErrors(logLines("error"), "Assistant::Zuna::ZunaAssistantBaseHandle", c.error);
}

INSTANTIATE_TEST_SUITE_P(Rules, ZunaHandleTest, ::testing::ValuesIn(kHandleCases), CaseName());

// Without configured ranges: "lt64" and "lt" keep 50..70, "sr" clamps to 1/2.8..1.
TEST_F(AssistantTest, ZunaBuiltInRangesWithoutConfiguredOnes) {
    // Overwrites the copy made by SetUp before the first rule runs, while the configuration holder
    // has read nothing yet. The temporary stream is closed at the end of the statement, so the
    // text is on disk by then.
    std::ofstream(root_ / "conf" / "dict.json") << "[]";
    struct Case {
        MakeHandle make;
        const char* type;
        const char* params;
        const char* val;
        // Looks at a single member of program kMode, as only the clamp limit matters here.
        std::function<bool(const stProgramConfig&)> holds;
    };
    // The steps overshoot the limits: band 10 starts at 65, so +10 gives 75, held at 70, and -20
    // gives 45, held at 50. "lt" on band 0 goes from 55 to 35 and is held at 50. The ratio of 0.5
    // ends at 1 / 2.8 or at 1, and "agco" at -24.
    const Case cases[] = {
        {maker<ZunaLT64Handle>(), "lt64", "[5000]", "10",
         [](const stProgramConfig& p) { return p.wdrc[10].lower_threshold == 70; }},
        {maker<ZunaLT64Handle>(), "lt64", "[5000]", "-20",
         [](const stProgramConfig& p) { return p.wdrc[10].lower_threshold == 50; }},
        {maker<ZunaLTHandle>(), "lt", "[125]", "-20",
         [](const stProgramConfig& p) { return p.wdrc[0].lower_threshold == 50; }},
        {maker<ZunaSRHandle>(), "sr", "[125]", "-1",
         [](const stProgramConfig& p) { return p.wdrc[0].squelch_ratio == static_cast<float>(1 / 2.8); }},
        {maker<ZunaSRHandle>(), "sr", "[125]", "2",
         [](const stProgramConfig& p) { return p.wdrc[0].squelch_ratio == 1.0f; }},
        {maker<ZunaAGCOHandle>(), "agco", "[125]", "-30",
         [](const stProgramConfig& p) { return p.wdrc[0].agco == -24; }},
    };
    std::unique_ptr<stHearAidConfig> conf = smallConf();
    for (const Case& c : cases) {
        AssistantItem item = runRule(c.make, c.type, c.params, c.val, *conf, kMode);
        // Ends the test before the predicate reads through a null pointer.
        ASSERT_NE(item.record<stHearAidConfig>(), nullptr);
        EXPECT_TRUE(c.holds(item.record<stHearAidConfig>()->program[kMode])) << c.type << " " << c.val;
    }
    // Missing configured ranges are no error; the built-in ones apply without an error line.
    EXPECT_TRUE(logLines("error").empty());
}

TEST_F(AssistantTest, ZunaRatioConversionTurnsTheRangeAround) {
    AssistantItem item;
    item.type = "sr";
    ZunaSRHandle handle(item);
    // Comes before the limitValue calls, which depend on the range set here.
    handle.initRange();
    // The conversion is the reciprocal, so the larger configured number becomes the smaller ratio.
    EXPECT_DOUBLE_EQ(handle.convertValue(2.8), 1 / 2.8);
    // Zero is answered with zero instead of being divided by.
    EXPECT_EQ(handle.convertValue(0), 0);
    // 1 / 2 = 0.5 becomes the lower end and 1 / 1.25 = 0.8 the upper one. Without swapping the
    // ends, the minimum would be above the maximum; 0.6 lies inside and must come back unchanged.
    EXPECT_EQ(handle.limitValue(0.6, "sr"), 0.6); // configured 1.25..2: 0.5..0.8
    // Above the range, so the converted smaller number, 0.8, is the limit.
    EXPECT_EQ(handle.limitValue(0.9, "sr"), 0.8);
    // Below the range, so the converted larger number, 0.5, is the limit.
    EXPECT_EQ(handle.limitValue(0.1, "sr"), 0.5);
}

} // namespace
