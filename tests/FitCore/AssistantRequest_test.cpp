// The assistant's request flow through the export: the request checks, the rule selection
// from the fixture "assistant.json" and the answers of the families.
#include "AssistantTestSupport.h"
#include "tests/support/CaseName.h"

#include "FitCore/assistant/AssistantFactory.h"
#include "Tools/Protocol/Utils/TransferHelper.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using AssistantTestSupport::AssistantTest;
using AssistantTestSupport::kestaRequest;
using AssistantTestSupport::kKestaCfg;

// The answer to every case of the table below. It does not tell the reason, which is why the cases
// also check the error line.
constexpr const char kRefused[] = R"({"code":400,"msg":"request params has error","body":""})";

// A complete configuration; the "Orvo incomplete cfg" case shows that a missing member is refused.
// Two cases edit this text: one replaces the character at offset 9, the value of "input", the
// other looks for "[0,1,". Moving "input" or changing the start of "eq" breaks them.
constexpr const char kOrvoCfg[] = R"({"input":3,"preamplifier":[2,5],"overGain":33,"fbc":1,)"
                                  R"("eq":[0,1,2,3,4,5,6,7,8,9,10,11],"cr":[1,2,3,4],)"
                                  R"("compreThreshold":4,"expan":2,"lowcut":5,"hightcut":6,"mpo":4,"nr":3})";

// members is the raw text of the remaining members, without outer braces. It must not be empty, or
// the comma before it would leave invalid JSON.
std::string orvoRequest(const std::string& members) { return R"({"chipType":0,)" + members + "}"; }
std::string zunaRequest(const std::string& members) { return R"({"chipType":1,)" + members + "}"; }
// Shared by the modes -1, 4 and "16". They pass the check that the member is present and are
// refused later, when the Zuna family loads the request.
constexpr const char kZunaMode[] = "Assistant::Zuna::ZunaAssistantFactory::load|Incorrect parameter:mode";
// text with its first from replaced by to.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
    // from must occur in text: otherwise find gives npos and replace throws std::out_of_range.
    return text.replace(text.find(from), from.size(), to);
}
// A "cfg" whose conversion throws (a text where a number belongs).
constexpr const char kCfgThrew[] = "AssistantFactory::convertCfg|Incorrect parameter:cfg";
// The members of a request that passes the Orvo checks, for use with orvoRequest().
const std::string kOrvoFull = R"("mode":1,"assistantId":1,"cfg":)" + std::string(kOrvoCfg);

// One refused request with the envelope it gets and the single error line that names the check
// which stopped it.
struct RequestCase {
    const char* name;
    std::string request;
    const char* answer;  // the whole envelope
    const char* errLine; // "function|text" of the assistant's err line; empty: none
};

