// The curve request frame on a stub chip family: checks, refusals, flows and the answer.
#include "FitCore/Data/AlgorithmDataHelper.h"
#include "FitCore/curve/AlgorithmCurveFactory.h"
#include "FitCore/curve/CurveBaseHandle.h"
#include "Tools/Tools/LogService.h"
#include "tests/support/CaseName.h"
#include "tests/support/JsonText.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <limits>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using JsonText::text;

namespace {

// Derives from CurveData so that newCurveData can hand the frame a family's own type through the
// base pointer.
struct StubCurveData : CurveData {
    int familyPart = 0;
};

// A family that records what the frame hands it and answers what the test sets.
class StubCurve : public CurveBaseHandle {
public:
    explicit StubCurve(int channels, int chipType = 2) : channels_(channels), chipType_(chipType) {}
    using CurveBaseHandle::appendChannelField;

    int getChannelNum() override { return channels_; }
    // Copies the list and leaves it unchanged. The copy shows what the frame merged from the
    // device values and the request, before a family would touch it. It takes the whole array, not
    // just the first channels_ entries.
    void adjustMPOList(CurveData& data) override {
        calls.push_back("adjustMPOList");
        mpoBeforeAdjust.assign(std::begin(data.mpoList), std::end(data.mpoList));
    }
    void initNewFittingConfig(CurveData&) override { calls.push_back("initNewFittingConfig"); }
    // The stub keeps no copy of this pointer, so releasing the object is left to the caller.
    CurveData* newCurveData() override {
        calls.push_back("newCurveData");
        return new StubCurveData;
    }
    // Gives channel i the device value 10 + i. The lists sent by the MpoList test hold i - 0.5
    // (channel 3: 13 against 2.5), so the source of a value can be told from the value. A result
    // other than 0 is the family's refusal.
    int initCurveParam(const char*, CurveData& data) override {
        calls.push_back("initCurveParam");
        for (int i = 0; i < CurveData::kMaxChannels; ++i)
            data.deviceMpoList[i] = 10 + i;
        return initResult;
    }
    // Records itself like the others. The flow tests compare the complete call list, which does
    // not hold this name, so a flow that began to call it would fail there.
    const char* convertConfig(const char*, const rapidjson::Document&, CurveData&) override {
        calls.push_back("convertConfig");
        return nullptr;
    }
    // Notes newFittingFlag at the moment of the call; reading it after the flow would not show
    // whether it was already set here.
    int newFittingDataHandle(CurveData&) override {
        calls.push_back("newFittingDataHandle");
        flagAtNewFitting = newFittingFlag;
        return 0;
    }
    // Copies the data before fillResult runs, so seen holds the input as the frame prepared it and
    // not the outputs the test sets. The assignment keeps the CurveData part only, without the
    // fields of StubCurveData.
    void trcHandle(CurveData& data) override {
        calls.push_back("trcHandle");
        flagAtCurve = newFittingFlag;
        seen = data;
        if (fillResult) fillResult(data);
    }
    void poltfitHandle(CurveData&) override { calls.push_back("poltfitHandle"); }
    // Lists the channels as 3, 1 on purpose: the answer is expected to show them as [1,3].
    void toChangeParams(CurveData&, ProtocolIndexMap& changes) override { changes[25] = {3, 1}; }
    // The order of the AddMember calls matters, since AnswerEnvelope compares the answer as text
    // and expects protocolIndexs, then cfg, ahead of the frame's own members. Values are built
    // with the allocator of body, so they live as long as the document does.
    void toResponse(CurveData& data, rapidjson::Document& body) override {
        calls.push_back("toResponse");
        ProtocolIndexMap changes;
        toChangeParams(data, changes);
        body.AddMember("protocolIndexs", protocolIndexsToJson(changes, body.GetAllocator()), body.GetAllocator());
        body.AddMember("cfg", rapidjson::Value(rapidjson::kObjectType), body.GetAllocator());
    }
    void configToParams(CurveData&) override {}
    void paramsToConfig(rapidjson::Document&, CurveData&) override {}
    // Decides which family's model tables the frame reads: ModelTablesOfTheFamily gets different
    // tables for 2 and 1.
    int getChipType() override { return chipType_; }

    using CurveBaseHandle::logChannels;
    using CurveBaseHandle::logProtocolIndexs;

