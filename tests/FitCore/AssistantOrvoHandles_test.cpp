// The Orvo parameter handles, run directly and through an Orvo factory that is given rules
// (the family has none of its own): steps, clamps, byte stores and log lines.
#include "AssistantTestSupport.h"
#include "tests/support/AssistantHandleCase.h"
#include "tests/support/CaseName.h"

#include "FitCore/assistant/Orvo/OrvoAssistantFactory.h"
#include "FitCore/assistant/Orvo/OrvoCRHandle.h"
#include "FitCore/assistant/Orvo/OrvoEQHandle.h"
#include "FitCore/assistant/Orvo/OrvoMPOHandle.h"
#include "FitCore/assistant/Orvo/OrvoNRHandle.h"
#include "FitCore/assistant/Orvo/OrvoOGHandle.h"
#include "Tools/Protocol/Utils/TransferHelper.h"

#include <gtest/gtest.h>

#include <cstdlib>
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
using protocol::Orvo::ModeConf;
using namespace Assistant::Orvo;

// Starting point of the table cases below. The values sit close to the limits, so small steps
// reach a clamp, and each "eq" entry differs from the others, so the old value in a log line shows
// which band was touched: 250 Hz reads 1, 4250 Hz reads 9, 7250 Hz reads 12.
ModeConf smallConf() {
    // Members not set below start at zero, so a rule that writes outside its own member shows in
    // the memcmp of the whole record.
    ModeConf conf{};
    for (int i = 0; i < 12; ++i)
        conf.eq[i] = static_cast<uint8_t>(i + 1);
    // Channel 1 lies one below the maximum of 6 and channel 3 at the minimum of 0, so one step of
    // 2 clamps the first and moves the second freely.
    const uint8_t cr[4] = {1, 5, 2, 0};
    std::memcpy(conf.cr, cr, sizeof cr);
    conf.overGain = 33;
    conf.overGainFine = 3; // 3 - 6 x 2 + 42 = 33
    conf.overGainCoarse = 2;
    conf.mpo = 4;
    conf.nr = 2;
    return conf;
}

// One rule and all its effects. The test runs the rule on smallConf() and compares the record, the
// protocol indexes, the "Change:" lines and the error lines with the case.
struct HandleCase {
    const char* name;
    const char* type;
    MakeHandle make;
    const char* params;
    const char* val;
    // Null when the rule must leave the record as it was; the test then also expects an empty
    // protocol index map.
    std::function<void(ModeConf&)> expected; // smallConf + this
    // Compared as a whole and in order, so a line too many fails as well as a missing one. The
    // order is that of the channels or bands in params.
    std::vector<std::string> info;           // "function|text" of the "Change:" lines
    const char* error;                       // the err line's class name; empty: none
};

// The function part of a log line up to and including the bar; line() puts the text behind it.
const char kEq[] = "Assistant::Orvo::OrvoEQHandle::paramHandle|";
const char kCr[] = "Assistant::Orvo::OrvoCRHandle::paramHandle|";
const char kOg[] = "Assistant::Orvo::OrvoOGHandle::paramHandle|";
const char kMpo[] = "Assistant::Orvo::OrvoMPOHandle::paramHandle|";
const char kNr[] = "Assistant::Orvo::OrvoNRHandle::paramHandle|";

// Taking text as a std::string makes the + a string concatenation; two plain literals could not be
// added.
std::string line(const char* function, const std::string& text) { return function + text; }

// Sets the overall gain with both codes, because the "og" cases expect the three to agree: fine -
// 6 x coarse + 42 = overGain. For 38 that is 2 - 6 x 1 + 42, for the cap of 49 it is 7 - 6 x 0 +
// 42.
void gain(ModeConf& c, int overGain, int fine, int coarse) {
    c.overGain = overGain;
    c.overGainFine = fine;
    c.overGainCoarse = coarse;
}