// The expected lines also fix the order of the checks. A Zuna request with nothing but a chipType
// is stopped at "mode", one with a mode at "assistantId", and "cfg" comes last. A null chipType
// gets as far as the "cfg" check, and the text "1" is taken as the number. An array root is valid
// JSON, so it fails at the chipType and not at the parser. Unknown families and id 0 are refused
// without a line of their own.
const RequestCase kRequestCases[] = {
    {"not json", "abc", kRefused, "AssistantFactory::coreHandle|Incorrect parameter request"},
    {"empty text", "", kRefused, "AssistantFactory::coreHandle|Incorrect parameter request"},
    {"array root", "[1]", kRefused, "AssistantFactory::coreHandle|Incorrect parameter ChipType"},
    {"no chipType", R"({"mode":0})", kRefused, "AssistantFactory::coreHandle|Incorrect parameter ChipType"},
    {"chipType 3", R"({"chipType":3})", kRefused, ""},
    {"chipType -1", R"({"chipType":-1})", kRefused, ""},
    {"Zuna by text", R"({"chipType":"1"})", kRefused, "AssistantFactory::checkParams|Incorrect parameter:mode"},
    {"Zuna without assistantId", zunaRequest(R"("mode":0,"cfg":{})"), kRefused,
     "AssistantFactory::checkParams|Incorrect parameter:assistantId"},
    {"Zuna cfg null", zunaRequest(R"("mode":0,"assistantId":1,"cfg":null)"), kRefused,
     "AssistantFactory::checkParams|Incorrect parameter:cfg"},
    {"Zuna assistantId 0", zunaRequest(R"("mode":0,"assistantId":0,"cfg":{})"), kRefused, ""},
    {"Zuna mode -1", zunaRequest(R"("mode":-1,"assistantId":1,"cfg":{})"), kRefused, kZunaMode},
    {"Zuna mode 4", zunaRequest(R"("mode":4,"assistantId":1,"cfg":{})"), kRefused, kZunaMode},
    {"Zuna mode 16 by text", zunaRequest(R"("mode":"16","assistantId":1,"cfg":{})"), kRefused, kZunaMode},
    {"Zuna cfg not an object", zunaRequest(R"("mode":0,"assistantId":1,"cfg":[1])"), kRefused,
     "TransferHelper::JsonToZunaConfig|Incorrect parameter:cfg"},
    {"Zuna programs not an array", zunaRequest(R"("mode":0,"assistantId":1,"cfg":{"program_configs":5})"), kRefused,
     "TransferHelper::JsonToZunaConfig|Incorrect parameter:program_configs"},
    {"Zuna float text not a number",
     zunaRequest(R"("mode":0,"assistantId":1,"cfg":{"program_configs":[{"denoise_alpha":"x"}]})"), kRefused,
     "Assistant::Zuna::ZunaAssistantFactory::load|Load request Data error"},
    {"Zuna eq text not a number",
     zunaRequest(R"("mode":1,"assistantId":1,"cfg":{"program_configs":[{},{"eq":[1,"x"]}]})"), kRefused,
     "Assistant::Zuna::ZunaAssistantFactory::load|Load request Data error"},
    {"Orvo without mode", orvoRequest(R"("assistantId":1,"cfg":{})"), kRefused,
     "AssistantFactory::checkParams|Incorrect parameter:mode"},
    {"Orvo mode null", orvoRequest(R"("mode":null,"assistantId":1,"cfg":{})"), kRefused,
     "AssistantFactory::checkParams|Incorrect parameter:mode"},
    {"Orvo without assistantId", orvoRequest(R"("mode":1,"cfg":{})"), kRefused,
     "AssistantFactory::checkParams|Incorrect parameter:assistantId"},
    {"Orvo without cfg", orvoRequest(R"("mode":1,"assistantId":1)"), kRefused,
     "AssistantFactory::checkParams|Incorrect parameter:cfg"},
    {"Orvo chipType null", R"({"chipType":null,"mode":1,"assistantId":1})", kRefused,
     "AssistantFactory::checkParams|Incorrect parameter:cfg"},
    {"Orvo incomplete cfg", orvoRequest(R"("mode":1,"assistantId":1,"cfg":{"overGain":3})"), kRefused,
     "TransferHelper::CheckOrvoData|Incorrect parameter:preamplifier"},
    {"Orvo cfg byte overflow", // "input":300
     orvoRequest(R"("mode":1,"assistantId":1,"cfg":)" + std::string(kOrvoCfg).replace(9, 1, "300")), kRefused,
     "TransferHelper::JsonToOrvoMode|Incorrect parameter:input"},
    {"Orvo assistantId 0", orvoRequest(R"("mode":1,"assistantId":0,"cfg":)" + std::string(kOrvoCfg)), kRefused, ""},
    {"Kesta without assistantId", R"({"chipType":2,"mode":0,"cfg":)" + std::string(kKestaCfg) + "}", kRefused, ""},
    {"Kesta assistantId 0", kestaRequest("0"), kRefused, ""},
    {"Kesta assistantId text 0", kestaRequest("\"0\""), kRefused, ""},
    {"Kesta without cfg", R"({"chipType":2,"assistantId":1})", kRefused,
     "Assistant::Kesta::KestaAssistantFactory::load|Incorrect parameter:cfg"},
    {"Kesta cfg null", R"({"chipType":2,"assistantId":1,"cfg":null})", kRefused,
     "Assistant::Kesta::KestaAssistantFactory::load|Incorrect parameter:cfg"},
    {"Kesta cfg not an object", R"({"chipType":2,"assistantId":1,"cfg":[1]})", kRefused,
     "TransferHelper::JsonToKestaMode|Incorrect parameter:cfg"},
    {"Kesta overGain 60", R"({"chipType":2,"assistantId":1,"cfg":{"overGain":60}})", kRefused,
     "TransferHelper::JsonToKestaMode|Incorrect parameter:overGain"},
    {"Kesta eq not an array", R"({"chipType":2,"assistantId":1,"cfg":{"eq":5}})", kRefused,
     "TransferHelper::JsonToKestaMode|Incorrect parameter:eq"},
    {"Kesta cfg text not a number", R"({"chipType":2,"assistantId":1,"cfg":{"nr":"abc"}})", kRefused, kCfgThrew},
    {"Kesta eq holds texts", R"({"chipType":2,"assistantId":1,"cfg":{"eq":["a","b"]}})", kRefused, kCfgThrew},
    {"Orvo eq holds a text",
     orvoRequest(R"("mode":1,"assistantId":1,"cfg":)" + replaced(kOrvoCfg, "[0,1,", R"(["x",1,)")), kRefused,
     kCfgThrew},
};