    int initResult = 0;
    // Takes the place of the curve calculation and writes the outputs to be answered. When it is
    // empty, trcHandle leaves the outputs as the frame set them up.
    std::function<void(CurveData&)> fillResult;
    std::vector<std::string> calls;
    std::vector<double> mpoBeforeAdjust;
    // A copy rather than a pointer, so tests can read it after the flow has returned.
    CurveData seen;
    bool flagAtNewFitting = false, flagAtCurve = false;

private:
    int channels_, chipType_;
};

// Every test runs in its own folder (logs, optional conf/) and captures the log lines as
// "level|function|text".
class CurveFrameTest : public ::testing::Test {
protected:
    // The folder comes first, because the other steps work inside it. The data holder is reset
    // before a test so that it does not answer from what an earlier test loaded.
    void SetUp() override {
        folder_ = std::make_unique<TestFolder>("fitcore-frame");
        root_ = folder_->path();
        DataHelper::resetInstanceForTests();
        log_ = std::make_unique<LogCapture>();
    }
    // Undoes SetUp in reverse: the log capture ends first, then the holder is reset, and the
    // folder goes last. Leaving this to the destructors would drop log_ and folder_ in the right
    // order but without the reset between them.
    void TearDown() override {
        log_.reset();
        DataHelper::resetInstanceForTests();
        folder_.reset();
    }

    // Has to run before the first request of a test, so that the tables are in place when the
    // holder looks for them. Call it once per test: copy_file throws if the target already exists.
    void useFixtureConf() {
        fs::create_directories(root_ / "conf");
        fs::copy_file(fs::path(VARNELO_FIXTURES) / "fitcore" / "dict.json", root_ / "conf" / "dict.json");
    }

    std::vector<std::string> logLines(const std::string& level) { return log_->lines(level); }

