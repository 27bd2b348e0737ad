// The Kesta parameter handles on a small configuration: steps, clamps (built-in and
// configured ranges of the fixture "dict.json"), protocol indexes and log lines.
#include "AssistantTestSupport.h"
#include "tests/support/AssistantHandleCase.h"
#include "tests/support/CaseName.h"

#include "FitCore/assistant/Kesta/KestaCRHandle.h"
#include "FitCore/assistant/Kesta/KestaCTHandle.h"
#include "FitCore/assistant/Kesta/KestaEQHandle.h"
#include "FitCore/assistant/Kesta/KestaMPOHandle.h"
#include "FitCore/assistant/Kesta/KestaNRHandle.h"
#include "FitCore/assistant/Kesta/KestaOGHandle.h"
#include "Tools/Protocol/Utils/TransferHelper.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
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
using protocol::Kesta::ModeConf;
using namespace Assistant::Kesta;

// The small configuration: every band field is band index + 1, except where a case says.
ModeConf smallConf() {
    ModeConf conf{};
    for (int i = 0; i < 16; ++i)
        conf.eq[i] = conf.cr[i] = conf.compTK[i] = conf.mpoTK[i] = i + 1;
    conf.overGain = 22;
    conf.overGainFine = 4; // 4 - 6 x 4 + 42 = 22
    conf.overGainCoarse = 4;
    conf.nr = 2;
    return conf;
}

struct HandleCase {
    const char* name;
    const char* type;
    MakeHandle make;
    const char* params;
    const char* val;
    std::function<void(ModeConf&)> before;   // set-up beyond smallConf
    std::function<void(ModeConf&)> expected; // smallConf + before + this
    bool recorded;                           // {0: {0}} in the item's map
    std::vector<std::string> info;           // "function|text" of the "Change:" lines
    const char* error;                       // the err line's class name; empty: none
};

const char kEq[] = "Assistant::Kesta::KestaEQHandle::paramHandle|";
const char kMpo[] = "Assistant::Kesta::KestaMPOHandle::paramHandle|";
const char kCr[] = "Assistant::Kesta::KestaCRHandle::paramHandle|";
const char kCt[] = "Assistant::Kesta::KestaCTHandle::paramHandle|";
const char kOg[] = "Assistant::Kesta::KestaOGHandle::paramHandle|";
const char kNr[] = "Assistant::Kesta::KestaNRHandle::paramHandle|";

std::string recordText(ModeConf conf) {
    rapidjson::Document out;
    TransferHelper::KestaModeToJson(conf, out, false);
    return JsonTools::toJsonText(out) + " fine " + std::to_string(conf.overGainFine) + " coarse " +
           std::to_string(conf.overGainCoarse);
}

std::string line(const char* function, const std::string& text) { return function + text; }