// Cases with a null change and an empty error stand for rules that run but find nothing to do,
// such as an unknown band. Only the step without digits expects an error line.
const HandleCase kHandleCases[] = {
    {"cr names channels and clamps to 6",
     "cr",
     maker<OrvoCRHandle>(),
     "[1, 3]",
     "2",
     [](ModeConf& c) {
         // 5 + 2 = 7 is held at 6, while channel 3 goes from 0 to 2 without a clamp.
         c.cr[1] = 6;
         c.cr[3] = 2;
     },
     {line(kCr, "Change:cr[1][5 to 6]"), line(kCr, "Change:cr[3][0 to 2]")},
     ""},
    {"cr clamps to the built-in minimum",
     "cr",
     maker<OrvoCRHandle>(),
     "[0]",
     "-3",
     [](ModeConf& c) { c.cr[0] = 0; },
     {line(kCr, "Change:cr[0][1 to 0]")},
     ""},
    {"cr channels outside 0 to 3 change nothing", "cr", maker<OrvoCRHandle>(), "[4, -1, 250]", "2", nullptr, {}, ""},
    {"eq 4000 Hz is no Orvo band", "eq", maker<OrvoEQHandle>(), "[4000]", "3", nullptr, {}, ""},
    {"eq 4250 Hz is band 8",
     "eq",
     maker<OrvoEQHandle>(),
     "[4250]",
     "3",
     [](ModeConf& c) { c.eq[8] = 12; },
     {line(kEq, "Change:eq[4250Hz][9 to 12]")},
     ""},
    {"eq configured range beyond a byte stores the byte's maximum",
     "eq",
     maker<OrvoEQHandle>(),
     "[250, 7250]",
     "400",
     [](ModeConf& c) { c.eq[0] = c.eq[11] = 255; },
     {line(kEq, "Change:eq[250Hz][1 to 255]"), line(kEq, "Change:eq[7250Hz][12 to 255]")},
     ""},
    {"eq clamps to the configured minimum",
     "eq",
     maker<OrvoEQHandle>(),
     "[500]",
     "-9",
     [](ModeConf& c) { c.eq[1] = 0; },
     {line(kEq, "Change:eq[500Hz][2 to 0]")},
     ""},
    {"mpo clamps to the built-in minimum",
     "mpo",
     maker<OrvoMPOHandle>(),
     "",
     "-9",
     [](ModeConf& c) { c.mpo = 0; },
     {line(kMpo, "Change:mpo[4 to 0]")},
     ""},
    {"mpo clamps to the built-in maximum",
     "mpo",
     maker<OrvoMPOHandle>(),
     "",
     "9",
     [](ModeConf& c) { c.mpo = 6; },
     {line(kMpo, "Change:mpo[4 to 6]")},
     ""},
    {"nr clamps to the built-in maximum",
     "nr",
     maker<OrvoNRHandle>(),
     "",
     "5",
     [](ModeConf& c) { c.nr = 3; },
     {line(kNr, "Change:nr[2 to 3]")},
     ""},
    {"og moves the gain codes with it",
     "og",
     maker<OrvoOGHandle>(),
     "",
     "5",
     [](ModeConf& c) { gain(c, 38, 2, 1); },
     {line(kOg, "Change:og[33 to 38]")},
     ""},
    {"og is capped where gain codes end",
     "og",
     maker<OrvoOGHandle>(),
     "",
     "100",
     [](ModeConf& c) { gain(c, 49, 7, 0); },
     {line(kOg, "Change:og[33 to 49]")},
     ""},
    {"og step without digits", "og", maker<OrvoOGHandle>(), "", "x", nullptr, {}, "Assistant::Orvo::OrvoOGHandle"},
};

// GoogleTest finds this overload by argument type and prints the case's name in a failure instead
// of the raw bytes of the struct.
void PrintTo(const HandleCase& c, std::ostream* os) { *os << c.name; }

// Joins the set-up of the folder, configuration holder and log capture with the case parameter, so
// each case runs with a log of its own.
class OrvoHandleTest : public AssistantTest, public ::testing::WithParamInterface<HandleCase> {};