    std::unique_ptr<TestFolder> folder_;
    fs::path root_;
    std::unique_ptr<LogCapture> log_;
};

// Pastes value in as raw JSON, so text needs its own quotes: row(2, "\"x\"") gives ["x","x"], and
// a value of "[]" gives nested arrays. A count of 0 gives an empty array.
std::string row(int count, const std::string& value) {
    std::string text = "[";
    for (int i = 0; i < count; ++i)
        text += (i ? "," : "") + value;
    return text + "]";
}

// Only the middle row changes its length, so ynl2(18) must be refused with the index 1 in the
// message, as ynl2[1]-Size. The default makes a list that passes.
std::string ynl2(int points = CurveData::kYnl2Points) {
    return "[" + row(19, "1") + "," + row(points, "2") + "," + row(19, "3") + "]";
}

// ---- Refusals ----------------------------------------------------------------------------

struct Refusal {
    const char* name;
    // Chooses the flow. A fitting request goes through the checks of ynl2 first and then through
    // the same curve checks as a plain request, which the last case of the table shows by failing
    // on mode.
    bool newFitting;
    std::string request;
    const char* function; // empty: no err line at all
    const char* log;
};

const char kCheck[] = "CurveBaseHandle::checkCurveData";
const char kFitCheck[] = "CurveBaseHandle::checkNewFittingData";
// The smallest set of members that passes the curve checks, without braces so that a case can add
// its own members. Like kData16 it must be defined ahead of kRefusals, which reads both while it
// is initialised; within one source file that happens in order of definition.
const std::string kCfg = R"("mode":0,"cfg":{})";
const std::string kData16 = row(16, "1");

// A case spoils one thing and keeps what is checked earlier valid, so the logged text names the
// check under test. "mode above int" sends 4294967296, which is 2^32: cut to 32 bits it would
// become 0, an accepted mode. 1e308 is a finite double and still refused as data. xx and po count
// from 1, so 0 lies below both ranges, and 4 and 17 lie just above three levels and 16 channels.
const Refusal kRefusals[] = {
    {"not json", false, "abc", kCheck, "Incorrect parameter request"},
    // JSON whose root is not an object parses; it then lacks the member checked first.
    {"not an object", false, "[1]", kCheck, "Incorrect parameter:mode"},
    {"fit: not an object", true, "[1]", kFitCheck, "Incorrect parameter:ynl2"},
    {"only chipType", false, R"({"chipType":1})", kCheck, "Incorrect parameter:mode"},
    {"mode null", false, R"({"mode":null,"cfg":{}})", kCheck, "Incorrect parameter:mode"},
    {"mode 5", false, R"({"mode":5,"cfg":{}})", kCheck, "Incorrect parameter:mode"},
    {"mode -1", false, R"({"mode":-1,"cfg":{}})", kCheck, "Incorrect parameter:mode"},
    {"mode text", false, R"({"mode":"abc","cfg":{}})", kCheck, "Incorrect parameter:mode"},
    {"mode bool", false, R"({"mode":true,"cfg":{}})", kCheck, "Incorrect parameter:mode"},
    {"mode fraction", false, R"({"mode":2.5,"cfg":{}})", kCheck, "Incorrect parameter:mode"},
    {"mode huge", false, R"({"mode":1e300,"cfg":{}})", kCheck, "Incorrect parameter:mode"},
    {"mode above int", false, R"({"mode":4294967296,"cfg":{}})", kCheck, "Incorrect parameter:mode"},
    {"cfg missing", false, R"({"mode":0})", kCheck, "Incorrect parameter:cfg"},
    {"cfg null", false, R"({"mode":0,"cfg":null})", kCheck, "Incorrect parameter:cfg"},
    {"cfg not an object", false, R"({"mode":0,"cfg":[1]})", kCheck, "Incorrect parameter:cfg"},
    {"data row short", false, "{" + kCfg + R"(,"data":[)" + kData16 + "," + row(15, "1") + "," + kData16 + "]}", kCheck,
     "Incorrect parameter:data[1]-Size"},
    {"data row not an array", false, "{" + kCfg + R"(,"data":[)" + kData16 + ",3]}", kCheck,
     "Incorrect parameter:data[1]-Size"},
    {"data element text", false, "{" + kCfg + R"(,"data":[)" + row(16, "\"x\"") + "]}", kCheck,
     "Incorrect parameter:data"},
    {"data element null", false, "{" + kCfg + R"(,"data":[)" + row(16, "null") + "]}", kCheck,
     "Incorrect parameter:data"},
    {"data element huge", false, "{" + kCfg + R"(,"data":[)" + row(16, "1e308") + "]}", kCheck,
     "Incorrect parameter:data"},
    {"data scalar text", false, "{" + kCfg + R"(,"data":"abc"})", kCheck, "Incorrect parameter:data"},
    {"data scalar object", false, "{" + kCfg + R"(,"data":{}})", kCheck, "Incorrect parameter:data"},
    {"xx 4", false, "{" + kCfg + R"(,"data":5,"xx":4,"po":2})", kCheck, "Incorrect parameter:xx"},
    {"xx 0", false, "{" + kCfg + R"(,"data":5,"xx":0})", kCheck, "Incorrect parameter:xx"},
    {"po 0", false, "{" + kCfg + R"(,"data":5,"xx":3,"po":0})", kCheck, "Incorrect parameter:po"},
    {"po 17", false, "{" + kCfg + R"(,"data":5,"xx":3,"po":17})", kCheck, "Incorrect parameter:po"},
    {"po text", false, "{" + kCfg + R"(,"data":5,"po":"two"})", kCheck, "Incorrect parameter:po"},
    {"mpoList not an array", false, "{" + kCfg + R"(,"mpoList":5})", kCheck, "Incorrect parameter:mpoList"},
    {"mpoList element", false, "{" + kCfg + R"(,"mpoList":)" + row(16, "[]") + "}", kCheck,
     "Incorrect parameter:mpoList"},
    {"fit: ynl2 missing", true, "{" + kCfg + "}", kFitCheck, "Incorrect parameter:ynl2"},
    {"fit: ynl2 null", true, "{" + kCfg + R"(,"ynl2":null})", kFitCheck, "Incorrect parameter:ynl2"},
    {"fit: ynl2 text", true, "{" + kCfg + R"(,"ynl2":"x"})", kFitCheck, "Incorrect parameter:ynl2"},
    {"fit: ynl2 two rows", true, "{" + kCfg + R"(,"ynl2":[[],[]]})", kFitCheck, "Incorrect parameter:ynl2-Size"},
    {"fit: ynl2 row of 18", true, "{" + kCfg + R"(,"ynl2":)" + ynl2(18) + "}", kFitCheck,
     "Incorrect parameter:ynl2[1]-Size"},
    {"fit: ynl2 row of 20", true, "{" + kCfg + R"(,"ynl2":)" + ynl2(20) + "}", kFitCheck,
     "Incorrect parameter:ynl2[1]-Size"},
    {"fit: ynl2 element", true,
     "{" + kCfg + R"(,"ynl2":[)" + row(19, "1") + "," + row(19, "true") + "," + row(19, "1") + "]}", kFitCheck,
     "Incorrect parameter:ynl2"},
    {"fit: gainPer text", true, "{" + kCfg + R"(,"gainPer":"abc","ynl2":)" + ynl2() + "}", kFitCheck,
     "Incorrect parameter:gainPer"},
    {"fit: gainPer nan text", true, "{" + kCfg + R"(,"gainPer":"nan","ynl2":)" + ynl2() + "}", kFitCheck,
     "Incorrect parameter:gainPer"},
    {"fit: then the curve checks", true, R"({"cfg":{},"ynl2":)" + ynl2() + "}", kCheck, "Incorrect parameter:mode"},
};

// GoogleTest finds this overload by argument type, so it must stay in the namespace of Refusal.
// Without it a failure would print the bytes of the struct instead of the case name.
void PrintTo(const Refusal& refusal, std::ostream* out) { *out << refusal.name; }

// CurveFrameTest already derives from ::testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class CurveRefusalTest : public CurveFrameTest, public ::testing::WithParamInterface<Refusal> {};

TEST_P(CurveRefusalTest, RefusesWithOneErrorLineAndWritesNothing) {
    const Refusal& c = GetParam();
    StubCurve curve(16);
    char* response = nullptr;
    const auto flow = c.newFitting ? AlgorithmCurveFactory::Flow::newFitting : AlgorithmCurveFactory::Flow::curve;
    // Calls runFlow with the stub directly, which skips the factory's choice by chipType. That is
    // why the requests of the table can do without that member.
    EXPECT_EQ(AlgorithmCurveFactory::runFlow(curve, flow, c.request.c_str(), response), 1);
    EXPECT_EQ(response, nullptr);
    // Compares the complete list, so a second error line fails the test just as a wrong text does.
    EXPECT_EQ(logLines("error"), std::vector<std::string>({std::string(c.function) + "|" + c.log}));
    // Refused before the model tables: the holder has read nothing, the family computed nothing.
    EXPECT_EQ(std::count(curve.calls.begin(), curve.calls.end(), "trcHandle"), 0);
}

INSTANTIATE_TEST_SUITE_P(Frame, CurveRefusalTest, ::testing::ValuesIn(kRefusals), CaseName());

TEST_F(CurveFrameTest, FamilyRefusalEndsTheChecksWithoutAFrameLine) {
    StubCurve curve(16);
    curve.initResult = 1;
    rapidjson::Document body;
    EXPECT_EQ(curve.curveData(R"({"mode":0,"cfg":{}})", body), 1);
    EXPECT_TRUE(logLines("error").empty());
    // The data object is created before the family can refuse, and nothing follows the refusal:
    // neither adjustMPOList nor trcHandle nor toResponse appears.
    EXPECT_EQ(curve.calls, std::vector<std::string>({"newCurveData", "initCurveParam"}));
}

struct FactoryRefusal {
    const char* request;
    // -1 when the factory cannot parse the text or finds no chipType; 1 when it has a chipType but
    // the family is unknown, has no model or refuses the request.
    int result;
    // A null pointer is a third state: the log is then not compared, because the lines depend on
    // the family.
    const char* log; // empty: no err line
};

TEST_F(CurveFrameTest, FactoryRefusals) {
    // Well-formed JSON of 300 nested arrays, refused for its depth alone. The string must outlive
    // the table, which keeps only its c_str().
    const std::string deep = std::string(300, '[') + std::string(300, ']');
    // "[1]" and "null" parse, so they fail on the member and not on the text. Member names are
    // case-sensitive: a request with "ChipType" is refused although the message spells it that
    // way. The text "2" counts as a known family, while 1.5 and "x" do not.
    const FactoryRefusal cases[] = {
        {"abc", -1, "Incorrect parameter request"},
        {"", -1, "Incorrect parameter request"},
        {nullptr, -1, "Incorrect parameter request"},
        {"[1]", -1, "Incorrect parameter ChipType"},
        {"null", -1, "Incorrect parameter ChipType"},
        {deep.c_str(), -1, "Incorrect parameter request"},
        {"{}", -1, "Incorrect parameter ChipType"},
        {R"({"ChipType":1})", -1, "Incorrect parameter ChipType"},
        {R"({"chipType":3})", 1, ""},
        {R"({"chipType":-1})", 1, ""},
        {R"({"chipType":"x"})", 1, ""},
        {R"({"chipType":null})", 1, ""},
        {R"({"chipType":1.5})", 1, ""},
        {R"({"chipType":[0]})", 1, ""},
        // Known families: no curve model, or the model's checks refuse a request without "mode".
        {R"({"chipType":0})", 1, nullptr},
        {R"({"chipType":1})", 1, nullptr},
        {R"({"chipType":"2"})", 1, nullptr},
    };
    AlgorithmCurveFactory& factory = AlgorithmCurveFactory::getInstance();
    for (const FactoryRefusal& c : cases) {
        // Both entry points must refuse alike; only the function name in the log line differs.
        for (bool fitting : {false, true}) {
            // Drops the lines of the previous round, which would otherwise count against this one.
            log_->clear();
            char* response = nullptr;
            const int result =
                fitting ? factory.newFitting(c.request, response) : factory.curveData(c.request, response);
            // Turns a null request into text, since a std::string cannot be built from a null
            // pointer, and cuts the label so that the nested case does not print its 600 brackets.
            const std::string label = std::string(c.request ? c.request : "<null>").substr(0, 20);
            EXPECT_EQ(result, c.result) << label;
            EXPECT_EQ(response, nullptr) << label;
            if (!c.log) continue;
            std::vector<std::string> expected;
            // For an empty log text, expected stays empty and the comparison below asserts that no
            // error line was written.
            if (*c.log) {
                expected.push_back(
                    std::string(fitting ? "AlgorithmCurveFactory::newFitting" : "AlgorithmCurveFactory::curveData") +
                    "|" + c.log);
            }
            EXPECT_EQ(logLines("error"), expected) << label;
        }
    }
}

// ---- Accepted requests ---------------------------------------------------------------------

TEST_F(CurveFrameTest, ModelName) {
    struct Case {
        const char* member; // the "model" member, or empty for none
        const char* model;
    };
    // The name starts after the first "PX-", wherever it stands: "XYZPX-ABC" gives "ABC", and
    // "PX-A PX-B" keeps its second prefix as "A PX-B". A number is taken as its text. Null and an
    // absent member both give TZ4N.
    for (const Case& c :
         {Case{R"("PX-ABC")", "ABC"}, Case{R"("XYZPX-ABC")", "ABC"}, Case{R"("ABC")", "ABC"},
          Case{R"("PX-A PX-B")", "A PX-B"}, Case{"123", "123"}, Case{"null", "TZ4N"}, Case{"", "TZ4N"}}) {
        StubCurve curve(16);
        rapidjson::Document body;
        // An empty string leaves the member out altogether, which is a different request from one
        // with "model":null.
        const std::string member = *c.member ? std::string(R"(,"model":)") + c.member : "";
        ASSERT_EQ(curve.curveData(("{" + kCfg + member + "}").c_str(), body), 0) << c.member;
        EXPECT_EQ(curve.seen.model, c.model) << c.member;
    }
}

// The request lists its rows in the opposite order to the levels: data[0], filled with 1, lands at
// level 2, and data[2], filled with 3, at level 0. The middle row sends its numbers as text, which
// is accepted too.
TEST_F(CurveFrameTest, DataRowsComeLoudestFirst) {
    StubCurve curve(16);
    rapidjson::Document body;
    // A fourth row is ignored, whatever it holds; elements past the channel count too.
    const std::string request =
        "{" + kCfg + R"(,"data":[)" + row(17, "1") + "," + row(16, "\"2\"") + "," + row(16, "3") + R"(,"junk"]})";
    ASSERT_EQ(curve.curveData(request.c_str(), body), 0);
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(curve.seen.changePoints[i][0], 3) << i;
        EXPECT_EQ(curve.seen.changePoints[i][1], 2) << i;
        EXPECT_EQ(curve.seen.changePoints[i][2], 1) << i;
        // changeRows holds the same values with the level as first index, so changeRows[2][i]
        // pairs with changePoints[i][2].
        EXPECT_EQ(curve.seen.changeRows[2][i], 1) << i;
    }
}