const HandleCase kHandleCases[] = {
    {"eq clamps to the built-in maximum",
     "eq",
     maker<KestaEQHandle>(),
     "[1000]",
     "3",
     [](ModeConf& c) { c.eq[2] = 19; },
     [](ModeConf& c) { c.eq[2] = 20; },
     true,
     {line(kEq, "Change:eq[1000Hz][19 to 20]")},
     ""},
    {"eq band named twice is applied twice",
     "eq",
     maker<KestaEQHandle>(),
     "[250, 250]",
     "2",
     nullptr,
     [](ModeConf& c) { c.eq[0] = 5; },
     true,
     {line(kEq, "Change:eq[250Hz][1 to 3]"), line(kEq, "Change:eq[250Hz][3 to 5]")},
     ""},
    {"eq clamps to the built-in minimum",
     "eq",
     maker<KestaEQHandle>(),
     "[500]",
     "-30",
     nullptr,
     [](ModeConf& c) { c.eq[1] = 0; },
     true,
     {line(kEq, "Change:eq[500Hz][2 to 0]")},
     ""},
    {"eq unchanged value is logged but not recorded",
     "eq",
     maker<KestaEQHandle>(),
     "[250]",
     "5",
     [](ModeConf& c) { c.eq[0] = 20; },
     nullptr,
     false,
     {line(kEq, "Change:eq[250Hz][20 to 20]")},
     ""},
    {"eq bands outside the list or the record change nothing",
     "eq",
     maker<KestaEQHandle>(),
     R"([7800, 1234, "500", 2.5, null, [250]])",
     "3",
     nullptr,
     nullptr,
     false,
     {},
     ""},
    {"eq params not json", "eq", maker<KestaEQHandle>(), "[250", "3", nullptr, nullptr, false, {}, ""},
    {"eq params not an array", "eq", maker<KestaEQHandle>(), R"({"250":1})", "3", nullptr, nullptr, false, {}, ""},
    {"eq params empty", "eq", maker<KestaEQHandle>(), "", "3", nullptr, nullptr, false, {}, ""},
    {"eq step without digits",
     "eq",
     maker<KestaEQHandle>(),
     "[250]",
     "abc",
     nullptr,
     nullptr,
     false,
     {},
     "Assistant::Kesta::KestaEQHandle"},
    {"eq step beyond int",
     "eq",
     maker<KestaEQHandle>(),
     "[250]",
     "99999999999",
     nullptr,
     nullptr,
     false,
     {},
     "Assistant::Kesta::KestaEQHandle"},
    {"eq step with trailing text",
     "eq",
     maker<KestaEQHandle>(),
     "[250]",
     " 2dB",
     nullptr,
     [](ModeConf& c) { c.eq[0] = 3; },
     true,
     {line(kEq, "Change:eq[250Hz][1 to 3]")},
     ""},
    {"eq step at the int limit",
     "eq",
     maker<KestaEQHandle>(),
     "[250]",
     "2147483647",
     nullptr,
     [](ModeConf& c) { c.eq[0] = 20; },
     true,
     {line(kEq, "Change:eq[250Hz][1 to 20]")},
     ""},
    {"mpo clamps to the configured range",
     "mpo",
     maker<KestaMPOHandle>(),
     "[2000, 3000]",
     "-4",
     [](ModeConf& c) { c.mpoTK[6] = 12; },
     [](ModeConf& c) {
         c.mpoTK[4] = 2;
         c.mpoTK[6] = 8;
     },
     true,
     {line(kMpo, "Change:mpo[2000Hz][5 to 2]"), line(kMpo, "Change:mpo[3000Hz][12 to 8]")},
     ""},
    {"mpo configured maximum",
     "mpo",
     maker<KestaMPOHandle>(),
     "[250]",
     "15",
     nullptr,
     [](ModeConf& c) { c.mpoTK[0] = 9; },
     true,
     {line(kMpo, "Change:mpo[250Hz][1 to 9]")},
     ""},
    {"cr is capped at the curve model's highest code",
     "cr",
     maker<KestaCRHandle>(),
     "[1000, 250]",
     "5",
     [](ModeConf& c) { c.cr[2] = 30; },
     [](ModeConf& c) {
         c.cr[2] = 32;
         c.cr[0] = 6;
     },
     true,
     {line(kCr, "Change:cr[1000Hz][30 to 32]"), line(kCr, "Change:cr[250Hz][1 to 6]")},
     ""},
    {"ct single configured value",
     "ct",
     maker<KestaCTHandle>(),
     "[1000, 7500]",
     "1",
     nullptr,
     [](ModeConf& c) {
         c.compTK[2] = 7;
         c.compTK[15] = 7;
     },
     true,
     {line(kCt, "Change:ct[1000Hz][3 to 7]"), line(kCt, "Change:ct[7500Hz][16 to 7]")},
     ""},
    {"og moves the gain codes with it",
     "og",
     maker<KestaOGHandle>(),
     "",
     "5",
     nullptr,
     [](ModeConf& c) {
         c.overGain = 27;
         c.overGainFine = 3; // first code pair of 27: 3 - 6 x 3 + 42
         c.overGainCoarse = 3;
     },
     true,
     {line(kOg, "Change:og[22 to 27]")},
     ""},
    {"og is capped where gain codes end",
     "og",
     maker<KestaOGHandle>(),
     "",
     "100",
     nullptr,
     [](ModeConf& c) {
         c.overGain = 49;
         c.overGainFine = 7;
         c.overGainCoarse = 0;
     },
     true,
     {line(kOg, "Change:og[22 to 49]")},
     ""},
    {"og clamps to the configured minimum",
     "og",
     maker<KestaOGHandle>(),
     "",
     "-100",
     nullptr,
     [](ModeConf& c) {
         c.overGain = 0;
         c.overGainFine = 0;
         c.overGainCoarse = 7;
     },
     true,
     {line(kOg, "Change:og[22 to 0]")},
     ""},
    {"nr clamps to the built-in minimum",
     "nr",
     maker<KestaNRHandle>(),
     "",
     "-10",
     nullptr,
     [](ModeConf& c) { c.nr = 0; },
     true,
     {line(kNr, "Change:nr[2 to 0]")},
     ""},
    {"nr unchanged at the built-in maximum",
     "nr",
     maker<KestaNRHandle>(),
     "",
     "1",
     [](ModeConf& c) { c.nr = 4; },
     nullptr,
     false,
     {line(kNr, "Change:nr[4 to 4]")},
     ""},
    {"nr step text without digits",
     "nr",
     maker<KestaNRHandle>(),
     "",
     "",
     nullptr,
     nullptr,
     false,
     {},
     "Assistant::Kesta::KestaNRHandle"},
};