// Lets GoogleTest name the case in a failure instead of dumping its bytes.
void PrintTo(const RequestCase& c, std::ostream* os) { *os << c.name; }

class AssistantRequestTest : public AssistantTest, public ::testing::WithParamInterface<RequestCase> {};

// Sends the request through the export, so the parser, the checks of the common factory and the
// loading of the family are run in their real order.
TEST_P(AssistantRequestTest, AnswersAndLogs) {
    const RequestCase& c = GetParam();
    EXPECT_EQ(call(c.request), c.answer);
    std::vector<std::string> errors;
    // Keeps only the lines of the checks, so that exactly one or none can be demanded below.
    for (const std::string& line : logLines("error")) {
        // The envelope's own line and the start-up text of the first call are not the checks'.
        if (line.find("responseError:") == std::string::npos && line.rfind("ResponseTools::LOG_INIT|", 0) != 0) {
            errors.push_back(line);
        }
    }
    // An empty errLine is a check too: the request must then be refused without any line left
    // after the filter.
    if (*c.errLine) {
        // Has to stop the test on failure, because errors[0] is read next.
        ASSERT_EQ(errors.size(), 1u) << ::testing::PrintToString(errors);
        EXPECT_EQ(errors[0], c.errLine);
    } else {
        EXPECT_TRUE(errors.empty()) << ::testing::PrintToString(errors);
    }
}

INSTANTIATE_TEST_SUITE_P(Checks, AssistantRequestTest, ::testing::ValuesIn(kRequestCases), CaseName());

// ---- Answers -------------------------------------------------------------------------------

// The cfg as the Kesta conversion writes it back.
std::string kestaCfgText(const char* cfg) {
    // The conversion looks for "cfg" inside a request, so the bare configuration is wrapped in an
    // object first.
    rapidjson::Document request;
    JsonParser::parse(request, (std::string(R"({"cfg":)") + cfg + "}").c_str());
    protocol::Kesta::ModeConf conf{};
    // 0 is the success result; another value means that the fixture text itself was refused.
    EXPECT_EQ(TransferHelper::JsonToKestaMode(request, conf), 0);
    rapidjson::Document out;
    TransferHelper::KestaModeToJson(conf, out, false);
    // Expected and actual text come from the same conversion, so member order and number format
    // cannot make them differ.
    return JsonTools::toJsonText(out);
}

// An id without rules is not an error: the answer has code 200, the configuration after one pass
// through the conversion and an empty index list.
TEST_F(AssistantTest, KestaWithoutMatchingRuleAnswersTheConfigurationAsLoaded) {
    const std::string answer = call(kestaRequest("999"));
    // Compared as text, which also fixes the member order: "cfg" comes before "protocolIndexs"
    // here, while the Zuna answer has them the other way round.
    EXPECT_EQ(answer, R"({"code":200,"msg":"","body":{"cfg":)" + kestaCfgText(kKestaCfg) + R"(,"protocolIndexs":[]}})");
}