TEST_F(CurveFrameTest, SingleValueChange) {
    struct Case {
        const char* members;
        int level, channel; // where the value lands; -1: nowhere
        double value;
    };
    // xx and po count from 1, the arrays from 0: xx 3 with po 2 lands at level 2, channel 1.
    // Without them the value goes to level 0, channel 0. A data value of 0 or null is no change,
    // and xx and po are then not checked, so 9 and 99 pass here although the refusal table has
    // them rejected next to a real value.
    for (const Case& c : {Case{R"("data":5,"xx":3,"po":2)", 2, 1, 5}, Case{R"("data":-7)", 0, 0, -7},
                          Case{R"("data":"4","xx":"2","po":16)", 1, 15, 4},
                          Case{R"("data":0,"xx":9,"po":99)", -1, -1, 0}, Case{R"("data":null,"xx":9)", -1, -1, 0}}) {
        StubCurve curve(16);
        rapidjson::Document body;
        ASSERT_EQ(curve.curveData(("{" + kCfg + "," + c.members + "}").c_str(), body), 0) << c.members;
        for (int i = 0; i < 16; ++i) {
            for (int k = 0; k < 3; ++k) {
                // A level or channel of -1 never equals a loop index, so those cases expect 0
                // everywhere.
                const double expected = (k == c.level && i == c.channel) ? c.value : 0;
                EXPECT_EQ(curve.seen.changePoints[i][k], expected) << c.members << " " << i << "," << k;
            }
        }
    }
}

