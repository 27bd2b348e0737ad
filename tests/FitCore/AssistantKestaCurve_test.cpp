// The Kesta "curve" rule: the curve request it builds, what it takes back from the curve
// model, and its result against the curve model's own answer.
#include "AssistantTestSupport.h"
#include "tests/support/CaseName.h"

#include "FitCore/assistant/AssistantFactory.h"
#include "FitCore/assistant/Kesta/KestaAlgorithmHandle.h"
#include "FitCore/curve/Kesta/AlgorithmCurve.h"
#include "Tools/Protocol/Utils/TransferHelper.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using Assistant::Kesta::KestaAlgorithmHandle;
using AssistantTestSupport::AssistantTest;
using AssistantTestSupport::kestaRequest;
using AssistantTestSupport::kKestaCfg;
using protocol::Kesta::ModeConf;

constexpr int kColumns = Assistant::kBandListSize;
using Table = std::vector<std::vector<double>>;

Table zeros() { return Table(KestaAlgorithmHandle::kRows, std::vector<double>(kColumns, 0.0)); }

struct ChangesCase {
    const char* name;
    const char* params;
    const char* val;
    bool usable;
    std::vector<std::vector<int>> cells; // {row, column, value} set on zeros()
};

const ChangesCase kChangesCases[] = {
    {"one row names the bands of all three", "[[500,1000]]", "[4]", true, {{0, 1, 4}, {0, 2, 4}}},
    {"one row with three steps",
     "[[500,1000]]",
     "[4,5,6]",
     true,
     {{0, 1, 4}, {0, 2, 4}, {1, 1, 5}, {1, 2, 5}, {2, 1, 6}, {2, 2, 6}}},
    {"two rows: the third takes as many bands of the first as the second has",
     "[[500,1000,2000],[250]]",
     "[1,2,3]",
     true,
     {{0, 1, 1}, {0, 2, 1}, {0, 4, 1}, {1, 0, 2}, {2, 1, 3}}},
    {"rows, entries and steps beyond the table are ignored",
     "[[250],[500],[1000],[2000]]",
     "[1,2,3,4]",
     true,
     {{0, 0, 1}, {1, 1, 2}, {2, 2, 3}}},
    {"18th entry is ignored", "[[0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,250]]", "[1]", true, {}},
    {"7800 Hz is the 17th column; unknown bands are ignored", "[[7800,1234,0]]", "[5]", true, {{0, 16, 5}}},
    {"elements that are not integers name no band", R"([["500",1000.5,null,2000],3])", "[2,\"3\"]", true, {{0, 4, 2}}},
    {"empty params", "[]", "[4]", false, {}},
    {"params not json", "[[500]", "[4]", false, {}},
    {"params not an array", "500", "[4]", false, {}},
    {"val not json", "[[500]]", "four", false, {}},
    {"val not an array", "[[500]]", "4", false, {}},
};

void PrintTo(const ChangesCase& c, std::ostream* os) { *os << c.name; }

class CurveChangesTest : public ::testing::TestWithParam<ChangesCase> {};

TEST_P(CurveChangesTest, FillsTheDataTable) {
    const ChangesCase& c = GetParam();
    double data[KestaAlgorithmHandle::kRows][kColumns] = {};
    EXPECT_EQ(KestaAlgorithmHandle::requestedChanges(c.params, c.val, data), c.usable);
    Table expected = zeros();
    for (const auto& cell : c.cells)
        expected[cell[0]][cell[1]] = cell[2];
    Table actual = zeros();
    for (int k = 0; k < KestaAlgorithmHandle::kRows; ++k)
        actual[k].assign(data[k], data[k] + kColumns);
    EXPECT_EQ(actual, expected);
}

INSTANTIATE_TEST_SUITE_P(Rows, CurveChangesTest, ::testing::ValuesIn(kChangesCases), CaseName());

ModeConf kestaConf() {
    rapidjson::Document request;
    JsonParser::parse(request, (std::string(R"({"cfg":)") + kKestaCfg + "}").c_str());
    ModeConf conf{};
    EXPECT_EQ(TransferHelper::JsonToKestaMode(request, conf), 0);
    return conf;
}

std::string cfgText(ModeConf conf) {
    rapidjson::Document out;
    TransferHelper::KestaModeToJson(conf, out, false);
    return JsonTools::toJsonText(out);
}

// The member names of an object, in order.
std::vector<std::string> memberNames(const rapidjson::Value& object) {
    std::vector<std::string> names;
    for (const auto& member : object.GetObject())
        names.emplace_back(member.name.GetString());
    return names;
}