TEST_F(AssistantTest, OrvoAnswersItsConfigurationObjectWhateverTheRules) {
    // Rule set 1 has an Orvo rule in the fixture; the Orvo family applies none.
    const std::string cfg = R"({"input":3,"preamplifier":[2,5],"overGain":33,"fbc":1,)"
                            R"("eq":[0,1,2,3,4,5,6,7,8,9,10,11],"cr":[1,2,3,4],"compreThreshold":4,)"
                            R"("expan":2,"lowcut":5,"hightcut":6,"mpo":4,"nr":3})";
    // The body is the configuration itself, with no "cfg" member around it and no
    // "protocolIndexs". The text sent and the text expected are the same, so the conversion must
    // keep each value and the member order.
    EXPECT_EQ(call(orvoRequest(kOrvoFull)), R"({"code":200,"msg":"","body":)" + cfg + "}");
}

TEST_F(AssistantTest, KeptRulesRunInFileOrderOnTheirPredecessorsResult) {
    // Rule set 1: "eq" +3 on 1000 Hz named twice (19 -> 20 -> 20), 7800 and 1234 Hz change
    // nothing; "EQ" is not a type; "nr" -10 (2 -> 0). "01", "kesta" and other families are
    // not kept.
    rapidjson::Document answer = parse(call(kestaRequest("1")));
    // The members of "body" are read below, so a refused request has to end the test here.
    ASSERT_EQ(answer["code"].GetInt(), 200);
    const rapidjson::Value& body = answer["body"];
    // Only band 2 differs from the loaded list. 19 + 3 = 22 is held at 20, and the second step
    // starts at 20 and stays there.
    EXPECT_EQ(text(body["cfg"]["eq"]), "[10,11,20,12,13,14,15,16,17,18,19,20,4,3,2,1]");
    // 2 - 10 = -8 is held at 0.
    EXPECT_EQ(body["cfg"]["nr"].GetInt(), 0);
    // The loaded value; neither the "eq" nor the "nr" rule may move it.
    EXPECT_EQ(body["cfg"]["overGain"].GetInt(), 22);
    // Several rules changed something, yet their indexes are united into one entry.
    EXPECT_EQ(text(body["protocolIndexs"]), R"([{"protocolIndex":0,"channels":[0]}])");
    const std::vector<std::string> info = logLines("info");
    // Exactly one line from 19 and one from 20 prove that the second step saw the result of the
    // first. Had both started from the loaded value, this line would appear twice and the next one
    // not at all.
    EXPECT_EQ(std::count(info.begin(), info.end(),
                         "Assistant::Kesta::KestaEQHandle::paramHandle|Change:eq[1000Hz][19 to 20]"),
              1);
    EXPECT_EQ(std::count(info.begin(), info.end(),
                         "Assistant::Kesta::KestaEQHandle::paramHandle|Change:eq[1000Hz][20 to 20]"),
              1);
    EXPECT_NE(std::find(info.begin(), info.end(), "Assistant::Kesta::KestaNRHandle::paramHandle|Change:nr[2 to 0]"),
              info.end());
}

// The id is compared as unsigned 64-bit text, in which -1 reads 2^64 - 1.
TEST_F(AssistantTest, NegativeAssistantIdMatchesItsUnsignedText) {
    // -1 is rule "18446744073709551615" (nr +1), not rule "-1" (nr -2).
    rapidjson::Document answer = parse(call(kestaRequest("-1")));
    // 2 + 1 = 3. The rule with the id text "-1" would have given 2 - 2 = 0.
    EXPECT_EQ(answer["body"]["cfg"]["nr"].GetInt(), 3);
}

TEST_F(AssistantTest, HandleErrorIsLoggedAndTheRequestGoesOn) {
    // Rule set 4: "eq" with "val" "abc" fails, then "nr" +1 runs.
    rapidjson::Document answer = parse(call(kestaRequest("4", R"(,"channel":1,"model":"M1")")));
    // A failing handle does not turn the whole answer into a refusal.
    ASSERT_EQ(answer["code"].GetInt(), 200);
    // 2 + 1 = 3, so the rule after the failed one was still run.
    EXPECT_EQ(answer["body"]["cfg"]["nr"].GetInt(), 3);
    // Still the loaded value of the first band, since a step without digits changes nothing.
    EXPECT_EQ(answer["body"]["cfg"]["eq"][0].GetInt(), 10);
    // Comes from the "nr" rule; the failed "eq" rule has nothing to add.
    EXPECT_EQ(text(answer["body"]["protocolIndexs"]), R"([{"protocolIndex":0,"channels":[0]}])");
    const std::vector<std::string> errors = logLines("error");
    // Searched for among the lines, not compared with the whole list, so other error lines of the
    // request do not matter.
    EXPECT_NE(std::find(errors.begin(), errors.end(),
                        "Assistant::Kesta::KestaAssistantBaseHandle::coreHandle|"
                        "paramHandle-Assistant::Kesta::KestaEQHandle error"),
              errors.end());
}