TEST_F(CurveFrameTest, MpoList) {
    struct Case {
        std::string member;
        std::vector<double> expected;
    };
    std::vector<double> device(16), given(16), shortList(16);
    for (int i = 0; i < 16; ++i) {
        // Must match what StubCurve::initCurveParam writes into deviceMpoList.
        device[i] = 10 + i;
        given[i] = i - 0.5;
        // A short list sets the channels it covers; the others keep the device's values.
        shortList[i] = i < 3 ? i - 0.5 : device[i];
    }
    std::string list = "[";
    // std::to_string writes six decimals, and halves are exact in binary, so the values read back
    // equal to i - 0.5 without a tolerance.
    for (int i = 0; i < 16; ++i)
        list += (i ? "," : "") + std::to_string(i - 0.5);
    // Built while list still lacks its closing bracket. The 17th element, 99, has no channel and
    // must be ignored.
    const std::string longer = list + ",99]";
    list += "]";
    // Null and an empty list behave like an absent one: the device values stay.
    for (const Case& c : {Case{"", device}, Case{R"(,"mpoList":null)", device}, Case{R"(,"mpoList":[])", device},
                          Case{R"(,"mpoList":)" + list, given}, Case{R"(,"mpoList":)" + longer, given},
                          Case{R"(,"mpoList":[-0.5,0.5,1.5])", shortList}}) {
        StubCurve curve(16);
        rapidjson::Document body;
        ASSERT_EQ(curve.curveData(("{" + kCfg + c.member + "}").c_str(), body), 0) << c.member;
        EXPECT_EQ(curve.mpoBeforeAdjust, c.expected) << c.member;
    }
}