TEST_F(AssistantTest, CurveRequestCarriesTheItemAndTheRecomputedOverallGain) {
    AssistantItem item;
    item.assistantId = -1;
    item.mode = 3;
    item.model = "PX-KX1";
    item.params = "[[500]]";
    item.val = "[2]";
    ModeConf conf = kestaConf();
    conf.overGain = 30; // the gain codes say 22
    rapidjson::Document request = parse(KestaAlgorithmHandle::curveRequest(item, conf));
    EXPECT_EQ(memberNames(request),
              (std::vector<std::string>{"assistantId", "chipType", "mode", "model", "cfg", "data"}));
    EXPECT_EQ(request["assistantId"].GetInt64(), -1);
    EXPECT_EQ(request["chipType"].GetInt(), 2);
    EXPECT_EQ(request["mode"].GetInt(), 3);
    EXPECT_STREQ(request["model"].GetString(), "PX-KX1");
    EXPECT_EQ(request["cfg"]["overGain"].GetInt(), 22);
    EXPECT_EQ(conf.overGain, 22);
    EXPECT_EQ(text(request["data"][0]), "[0.0,2.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0]");

    item.val = "x";
    EXPECT_FALSE(parse(KestaAlgorithmHandle::curveRequest(item, conf)).HasMember("data"));
}

TEST_F(AssistantTest, CurveRuleAnswersWhatTheCurveModelAnswers) {
    // Rule set 3: "curve" with [[500, 1000]] and [4], i.e. +4 at 500 and 1000 Hz at 80 dB.
    const std::string data = "[[0,4,4,0,0,0,0,0,0,0,0,0,0,0,0,0,0],[0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0],"
                             "[0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0]]";
    const std::string curveRequest = std::string(R"({"assistantId":3,"chipType":2,"mode":0,"model":"","cfg":)") +
                                     kKestaCfg + R"(,"data":)" + data + "}";
    rapidjson::Document curveBody;
    curveBody.SetObject();
    ASSERT_EQ(Algorithm::Kesta::AlgorithmCurve().curveData(curveRequest.c_str(), curveBody), 0);
    ASSERT_NE(text(curveBody["protocolIndexs"]), "[]") << "the change must move the configuration";

    // The curve's "cfg" as the assistant answers a Kesta record.
    ModeConf fromCurve{};
    ASSERT_EQ(TransferHelper::JsonToKestaMode(curveBody, fromCurve), 0);
    ASSERT_NE(cfgText(fromCurve), cfgText(kestaConf()));

    rapidjson::Document answer = parse(call(kestaRequest("3")));
    ASSERT_EQ(answer["code"].GetInt(), 200) << text(answer);
    EXPECT_EQ(memberNames(answer["body"]), (std::vector<std::string>{"cfg", "protocolIndexs"}));
    EXPECT_EQ(text(answer["body"]["cfg"]), cfgText(fromCurve));
    EXPECT_EQ(text(answer["body"]["protocolIndexs"]), text(curveBody["protocolIndexs"]));
}

TEST_F(AssistantTest, RefusedCurveRequestOnlyRecomputesTheOverallGain) {
    AssistantItem item;
    item.assistantId = 3;
    item.mode = 5; // the curve model knows modes 0..4
    item.params = "[[500]]";
    item.val = "[4]";
    ModeConf conf = kestaConf();
    conf.overGain = 30;
    item.setRecord(conf);
    KestaAlgorithmHandle(item).coreHandle();
    conf.overGain = 22;
    EXPECT_EQ(std::memcmp(item.record<ModeConf>(), &conf, sizeof conf), 0);
    EXPECT_TRUE(item.protocolIndexs.empty());
}

TEST_F(AssistantTest, CurveAnswerEntriesReplaceTheItemsSets) {
    AssistantItem item;
    ModeConf before = kestaConf();
    item.setRecord(before);
    item.protocolIndexs = {{0, {5}}};
    const std::string body = std::string(R"({"cfg":)") + kKestaCfg +
                             R"(,"protocolIndexs":[{"protocolIndex":3,"channels":[]},)"
                             R"({"protocolIndex":0,"channels":[2,"x",1]},{"protocolIndex":null,"channels":[9]},)"
                             R"({"channels":[8]},{"protocolIndex":4},7]})";
    KestaAlgorithmHandle::takeAnswer(item, parse(body));
    EXPECT_EQ(item.protocolIndexs, (ProtocolIndexMap{{0, {1, 2}}, {3, {}}, {4, {}}}));
    ProtocolIndexMap answer;
    AssistantFactory::mergeProtocolIndexs(answer, item.protocolIndexs);
    EXPECT_EQ(answer, (ProtocolIndexMap{{0, {1, 2}}}));
}

TEST_F(AssistantTest, CurveAnswerWithoutAUsableCfgChangesNothing) {
    for (const char* body :
         {R"({"protocolIndexs":[{"protocolIndex":0,"channels":[0]}]})",
          R"({"cfg":{"overGain":60},"protocolIndexs":[{"protocolIndex":0,"channels":[0]}]})", R"({"cfg":[1]})"}) {
        AssistantItem item;
        ModeConf before = kestaConf();
        item.setRecord(before);
        KestaAlgorithmHandle::takeAnswer(item, parse(body));
        EXPECT_EQ(std::memcmp(item.record<ModeConf>(), &before, sizeof before), 0) << body;
        EXPECT_TRUE(item.protocolIndexs.empty()) << body;
    }
}

} // namespace