TEST_F(AssistantTest, OverallGainChangeSurvivesALaterCurveRule) {
    // Rule set 2: "og" +5, then a "curve" rule without changes, which recomputes the overall
    // gain from the gain codes before it hands the configuration to the curve model.
    rapidjson::Document answer = parse(call(kestaRequest("2")));
    ASSERT_EQ(answer["code"].GetInt(), 200) << text(answer);
    // 22 + 5 = 27. If the "og" rule changed the sum and left the gain codes alone, the
    // recomputation would bring the loaded gain back and the step would be lost.
    EXPECT_EQ(answer["body"]["cfg"]["overGain"].GetInt(), 27);
}

// Programs 0 and 1 alike, so that a change to the wrong program shows.
const std::string kZunaProgram = R"({"denoise_coeff":3,"eq":[-20,-20,-20],"afc":{"mag_count":10},"wdrc":[)"
                                 R"({"lower_threshold":55,"low_level_gain":20,"squelch_ratio":0.5},)"
                                 R"({"lower_threshold":56,"low_level_gain":21,"squelch_ratio":0.5},)"
                                 R"({"lower_threshold":57,"low_level_gain":22,"squelch_ratio":0.5}]})";
// Mode 1 selects the second of two equal programs, so a rule applied to program 0 shows.
// assistantId goes into the JSON unquoted and so has to be a number.
std::string zunaRuleRequest(const std::string& assistantId) {
    return zunaRequest(R"("mode":1,"assistantId":)" + assistantId + R"(,"cfg":{"programs":2,"program_configs":[)" +
                       kZunaProgram + "," + kZunaProgram + "]}");
}

// The cfg of request as the Zuna conversion writes it back.
std::string zunaCfgText(const std::string& request) {
    // Members that the request leaves out stay zero and are written back as such. This is why the
    // "eq" of three values sent by zunaRuleRequest() is expected with zeros behind it.
    auto conf = std::make_unique<protocol::Zuna::stHearAidConfig>();
    *conf = {};
    // Unlike the Kesta conversion, this one takes the text of the whole request and finds "cfg"
    // itself.
    EXPECT_EQ(TransferHelper::JsonToZunaConfig(request.c_str(), *conf), 0);
    rapidjson::Document out;
    TransferHelper::ZunaConfigToJson(*conf, out);
    return JsonTools::toJsonText(out);
}

TEST_F(AssistantTest, ZunaWithoutMatchingRuleAnswersTheConfigurationAsLoaded) {
    const std::string request = zunaRuleRequest("999");
    // Here "protocolIndexs" comes before "cfg", and the comparison as text keeps it so.
    EXPECT_EQ(call(request),
              R"({"code":200,"msg":"","body":{"protocolIndexs":[],"cfg":)" + zunaCfgText(request) + "}}");
}