// The fitting flow is the curve flow with two extra steps: initNewFittingConfig before
// initCurveParam, and newFittingDataHandle between adjustMPOList and trcHandle. Comparing complete
// lists also catches a step that runs twice.
TEST_F(CurveFrameTest, FlowsCallTheFamilyInOrder) {
    StubCurve curve(16);
    rapidjson::Document body;
    ASSERT_EQ(curve.curveData(("{" + kCfg + "}").c_str(), body), 0);
    EXPECT_EQ(curve.calls,
              std::vector<std::string>({"newCurveData", "initCurveParam", "adjustMPOList", "trcHandle", "toResponse"}));
    EXPECT_FALSE(curve.flagAtCurve);

    // A fresh stub, so that its call list and flags start empty.
    StubCurve fitting(16);
    rapidjson::Document fitBody;
    ASSERT_EQ(fitting.newFitting(("{" + kCfg + R"(,"ynl2":)" + ynl2() + "}").c_str(), fitBody), 0);
    EXPECT_EQ(fitting.calls,
              std::vector<std::string>({"newCurveData", "initNewFittingConfig", "initCurveParam", "adjustMPOList",
                                        "newFittingDataHandle", "trcHandle", "toResponse"}));
    EXPECT_TRUE(fitting.flagAtNewFitting);
    // The flag has to stay set after newFittingDataHandle, because trcHandle is shared by both
    // flows and can tell them apart only by it.
    EXPECT_TRUE(fitting.flagAtCurve);
}

// Unlike the data rows, the target rows keep their order; only the indices swap. Point 5 of row 2
// is sent as 205 and must arrive at ynl2Points[5][2]. As r * 100 + j is different for each pair, a
// swapped row or point cannot go unnoticed.
TEST_F(CurveFrameTest, TargetRows) {
    std::string rows = "[";
    for (int r = 0; r < 3; ++r) {
        rows += r ? ",[" : "[";
        for (int j = 0; j < 19; ++j)
            rows += (j ? "," : "") + std::to_string(r * 100 + j);
        rows += "]";
    }
    rows += "]";
    struct Case {
        const char* member;
        double gainPer;
    };
    // An absent or null gainPer means 1.0, and a number sent as text is accepted.
    for (const Case& c : {Case{"", 1.0}, Case{R"(,"gainPer":null)", 1.0}, Case{R"(,"gainPer":"0.5")", 0.5},
                          Case{R"(,"gainPer":2)", 2.0}}) {
        StubCurve curve(16);
        rapidjson::Document body;
        ASSERT_EQ(curve.newFitting(("{" + kCfg + c.member + R"(,"ynl2":)" + rows + "}").c_str(), body), 0);
        EXPECT_EQ(curve.seen.gainPer, c.gainPer) << c.member;
        for (int j = 0; j < 19; ++j) {
            for (int r = 0; r < 3; ++r)
                EXPECT_EQ(curve.seen.ynl2Points[j][r], r * 100 + j);
        }
    }
}

TEST_F(CurveFrameTest, ModelTablesOfTheFamily) {
    useFixtureConf();
    StubCurve kesta(16, 2);
    rapidjson::Document body;
    // The tables are found under KX1, the name left after the prefix is cut.
    ASSERT_EQ(kesta.curveData(("{" + kCfg + R"(,"model":"PX-KX1"})").c_str(), body), 0);
    EXPECT_EQ(kesta.seen.modelIn[9], 10);
    // The log line below shows ten input levels followed by zeros up to index 15; index 10 is the
    // first of the zeros.
    EXPECT_EQ(kesta.seen.modelIn[10], 0);
    EXPECT_EQ(kesta.seen.modelYmax[15], 116);

    // No tables for the model: the family's "Default".
    StubCurve zuna(16, 1);
    rapidjson::Document zunaBody;
    // Without a model the name is TZ4N, for which this family has no entry in the fixture.
    ASSERT_EQ(zuna.curveData(("{" + kCfg + "}").c_str(), zunaBody), 0);
    EXPECT_EQ(zuna.seen.modelIn[0], -6);
    EXPECT_EQ(zuna.seen.modelYmax[10], 96.5);

    const std::vector<std::string> warn = logLines("warning");
    // Stops the test before warn[0] is read from a list that is too short.
    ASSERT_GE(warn.size(), 2u);
    EXPECT_EQ(warn[0], "CurveBaseHandle::curveData|Curve model_in:[ 1    2    3    4    5    6    7    8    9    10   "
                       "0    0    0    0    0    0   ]");
}

// ---- The answer ----------------------------------------------------------------------------