TEST_P(OrvoHandleTest, ChangesClampsAndLogs) {
    const HandleCase& c = GetParam();
    ModeConf expected = smallConf();
    // Calling an empty std::function throws std::bad_function_call, so the null entries have to be
    // skipped here.
    if (c.expected) c.expected(expected);

    AssistantItem item = runRule(c.make, c.type, c.params, c.val, smallConf());

    // Checked with ASSERT, because the comparisons below read through the pointer.
    const ModeConf* result = item.record<ModeConf>();
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(std::memcmp(result, &expected, sizeof expected), 0);
    const ModeConf before = smallConf();
    // Derived from the bytes rather than from the case, so the protocol index is tied to a real
    // change: a changed record must name entry 0 of index 0, an unchanged one must name nothing.
    const bool changed = std::memcmp(result, &before, sizeof before) != 0;
    EXPECT_EQ(item.protocolIndexs, (changed ? ProtocolIndexMap{{0, {0}}} : ProtocolIndexMap{}));

    EXPECT_EQ(changeLines(logLines("info")), c.info);
    // An empty class name in the case means that no handle error may have been logged.
    expectHandleErrors(logLines("error"), "Assistant::Orvo::OrvoAssistantBaseHandle", c.error);
}

INSTANTIATE_TEST_SUITE_P(Rules, OrvoHandleTest, ::testing::ValuesIn(kHandleCases), CaseName());

// An Orvo factory with rules of its own.
class RuledOrvoFactory : public OrvoAssistantFactory {
public:
    explicit RuledOrvoFactory(ConfigItemList rules) : rules_(std::move(rules)) {}
    // Replaces the source of the rules and leaves the rest of the request flow to the base class.
    // It returns a copy, so rules_ stays as given.
    ConfigItemList getAssistantList() override { return rules_; }

private:
    ConfigItemList rules_;
};

// Builds a rule with the same keys that an entry of "assistant.json" has.
ConfigItem rule(const char* id, const char* type, const char* params, const char* val) {
    ConfigItem r;
    r["assistantId"] = id;
    r["chipType"] = "Orvo";
    r["type"] = type;
    // An empty text leaves the key out altogether, as in a rule that names no channels or bands.
    if (*params) r["params"] = params;
    r["val"] = val;
    return r;
}

TEST_F(AssistantTest, OrvoFactoryRunsGivenRulesAndAnswersTheConfigurationObject) {
    // The request carries id 3, so the "nr" rule of id 4 is passed over and "nr" stays 3. "Mpo"
    // does not match a type because of its capital, so "mpo" takes one step, 4 to 5, and not two.
    // "cr" channel 1 goes from 2 to 4.
    RuledOrvoFactory factory({rule("3", "og", "", "5"), rule("3", "cr", "[1]", "2"), rule("4", "nr", "", "-1"),
                              rule("3", "Mpo", "", "1"), rule("3", "mpo", "", "1")});
    const std::string request =
        R"({"chipType":0,"mode":1,"assistantId":3,"cfg":{"input":3,"preamplifier":[2,5],"overGain":33,"fbc":1,)"
        R"("eq":[0,1,2,3,4,5,6,7,8,9,10,11],"cr":[1,2,3,4],"compreThreshold":4,"expan":2,"lowcut":5,)"
        R"("hightcut":6,"mpo":4,"nr":3}})";
    // Set by requestHandle to a buffer that the caller releases with std::free. The text is copied
    // into answer first, and the null check comes before the copy, since a std::string cannot be
    // built from null.
    char* response = nullptr;
    factory.requestHandle(request.c_str(), response);
    ASSERT_NE(response, nullptr);
    const std::string answer = response;
    std::free(response);
    // "overGain" is recomputed from the gain codes, which followed the "og" change.
    EXPECT_EQ(answer, R"({"code":200,"msg":"","body":{"input":3,"preamplifier":[2,5],"overGain":38,"fbc":1,)"
                      R"("eq":[0,1,2,3,4,5,6,7,8,9,10,11],"cr":[1,4,3,4],"compreThreshold":4,"expan":2,)"
                      R"("lowcut":5,"hightcut":6,"mpo":5,"nr":3}})");
}

} // namespace