// Runs a whole rule set on one program. Later rules build on earlier ones, a failing rule and an
// unknown type are passed over, and the indexes of the successful rules are united.
TEST_F(AssistantTest, ZunaRulesChangeTheProgramOfTheModeAndUniteTheirGroups) {
    // Rule set 5: llg +5 on 1000 Hz; eq -3 on 500 and 1000 Hz; rl "abc" fails; llg +1 on 500
    // and 1000 Hz; "Sr" is no type; sr +0.1 on 500 Hz; ur +100.
    const std::string request = zunaRuleRequest("5");
    rapidjson::Document answer = parse(call(request));
    ASSERT_EQ(answer["code"].GetInt(), 200) << text(answer);
    const rapidjson::Value& body = answer["body"];
    // Makes sure that there is a first member before MemberBegin() is read.
    ASSERT_EQ(body.MemberCount(), 2u);
    EXPECT_STREQ(body.MemberBegin()->name.GetString(), "protocolIndexs");
    // Index 25 is shared: "llg" gives bands 2 and then 1 and 2, "sr" gives band 1, which unites to
    // [1,2]. "eq" gives 28 and "ur" 29, each with entry 0. The failed "rl" rule leaves no entry
    // 26.
    EXPECT_EQ(text(body["protocolIndexs"]), R"([{"protocolIndex":25,"channels":[1,2]},)"
                                            R"({"protocolIndex":28,"channels":[0]},)"
                                            R"({"protocolIndex":29,"channels":[0]}])");
    // The mode of the request is the index of the program.
    const rapidjson::Value& changed = body["cfg"]["program_configs"][1];
    // Two rules add up on 1000 Hz: 22 + 5 + 1 = 28.
    EXPECT_EQ(changed["wdrc"][2]["low_level_gain"].GetInt(), 28);
    // Only the second "llg" rule names 500 Hz: 21 + 1 = 22.
    EXPECT_EQ(changed["wdrc"][1]["low_level_gain"].GetInt(), 22);
    EXPECT_EQ(changed["wdrc"][0]["low_level_gain"].GetInt(), 20);
    // The ratio is stored as a float and widened for the JSON. The double 0.6 is a different
    // number, so the expected value has to take the same way.
    EXPECT_EQ(changed["wdrc"][1]["squelch_ratio"].GetDouble(), static_cast<double>(0.6f));
    EXPECT_EQ(text(changed["eq"]), "[-20,-23,-23,0,0,0,0,0,0,0,0,0,0,0,0,0,0]");
    // 10 + 100 = 110 is held at 64.
    EXPECT_EQ(changed["afc"]["mag_count"].GetInt(), 64);
    // The loaded value, because the only rule for it has a step that is not a number.
    EXPECT_EQ(changed["denoise_coeff"].GetInt(), 3);

    // The other programs are compared with the request after a plain conversion: program 0 as the
    // equal neighbour, program 2 as one that the request did not contain.
    rapidjson::Document loaded = parse(zunaCfgText(request));
    EXPECT_EQ(text(body["cfg"]["program_configs"][0]), text(loaded["program_configs"][0]));
    EXPECT_EQ(text(body["cfg"]["program_configs"][2]), text(loaded["program_configs"][2]));
    const std::vector<std::string> errors = logLines("error");
    EXPECT_NE(std::find(errors.begin(), errors.end(),
                        "Assistant::Zuna::ZunaAssistantBaseHandle::coreHandle|"
                        "paramHandle-Assistant::Zuna::ZunaRLHandle error"),
              errors.end());
}

// Index 25 has {1} and receives {3, 1}, which gives {1, 3} with no duplicate. Index 26 is new and
// is added, while 28 comes with an empty set and must not appear as an entry. Index 0 is only in
// the target and stays.
TEST(AssistantFactory, MergeUnitesTheSetsAndSkipsEmptyOnes) {
    ProtocolIndexMap into{{25, {1}}, {0, {0}}};
    AssistantFactory::mergeProtocolIndexs(into, {{25, {3, 1}}, {28, {}}, {26, {0}}});
    EXPECT_EQ(into, (ProtocolIndexMap{{0, {0}}, {25, {1, 3}}, {26, {0}}}));
}

// Matching is by text and not by value, so a leading zero or blank in the rule's id makes it a
// different id. A negative id matches only the text of its unsigned 64-bit form.
TEST(AssistantFactory, RuleIdMatchesTheUnsignedDecimalTextOnly) {
    struct Case {
        const char* ruleId;
        int64_t id;
        bool matches;
    };
    // INT64_MAX is the largest id whose signed and unsigned texts are the same; from -1 on the two
    // differ.
    const Case cases[] = {
        {"7", 7, true},
        {"07", 7, false},
        {" 7", 7, false},
        {"-1", -1, false},
        {"18446744073709551615", -1, true},
        {"", 7, false},
        {"9223372036854775807", INT64_MAX, true},
    };
    for (const Case& c : cases) {
        ConfigItem rule;
        // For the empty text the key is left out, so this case covers a rule without an id, which
        // must not match.
        if (*c.ruleId) rule["assistantId"] = c.ruleId;
        EXPECT_EQ(AssistantFactory::matchesAssistantId(rule, c.id), c.matches) << c.ruleId << " " << c.id;
    }
}

} // namespace