TEST_F(CurveFrameTest, AnswerEnvelope) {
    // Two channels keep the expected answer short enough to read and to check by hand.
    StubCurve curve(2);
    curve.fillResult = [](CurveData& data) {
        data.yMax[0] = 109.5;
        data.yMax[1] = -0.4;
        // Indexed by channel, then level; the answer turns this round, so level 0 becomes
        // [65.0,-1.0] from 64.5 and -0.5. The expected gains fit inputs of 50, 65 and 80 and are
        // rounded from the unrounded output: 79.5 - 80 = -0.5 gives -1, whereas the rounded output
        // 80 would give 0.
        const double outputs[2][3] = {{64.5, 65, 80.49}, {-0.5, 0.2, 79.5}};
        for (int i = 0; i < 2; ++i) {
            for (int k = 0; k < 3; ++k)
                data.curve[i][k] = outputs[i][k];
        }
        data.ratio[0] = 1.11;
        // Negative zero must be answered as 0.0, like the -0.4 in yMax, which rounds to zero.
        data.ratio[1] = -0.0;
    };
    char* response = nullptr;
    ASSERT_EQ(
        AlgorithmCurveFactory::runFlow(curve, AlgorithmCurveFactory::Flow::curve, ("{" + kCfg + "}").c_str(), response),
        0);
    // The text is copied before the buffer is freed; a null response shows up as a readable
    // mismatch instead of crashing the string constructor.
    const std::string answer = response ? response : "<null>";
    std::free(response);
    EXPECT_EQ(answer, R"({"code":200,"msg":"","body":{"protocolIndexs":[{"protocolIndex":25,"channels":[1,3]}],)"
                      R"("cfg":{},"yMax":[110.0,0.0],"curve":[[65.0,-1.0],[65.0,0.0],[80.0,80.0]],)"
                      R"("curveGain":[[15.0,-51.0],[0.0,-65.0],[0.0,-1.0]],"ratio":[1.11,0.0]}})");

    const std::vector<std::string> warn = logLines("warning");
    const std::string f = "CurveBaseHandle::responseCurveData|";
    // Keeps the last eight lines, which are three of gains, three of outputs, ymax and ratio. What
    // the flow logged before them is not under test here.
    const std::vector<std::string> tail(warn.end() - 8, warn.end());
    EXPECT_EQ(tail,
              std::vector<std::string>({f + "Curve g_record[0]:[ 15  -51  ]", f + "Curve g_record[1]:[ 0   -65  ]",
                                        f + "Curve g_record[2]:[ 0    -1  ]", f + "Curve y_record[0]:[ 65   -1  ]",
                                        f + "Curve y_record[1]:[ 65   0   ]", f + "Curve y_record[2]:[ 80   80  ]",
                                        f + "Curve ymax:[110   0   ]", f + "Curve ratio:[1.11  0   ]"}));
}

TEST_F(CurveFrameTest, AnswerHoldsOneValuePerChannel) {
    // The chip type changes along with the channel count: 0 for 12 channels, 2 for 16.
    for (int channels : {12, 16}) {
        StubCurve curve(channels, channels == 12 ? 0 : 2);
        rapidjson::Document body;
        ASSERT_EQ(curve.curveData(("{" + kCfg + "}").c_str(), body), 0);
        EXPECT_EQ(body["yMax"].Size(), static_cast<unsigned>(channels));
        EXPECT_EQ(body["ratio"].Size(), static_cast<unsigned>(channels));
        for (const char* member : {"curve", "curveGain"}) {
            ASSERT_EQ(body[member].Size(), 3u);
            // The outer array always has the three levels; only the inner arrays follow the
            // channel count.
            for (const auto& levels : body[member].GetArray())
                EXPECT_EQ(levels.Size(), static_cast<unsigned>(channels));
        }
        // No fillResult is set here, so this also pins the ratio of an untouched result at 1.0.
        EXPECT_EQ(text(body["ratio"]).substr(0, 8), "[1.0,1.0");
    }
}

// A result that cannot be written is a failure of the service, not an answer.
TEST_F(CurveFrameTest, ResultsOutOfRangeThrow) {
    // 3e9 is finite but above the largest 32-bit int, 2147483647. roundValue on its own turns NaN
    // into 0 and clamps large numbers, as NumberHelpers shows, so the answer cannot rely on it to
    // report these values.
    for (double bad : {std::nan(""), std::numeric_limits<double>::infinity(), 3e9}) {
        StubCurve curve(2);
        // Spoils just one output, the last channel at the last level, so the check must cover the
        // whole result.
        curve.fillResult = [bad](CurveData& data) { data.curve[1][2] = bad; };
        char* response = nullptr;
        EXPECT_THROW(AlgorithmCurveFactory::runFlow(curve, AlgorithmCurveFactory::Flow::curve,
                                                    ("{" + kCfg + "}").c_str(), response),
                     std::range_error);
        // Nothing was handed out before the throw, so the caller has no buffer to free.
        EXPECT_EQ(response, nullptr);
    }
}