void PrintTo(const HandleCase& c, std::ostream* os) { *os << c.name; }

class KestaHandleTest : public AssistantTest, public ::testing::WithParamInterface<HandleCase> {};

TEST_P(KestaHandleTest, ChangesClampsRecordsAndLogs) {
    const HandleCase& c = GetParam();
    ModeConf conf = smallConf();
    if (c.before) c.before(conf);
    ModeConf expected = conf;
    if (c.expected) c.expected(expected);

    AssistantItem item = runRule(c.make, c.type, c.params, c.val, conf);

    const ModeConf* result = item.record<ModeConf>();
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(std::memcmp(result, &expected, sizeof expected), 0) << recordText(*result);
    EXPECT_EQ(item.protocolIndexs, (c.recorded ? ProtocolIndexMap{{0, {0}}} : ProtocolIndexMap{}));

    EXPECT_EQ(changeLines(logLines("info")), c.info);
    expectHandleErrors(logLines("error"), "Assistant::Kesta::KestaAssistantBaseHandle", c.error);
}

INSTANTIATE_TEST_SUITE_P(Rules, KestaHandleTest, ::testing::ValuesIn(kHandleCases), CaseName());

TEST_F(AssistantTest, ConfiguredRangeAppliesToItsOwnCallOnly) {
    AssistantItem item;
    item.type = "eq";
    KestaEQHandle handle(item);
    handle.initRange();
    EXPECT_EQ(handle.limitValue(100, "mpo"), 9); // configured 5, 2, 9
    EXPECT_EQ(handle.limitValue(100, "eq"), 20); // built-in again
    EXPECT_EQ(handle.limitValue(-1, "eq"), 0);
    EXPECT_EQ(handle.limitValue(3.5, "eq"), 3.5); // inside: unchanged, truncated by the caller
    EXPECT_EQ(handle.limitValue(1, "ct"), 7);     // a single configured value
}

TEST_F(AssistantTest, HandleWithoutKestaRecordLogsAndChangesNothing) {
    AssistantItem item;
    item.type = "nr";
    item.val = "1";
    KestaNRHandle(item).coreHandle();
    EXPECT_EQ(item.record<ModeConf>(), nullptr);
    EXPECT_EQ(logLines("error"), std::vector<std::string>{"Assistant::Kesta::KestaAssistantBaseHandle::coreHandle|"
                                                          "paramHandle-Assistant::Kesta::KestaNRHandle error"});
}

} // namespace