// ---- Helpers for the families --------------------------------------------------------------

// The short path for whole numbers writes what the general format writes.
TEST_F(CurveFrameTest, ChannelFieldsReadAsTheGeneralFormatWritesThem) {
    // Covers both sides of the four-place field: -110 and 1234 fill it, -1234 overruns it and must
    // not be cut. The pairs around 1e6 and the value 1e15 test growing digit counts; fractions,
    // NaN and infinity are not whole numbers and need the general format.
    const double values[] = {
        0,     3,     16,     -5,      110,  -110,         1234,
        -1234, 99999, 999999, -999999, 1e6,  -1e6,         1e15,
        44.9,  -0.5,  0.25,   113.125, 1e-7, std::nan(""), std::numeric_limits<double>::infinity()};
    for (double value : values) {
        fmt::memory_buffer line;
        StubCurve::appendChannelField(line, value);
        EXPECT_EQ(fmt::to_string(line), fmt::format("{:^4} ", value)) << value;
    }
}

TEST_F(CurveFrameTest, NumberHelpers) {
    StubCurve two(2);
    // One field per channel is put inside the closing bracket; with an empty text only the fields
    // remain.
    EXPECT_EQ(two.logFormat("Curve ymax:[]"), "Curve ymax:[{:^4} {:^4} ]");
    EXPECT_EQ(two.logFormat(""), "{:^4} {:^4} ");
    // Pads on the left to ten places, four spaces before the six characters of 3.1416. Ten is a
    // minimum: -1234567.5000 takes 13, and 1e20 without decimals takes 21.
    EXPECT_EQ(CurveBaseHandle::formatDouble(3.14159, 4), "    3.1416");
    EXPECT_EQ(CurveBaseHandle::formatDouble(-1234567.5, 4), "-1234567.5000");
    EXPECT_EQ(CurveBaseHandle::formatDouble(1e20, 0).size(), 21u);
    // Halves go away from zero on both sides. 0.125 is exact in binary, so this is a true half and
    // not a rounding error of the input.
    EXPECT_EQ(CurveBaseHandle::roundDecimal(0.125, 2), 0.13);
    EXPECT_EQ(CurveBaseHandle::roundDecimal(-0.125, 2), -0.13);
    EXPECT_EQ(CurveBaseHandle::roundDecimal(2.5, 0), 3);
    // Tests the sign bit because -0.0 == 0.0 holds, so EXPECT_EQ could not see a negative zero.
    EXPECT_FALSE(std::signbit(CurveBaseHandle::roundDecimal(-0.001, 2)));
    EXPECT_EQ(CurveBaseHandle::roundValue(2.5), 3);
    EXPECT_EQ(CurveBaseHandle::roundValue(-2.5), -3);
    EXPECT_EQ(CurveBaseHandle::roundValue(-0.4), 0);
    // Clamps to the int range, since converting a double outside it to int is undefined; NaN
    // becomes 0 for the same reason.
    EXPECT_EQ(CurveBaseHandle::roundValue(1e12), std::numeric_limits<int>::max());
    EXPECT_EQ(CurveBaseHandle::roundValue(std::nan("")), 0);
}

TEST_F(CurveFrameTest, ProtocolIndexLogAndChannelLog) {
    StubCurve curve(2);
    const double values[2] = {1.5, -2};
    // The source location is passed explicitly, so the log names the family function given here
    // and not the test body. The {2} fills the placeholder in the text, while the two values go
    // into the trailing brackets.
    curve.logChannels(spdlog::source_loc{__FILE__, __LINE__, "Algorithm::Stub::AlgorithmCurve::trcHandle"},
                      spdlog::level::warn, "Curve Before data Change[{}]:[]", values, {2});
    const std::string f = "Algorithm::Stub::AlgorithmCurve::toResponse|";
    // Index 29 is listed before 25, and channel 7 before 2; the log must come out ascending in
    // both, between the Start and End lines.
    StubCurve::logProtocolIndexs(spdlog::source_loc{__FILE__, __LINE__, "Algorithm::Stub::AlgorithmCurve::toResponse"},
                                 ProtocolIndexMap{{29, {0}}, {25, {7, 2}}});
    EXPECT_EQ(
        logLines("warning"),
        std::vector<std::string>({"Algorithm::Stub::AlgorithmCurve::trcHandle|Curve Before data Change[2]:[1.5   -2  ]",
                                  f + "Curve protocolIndexs Start", f + "Curve protocolIndexs:25",
                                  f + "Curve protocolIndexs subIndex:2", f + "Curve protocolIndexs subIndex:7",
                                  f + "Curve protocolIndexs:29", f + "Curve protocolIndexs subIndex:0",
                                  f + "Curve protocolIndexs End"}));
}

} // namespace
