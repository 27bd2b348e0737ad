// The Kesta curve model on whole requests: in process through the curve factory, and through
// the exports of the built library as a host calls them.
#include "FitCore/Data/AlgorithmDataHelper.h"
#include "FitCore/curve/AlgorithmCurveFactory.h"
#include "FitCore/curve/Kesta/KestaKernels.h"
#include "Tools/Tools/LogService.h"
#include "tests/support/FitCoreCopyTest.h"
#include "tests/support/JsonText.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestFolder.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <rapidjson/pointer.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <dlfcn.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using JsonText::intAt;
using JsonText::parsed;
using JsonText::text;
using rapidjson::Document;
using rapidjson::Pointer;
using rapidjson::Value;

namespace {

// A device on the new-fitting defaults, with "cr" 4 on channel 1, "mpoTK" = channel number,
// a "pag"[1] of its own and low cut 1 (kernel case 2).
const char kBaseRequest[] =
    R"({"chipType":2,"mode":0,"cfg":{"inModel":0,"pag":[7,3],"padg":[1,1],"overGain":22,"fbc":0,"nr":0,)"
    R"("llExp":0,"wind":0,"eq":[9,12,15,15,15,15,15,15,15,15,15,15,15,15,13,9],)"
    R"("cr":[0,4,0,0,0,0,0,0,0,0,0,0,0,0,0,0],"compressConsts":[7,7,7,7,7,7,7,7,7,7,7,7,7,7,7,7],)"
    R"("compTK":[15,15,15,15,15,15,15,15,15,15,15,15,15,15,15,15],)"
    R"("mpoTK":[0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15],"mpoAtk":0,"mpoRel":0,"remoteMixRatio":0,)"
    R"("lowCutInputFilter":1}})";

// A prescription: 19 points per row, rows at input 50, 65 and 80 dB.
const char kYnl2[] = R"([[70,71,72,73,74,75,76,77,78,79,80,81,82,83,84,85,84,80,76],)"
                     R"([82,83,84,85,86,87,88,89,90,91,92,93,94,95,96,95,94,91,88],)"
                     R"([92,93,94,95,96,97,98,99,100,101,102,103,104,105,104,103,102,100,98]])";

constexpr int kChannels = 16;
// Quietest first, like the kernels' level index and the answer's "curve" rows; the request's
// "data" rows run the other way.
const double kLevelDb[3] = {50, 65, 80};

// The device's tables, written out here as the check's own reference.
const double kKernelRatio[33] = {1.0,  1.03, 1.05, 1.08, 1.1,  1.14, 1.18, 1.21, 1.25, 1.29, 1.33,
                                 1.38, 1.43, 1.48, 1.54, 1.6,  1.67, 1.74, 1.82, 1.9,  2.0,  2.11,
                                 2.22, 2.35, 2.5,  2.67, 2.86, 3.08, 3.33, 3.64, 4.0,  4.44, 5.0};
// Differs from kKernelRatio at code 4, 1.11 against 1.1, and goes on to codes 33 and 34. The
// curves use the kernel's value while "ratio" answers this one, so the two tables must stay apart.
const double kAnswerRatio[35] = {1.0,  1.03, 1.05, 1.08, 1.11, 1.14, 1.18, 1.21, 1.25, 1.29, 1.33, 1.38,
                                 1.43, 1.48, 1.54, 1.6,  1.67, 1.74, 1.82, 1.9,  2.0,  2.11, 2.22, 2.35,
                                 2.5,  2.67, 2.86, 3.08, 3.33, 3.64, 4.0,  4.44, 5.0,  5.71, 6.67};
// The row is "lowCutInputFilter" plus 1, the column the channel, and entries left out are 0. Code
// 1 picks {6, 3}: 6 dB off channel 0 and 3 dB off channel 1.
const double kLowCutDb[10][7] = {{},
                                 {3},
                                 {6, 3},
                                 {9, 6, 1},
                                 {12, 9, 3},
                                 {15, 12, 6, 1},
                                 {18, 15, 9, 3},
                                 {21, 18, 12, 6, 3},
                                 {24, 21, 15, 9, 6, 3},
                                 {27, 24, 18, 12, 9, 6, 3}};

// Halves go away from zero, 84.5 to 85 and -5.5 to -6; adding 0.0 turns a negative zero into a
// plain one.
double roundedAway(double value) { return std::round(value) + 0.0; }

// One channel's output at input level `level` for device codes, as the kernels define it.
double channelOutput(int eq, int compTK, int cr, int level) {
    // Device codes count from 0 and kernel indices from 1, hence the + 1 and - 1. Gain code 9
    // gives g = 2 * 9 - 40 = -22 dB, kneepoint code 24 gives K = 2 * 24 + 20 = 68 dB.
    const double g = 2 * ((eq + 1) - 1) - 40, K = 2 * ((compTK + 1) - 1) + 20, CR = kKernelRatio[cr];
    const double cL[3] = {48, 60, 76};
    const int t = compTK + 1;
    // Indices 15, 21 and 29 are where K reaches 48, 60 and 76, so a level is compressed when K is
    // not above its cL. A kneepoint of 68 dB, index 25, acts at 80 dB alone.
    const bool compressed = t <= 15 || (t <= 21 && level >= 1) || (t <= 29 && level == 2);
    // With K = 68, ratio 2.0 and g = -10 at 80 dB: (68 - 76) * 1 / 2 + (80 - 10) = 66, which is 4
    // dB under the linear 70.
    return compressed ? (K - cL[level]) * (CR - 1) / CR + (kLevelDb[level] + g) : kLevelDb[level] + g;
}

// Checks "yMax", "curve", "curveGain" and "ratio" of body against its own "cfg" codes, the
// device's "mpoTK" and the model tables.
void expectCurvesOfCfg(const Value& body, const Value& requestCfg, const double in[16], const double ymax0[16]) {
    // The fitted codes come from the answer, so codes that do not belong to the answered curves
    // fail here. "mpoTK" comes from the request, because the maximum output follows the device's
    // codes even when the answer holds new ones.
    const Value& cfg = body["cfg"];
    // Overall gain runs backwards: code 22 is index 48 - 22 = 26 and adds (26 - 1) - 47 = -22 dB.
    // Preamplifier code 7 is index 8 and adds 3 * 7 = 21 dB.
    const double o = 48 - cfg["overGain"].GetInt(), p = cfg["pag"][0].GetInt() + 1;
    const int lowCut = requestCfg["lowCutInputFilter"].GetInt() + 1;
    for (int i = 0; i < kChannels; ++i) {
        const int eq = cfg["eq"][i].GetInt(), compTK = cfg["compTK"][i].GetInt(), cr = cfg["cr"][i].GetInt();
        const int deviceMpo = requestCfg["mpoTK"][i].GetInt();
        // Codes 0 and 1 both leave the maximum alone; above them a step costs 2 dB, so code 15
        // gives -28.
        const double mpoOffset = deviceMpo <= 1 ? 0 : -2.0 * (deviceMpo - 1);
        EXPECT_EQ(body["yMax"][i].GetDouble(), roundedAway(ymax0[i] + mpoOffset)) << i;
        EXPECT_EQ(body["ratio"][i].GetDouble(), kAnswerRatio[cr]) << i;
        for (int level = 0; level < 3; ++level) {
            double curve = ((channelOutput(eq, compTK, cr, level) + in[i]) + ((o - 1) - 47)) + 3 * (p - 1);
            if (lowCut >= 1 && lowCut <= 9 && i < 7) curve -= kLowCutDb[lowCut][i];
            EXPECT_EQ(body["curve"][level][i].GetDouble(), roundedAway(curve)) << i << "," << level;
            // Rounded from the exact curve, not the rounded one: 44.5 at 50 dB answers curve 45
            // but gain -5.5, rounded to -6, where 45 - 50 would give -5.
            EXPECT_EQ(body["curveGain"][level][i].GetDouble(), roundedAway(curve - kLevelDb[level])) << i;
        }
    }
}

// Each test in its own folder, without conf/ (the built-in "Default" tables), with the log
// lines captured as "level|function|text".
class KestaCurveTest : public ::testing::Test {
protected:
    // The data holder is reset ahead of the load that fills in_ and ymax0_, the tables the
    // expectations are computed from. The base request names no model; the log lines show it
    // answered as TZ4N, the model loaded here.
    void SetUp() override {
        folder_ = std::make_unique<TestFolder>("fitcore-kesta");
        root_ = folder_->path();
        DataHelper::resetInstanceForTests();
        DataHelper::getInstance()->loadModelAdaptation("TZ4N", in_, ymax0_, 2);
        AlgorithmCurveFactory::getInstance(); // its start-up line before the capture
        log_ = std::make_unique<LogCapture>();
        request_ = parsed(kBaseRequest);
    }
    // Undoes SetUp in reverse: the log capture ends first, the folder goes last.
    void TearDown() override {
        log_.reset();
        DataHelper::resetInstanceForTests();
        folder_.reset();
    }

    // Copies with request_'s own allocator, since the source is often a temporary document that
    // dies with the call. Pointer::Set creates a missing member, so this can add "/data" as well
    // as replace "/cfg/eq/2".
    void set(const char* path, const Value& value) {
        Pointer(path).Set(request_, Value(value, request_.GetAllocator()));
    }
    void set(const char* path, int value) { Pointer(path).Set(request_, value); }
    // Takes JSON text, so a string value needs its own quotes inside it.
    void set(const char* path, const std::string& json) { set(path, static_cast<const Value&>(parsed(json))); }

    // Runs the request; the answer's body, or a null value when the request was refused.
    Value& run(bool newFitting = false) {
        // Stays null on a refusal; otherwise it receives a text that must be released with free.
        char* response = nullptr;
        const std::string request = text(request_);
        AlgorithmCurveFactory& factory = AlgorithmCurveFactory::getInstance();
        result_ =
            newFitting ? factory.newFitting(request.c_str(), response) : factory.curveData(request.c_str(), response);
        // A refusal parses as {}, so nothing of an earlier answer reaches the checks. Replacing
        // answer_ also ends the life of the body reference that the previous run returned.
        answer_ = parsed(response ? response : "{}");
        std::free(response);
        static Value none;
        return answer_.HasMember("body") ? answer_["body"] : none;
    }

    // The default "" is found in any line, so leaving it out returns the whole level.
    std::vector<std::string> logLines(const std::string& level, const std::string& containing = "") {
        std::vector<std::string> found;
        for (const std::string& line : log_->lines(level)) {
            if (line.find(containing) != std::string::npos) found.push_back(line);
        }
        return found;
    }

    std::unique_ptr<TestFolder> folder_;
    fs::path root_;
    std::unique_ptr<LogCapture> log_;
    double in_[16] = {}, ymax0_[16] = {};
    Document request_, answer_;
    // Neither success (0) nor refusal (1), so a test that never ran a request cannot pass for
    // either.
    int result_ = -2;
};

const char kTrc[] = "Algorithm::Kesta::AlgorithmCurve::trcHandle|";
const char kChanges[] = "Algorithm::Kesta::AlgorithmCurve::toChangeParams|";

TEST_F(KestaCurveTest, NoChangeAnswersTheConfigurationAsSent) {
    const Value& body = run();
    ASSERT_EQ(result_, 0);
    // rfind from position 0 matches at the very start or nowhere, which fixes the order of these
    // members too.
    EXPECT_EQ(text(answer_).rfind(R"({"code":200,"msg":"","body":{"protocolIndexs":[],"cfg":{)", 0), 0u);
    // As sent, but for "pag"[1], which takes "pag"[0]'s value.
    Document expected = parsed(text(request_["cfg"]));
    expected["pag"][1] = expected["pag"][0].GetInt();
    EXPECT_EQ(text(body["cfg"]), text(expected));
    expectCurvesOfCfg(body, request_["cfg"], in_, ymax0_);
    EXPECT_EQ(body["ratio"][1].GetDouble(), 1.11);
    // Channel 0: -22 dB gain, linear, 44.9 + (25 - 47) + 21 - 6 dB low cut.
    EXPECT_EQ(text(body["curve"][0]).substr(0, 5), "[66.0");
    // The log shows kernel indices, not codes: 7 and 3 read 8 and 4, overall gain 22 reads 48 - 22
    // = 26, low cut 1 reads 2.
    EXPECT_EQ(logLines("warning", "Curve Before Change"),
              std::vector<std::string>{std::string(kTrc) +
                                       "Curve Before Change,model:[TZ4N],pag:[8,4],overGain:[26],lowCut:[2]"});
    EXPECT_TRUE(logLines("debug", "Params Change").empty());
    EXPECT_EQ(logLines("debug", "Curve progress"),
              std::vector<std::string>{std::string(kTrc) + "Curve progress:Get the Gain data Success"});
}

TEST_F(KestaCurveTest, BothPreamplifierElementsAnswerTheFirstOnesResult) {
    struct Case {
        const char* sent;
        const char* answered;
    };
    // Only "pag"[0] enters the curves, and "pag"[1] is never reported as a change.
    const Case cases[] = {{"[7,3]", "[7,7]"}, {"[0,15]", "[0,0]"}, {"[15,0]", "[15,15]"}, {"[4]", "[4,4]"}};
    for (const Case& c : cases) {
        log_->clear();
        set("/cfg/pag", std::string(c.sent));
        const Value& body = run();
        ASSERT_EQ(result_, 0) << c.sent;
        EXPECT_EQ(text(body["cfg"]["pag"]), c.answered) << c.sent;
        EXPECT_EQ(text(body["protocolIndexs"]), "[]") << c.sent;
        EXPECT_TRUE(logLines("debug", "Params Change pag").empty()) << c.sent;
    }
}

TEST_F(KestaCurveTest, ChangeAt80dBRefitsTheChannelAndReportsIndexZero) {
    // Request rows come loudest first: -4 dB at 80 dB on channel 5 alone. Only kneepoint 68 dB
    // with ratio 2.0 meets it exactly; channels with ratio 1.0 go to the first equal
    // candidate, kneepoint index 1; channel 1 (ratio 1.1) has no earlier equal and stays.
    set("/data", "[[0,0,0,0,0,-4,0,0,0,0,0,0,0,0,0,0],[0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0],"
                 "[0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0]]");
    const Value& body = run();
    ASSERT_EQ(result_, 0);
    // Fifteen channels changed, yet there is one entry with channel 0: it tells that something
    // changed, not where.
    EXPECT_EQ(text(body["protocolIndexs"]), R"([{"protocolIndex":0,"channels":[0]}])");
    EXPECT_EQ(text(body["cfg"]["compTK"]), "[0,15,0,0,0,24,0,0,0,0,0,0,0,0,0,0]");
    EXPECT_EQ(text(body["cfg"]["cr"]), "[0,4,0,0,0,20,0,0,0,0,0,0,0,0,0,0]");
    // At ratio 1.0 the output is level plus gain whatever the kneepoint, so kneepoints tie but
    // gains do not, and the gain codes stay.
    EXPECT_EQ(text(body["cfg"]["eq"]), text(request_["cfg"]["eq"]));
    expectCurvesOfCfg(body, request_["cfg"], in_, ymax0_);
    // 40 + 45.5 - 22 + 21 = 84.5 rounds away from zero.
    EXPECT_EQ(body["curve"][0][5].GetDouble(), 85.0);
    // At 80 dB the channel gives 66 after compression, and 66 + 45.5 - 22 + 21 = 110.5 rounds to
    // 111.
    EXPECT_EQ(body["curve"][2][5].GetDouble(), 111.0);
    EXPECT_EQ(body["ratio"][5].GetDouble(), 2.0);
    EXPECT_EQ(body["ratio"][1].GetDouble(), 1.11);

    const std::vector<std::string> changes = logLines("debug", "Params Change");
    // Fifteen kneepoints, channel 1 being the exception, plus the ratio of channel 5.
    EXPECT_EQ(changes.size(), 16u);
    EXPECT_EQ(changes.front(), std::string(kChanges) + "Params Change ct[0]:16 to 1");
    EXPECT_NE(std::find(changes.begin(), changes.end(), std::string(kChanges) + "Params Change ct[5]:16 to 25"),
              changes.end());
    EXPECT_NE(std::find(changes.begin(), changes.end(), std::string(kChanges) + "Params Change cr[5]:1 to 21"),
              changes.end());
    EXPECT_TRUE(logLines("debug", "Params Change eq").empty());
    EXPECT_EQ(logLines("warning", "Curve protocolIndexs").size(), 4u);
}

TEST_F(KestaCurveTest, MpoListSetsMpoTKButNotTheMaximumOutput) {
    struct Case {
        const char* name;
        const char* mpoList; // nullptr: none
        int cfgMpo0;         // the device's "mpoTK"[0]
        const char* mpoTK;   // answered
        std::vector<std::string> changes;
    };
    // The log counts 16 minus the code, so 3 to 5 reads 13 to 11. In the second case 17.9 becomes
    // 17, then 15, logged as 1; -3.5 becomes -3, then 0, logged as 16; 15.9 becomes 15, the code
    // already there, and is no change.
    const Case cases[] = {
        {"one channel",
         "[0,1,2,5,4,5,6,7,8,9,10,11,12,13,14,15]",
         0,
         "[0,1,2,5,4,5,6,7,8,9,10,11,12,13,14,15]",
         {"Params Change mpo[3]:13 to 11"}},
        {"truncated, then clamped",
         "[17.9,1,-3.5,3,4,5,6,7,8,9,10,11,12,13,14,15.9]",
         0,
         "[15,1,0,3,4,5,6,7,8,9,10,11,12,13,14,15]",
         {"Params Change mpo[0]:16 to 1", "Params Change mpo[2]:14 to 16"}},
        {"as the device", "[0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15]", 0, "[0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15]", {}},
        // The channels beyond a short list keep the device's codes.
        {"short",
         "[17.9,1,-3.5]",
         0,
         "[15,1,0,3,4,5,6,7,8,9,10,11,12,13,14,15]",
         {"Params Change mpo[0]:16 to 1", "Params Change mpo[2]:14 to 16"}},
        {"device code clamped", nullptr, 20, "[15,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15]", {}},
    };
    for (const Case& c : cases) {
        log_->clear();
        // Built anew, because a list or device code set for one case would stay in request_ for
        // the next.
        request_ = parsed(kBaseRequest);
        set("/cfg/mpoTK/0", c.cfgMpo0);
        if (c.mpoList) set("/mpoList", std::string(c.mpoList));
        const Value& body = run();
        ASSERT_EQ(result_, 0) << c.name;
        EXPECT_EQ(text(body["cfg"]["mpoTK"]), c.mpoTK) << c.name;
        EXPECT_EQ(text(body["protocolIndexs"]), c.changes.empty() ? "[]" : R"([{"protocolIndex":0,"channels":[0]}])")
            << c.name;
        std::vector<std::string> expected;
        for (const std::string& line : c.changes)
            expected.push_back(kChanges + line);
        // Compares the whole list, so a reported change of some other setting fails as well.
        EXPECT_EQ(logLines("debug", "Params Change"), expected) << c.name;
        // "yMax" follows the device's codes (as the aid clamps them), not the list.
        Document device = parsed(text(request_["cfg"]));
        // Code 20 has to act as 15, which puts "yMax" of channel 0 at 28 dB below its table value.
        Pointer("/mpoTK/0").Set(device, std::min(c.cfgMpo0, 15));
        expectCurvesOfCfg(body, device, in_, ymax0_);
    }
}

TEST_F(KestaCurveTest, OverallGainMovesTheCurvesInSignedArithmetic) {
    std::vector<std::string> curves;
    // These are indices 48, 26, 0 and -1, the last being where unsigned arithmetic would wrap. 49
    // is the highest code accepted. The comparison below picks the curves by position in this
    // list, so its order matters.
    for (int overGain : {0, 22, 48, 49}) {
        set("/cfg/overGain", overGain);
        const Value& body = run();
        ASSERT_EQ(result_, 0) << overGain;
        EXPECT_EQ(intAt(body, "/cfg/overGain"), overGain);
        EXPECT_EQ(text(body["protocolIndexs"]), "[]") << overGain;
        expectCurvesOfCfg(body, request_["cfg"], in_, ymax0_);
        curves.push_back(text(body["curve"]));
    }
    // 49 is one dB below 48, not 2^32 dB above it.
    const Document at48 = parsed(curves[2]), at49 = parsed(curves[3]);
    for (int level = 0; level < 3; ++level) {
        for (int i = 0; i < kChannels; ++i)
            EXPECT_EQ(at49[level][i].GetDouble(), at48[level][i].GetDouble() - 1);
    }
}

TEST_F(KestaCurveTest, NewFittingFollowsTheKernelsAndRestoresTheRequestAsBefore) {
    set("/ynl2", std::string(kYnl2));
    set("/gainPer", static_cast<const Value&>(parsed("0.8")));
    // The pass without "data" must come first: the second one adds it to request_ and nothing
    // takes it out again.
    for (bool withData : {false, true}) {
        log_->clear();
        if (withData) {
            set("/data", "[[1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1],[0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0],"
                         "[-2,-2,-2,-2,-2,-2,-2,-2,-2,-2,-2,-2,-2,-2,-2,-2]]");
        }
        const Value& body = run(true);
        ASSERT_EQ(result_, 0);

        // The same steps by hand: the new-fitting kernel, then the curve kernel on its result.
        double targets[19][3], change[16][3] = {}, o, p, e[16], t[16], r[16];
        // The request has a row per input level and the kernel a row per point, so the indices
        // swap.
        for (int n = 0; n < 19; ++n) {
            for (int row = 0; row < 3; ++row)
                targets[n][row] = request_["ynl2"][row][n].GetDouble();
        }
        Algorithm::Kesta::kestaNewFitKernel(targets, 0.8, in_, o, p, e, t, r);
        // The request's first row is 80 dB, so its 1 goes to level index 2, and the last row's -2
        // goes to index 0, 50 dB.
        for (int i = 0; withData && i < kChannels; ++i)
            change[i][0] = -2, change[i][2] = 1;
        double m[16], yMax[16], curve[16][3], oAfter, pAfter, eAfter[16], tAfter[16], rAfter[16];
        // The kernel's index is 16 minus the device code, and the base request holds code i on
        // channel i.
        for (int i = 0; i < kChannels; ++i)
            m[i] = 16 - i;
        // The 2 is low cut code 1 plus 1. The kernel gets unrounded values and 1-based indices;
        // rounding and the step back to codes happen in the comparisons below.
        Algorithm::Kesta::kestaTrcKernel(o, p, e, t, r, m, in_, ymax0_, change, 2, yMax, curve, oAfter, pAfter, eAfter,
                                         tAfter, rAfter);
        for (int i = 0; i < kChannels; ++i) {
            EXPECT_EQ(intAt(body, "/cfg/eq/" + std::to_string(i)), eAfter[i] - 1) << i;
            EXPECT_EQ(intAt(body, "/cfg/compTK/" + std::to_string(i)), tAfter[i] - 1) << i;
            EXPECT_EQ(intAt(body, "/cfg/cr/" + std::to_string(i)), rAfter[i] - 1) << i;
            EXPECT_EQ(body["yMax"][i].GetDouble(), roundedAway(yMax[i]));
            for (int level = 0; level < 3; ++level) {
                EXPECT_EQ(body["curve"][level][i].GetDouble(), roundedAway(curve[i][level])) << i << "," << level;
            }
        }
        // The kernel's overall gain index 43 becomes code 48 - 43 = 5, its preamplifier index 7
        // becomes code 6.
        EXPECT_EQ(intAt(body, "/cfg/overGain"), 5);
        EXPECT_EQ(text(body["cfg"]["pag"]), "[6,6]");
        EXPECT_EQ(text(body["protocolIndexs"]), R"([{"protocolIndex":0,"channels":[0]}])");
        // The loop above ties the answer to the kernels; this ties it to the formulas and tables
        // written out in the test, which do not call them.
        expectCurvesOfCfg(body, request_["cfg"], in_, ymax0_);

        const char fit[] = "Algorithm::Kesta::AlgorithmCurve::newFittingDataHandle|";
        EXPECT_EQ(logLines("warning", "New Fitting,"),
                  std::vector<std::string>{std::string(fit) +
                                           "New Fitting,model:[TZ4N],pag:[7,7],overGain:[43],gainPer:[0.8]"});
        // The changes are reported against the request's "cfg".
        EXPECT_EQ(logLines("warning", "Curve Before Change"),
                  std::vector<std::string>{std::string(kTrc) +
                                           "Curve Before Change,model:[TZ4N],pag:[8,4],overGain:[26],lowCut:[2]"});
        EXPECT_EQ(logLines("debug", "Params Change overGain"),
                  std::vector<std::string>{std::string(kChanges) + "Params Change overGain:26 to 43"});
        // The second element goes from index 4 to 7 as well, but is not listed.
        EXPECT_EQ(logLines("debug", "Params Change pag"),
                  std::vector<std::string>{std::string(kChanges) + "Params Change pag[0]:8 to 7"});
    }
}

TEST_F(KestaCurveTest, NewFittingDefaultsStayWhereTheCfgHasNothing) {
    // With "cfg" empty, what the answer holds beyond the fitted codes can come from defaults
    // alone.
    request_ = parsed(R"({"chipType":2,"mode":0,"cfg":{}})");
    set("/ynl2", std::string(kYnl2));
    const Value& body = run(true);
    ASSERT_EQ(result_, 0);
    const Value& cfg = body["cfg"];
    EXPECT_EQ(text(cfg["padg"]), "[1,1]");
    EXPECT_EQ(text(cfg["compressConsts"]), "[7,7,7,7,7,7,7,7,7,7,7,7,7,7,7,7]");
    EXPECT_EQ(text(cfg["mpoTK"]), "[0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0]");
    EXPECT_EQ(intAt(cfg, "/overGain"), 5);
    EXPECT_EQ(intAt(cfg, "/lowCutInputFilter"), 0);
    // An absent "overGain" reads 0, so the change is reported from 48.
    EXPECT_EQ(logLines("debug", "Params Change overGain"),
              std::vector<std::string>{std::string(kChanges) + "Params Change overGain:48 to 43"});
}

// One bad value and the error line it must cause: the function that reports it and the key it
// names.
struct Refusal {
    const char* path;
    const char* value; // JSON
    const char* function;
    const char* key;
};

const char kInit[] = "Algorithm::Kesta::AlgorithmCurve::initCurveParam";
const char kConvert[] = "TransferHelper::JsonToKestaMode";

TEST_F(KestaCurveTest, CodesWithoutATableEntryAreRefused) {
    // The conversion turns down wrong shapes and types, numbers too large for an int, and
    // "overGain" outside 0 to 49; initCurveParam turns down codes beyond a table. "cr" 33 is
    // refused although kAnswerRatio has an entry for it, as the kernel's table ends at 32.
    // 4294967296 is 2^32, which would read as 0 if cut to 32 bits.
    const Refusal cases[] = {
        {"/cfg/cr/3", "33", kInit, "cr"},
        {"/cfg/cr/15", "34", kInit, "cr"},
        {"/cfg/cr/0", "-1", kInit, "cr"},
        {"/cfg/cr", "[33]", kInit, "cr"},
        {"/cfg/eq/2", "21", kInit, "eq"},
        {"/cfg/eq/2", "-1", kInit, "eq"},
        {"/cfg/compTK/7", "32", kInit, "compTK"},
        {"/cfg/compTK/7", "-1", kInit, "compTK"},
        {"/cfg/pag/0", "16", kInit, "pag"},
        {"/cfg/pag/0", "-1", kInit, "pag"},
        {"/cfg/overGain", "50", kConvert, "overGain"},
        {"/cfg/overGain", "-1", kConvert, "overGain"},
        {"/cfg/eq", "{}", kConvert, "eq"},
        {"/cfg/eq/4", "true", kConvert, "eq"},
        {"/cfg/eq/4", "1e10", kConvert, "eq"},
        {"/cfg/cr/4", "4294967296", kConvert, "cr"},
        {"/cfg/lowCutInputFilter", "[1]", kConvert, "lowCutInputFilter"},
    };
    for (const Refusal& c : cases) {
        for (bool newFitting : {false, true}) {
            log_->clear();
            request_ = parsed(kBaseRequest);
            set(c.path, std::string(c.value));
            // New fitting gets its prescription, so that the bad code is the one thing wrong with
            // the request.
            if (newFitting) set("/ynl2", std::string(kYnl2));
            run(newFitting);
            const std::string label = std::string(c.path) + "=" + c.value + (newFitting ? " (new fitting)" : "");
            EXPECT_EQ(result_, 1) << label;
            // The factory gives no text on a refusal, so run parsed {} instead.
            EXPECT_FALSE(answer_.HasMember("code")) << label;
            EXPECT_EQ(logLines("error"),
                      std::vector<std::string>{std::string(c.function) + "|Incorrect parameter:" + c.key})
                << label;
            // The refusal has to come ahead of the first curve line.
            EXPECT_TRUE(logLines("warning", "Curve Before").empty()) << label;
        }
    }
}

TEST_F(KestaCurveTest, TextThatIsNotANumberLeavesTheFlowByException) {
    set("/cfg/eq/0", std::string(R"("x")"));
    // Called directly rather than through run, where the throw would skip the assignments. The
    // pointer must still be null afterwards, so there is nothing to free.
    char* response = nullptr;
    const std::string request = text(request_);
    EXPECT_THROW(AlgorithmCurveFactory::getInstance().curveData(request.c_str(), response), std::invalid_argument);
    EXPECT_EQ(response, nullptr);
}

// ---- Through the built library ---------------------------------------------------------------

// The library loaded as a host loads it, run in a folder that holds a copy of the repository's
// conf/ (its "KS16B" model tables). A copy of the library, so that its data holder and logger
// are made here even when another suite of this program loaded the built one first.
class KestaCurveExportTest : public FitCoreCopyTest {
protected:
    // Runs once for the suite, not per test, so both tests share what it sets up.
    static void SetUpTestSuite() { enter("fitcore-kesta-exports"); }
    static void TearDownTestSuite() { leave(); }

    static Document call(const char* name, const Document& request) { return parsed(callText(name, text(request))); }
};

// The "KS16B" tables of conf/dict.json.
const double kKs16bIn[16] = {46.1, 48.4, 46.3, 45.5, 46.6, 46.7, 47.6, 48.3,
                             45.2, 41.1, 38.5, 35.0, 32.6, 34.3, 38.1, 36.9};
const double kKs16bYmax[16] = {117.9, 118.0, 117.5, 116.7, 116.3, 116.6, 118.9, 119.7,
                               116.2, 112.4, 109.7, 108.2, 107.5, 108.2, 109.4, 109.0};

TEST_F(KestaCurveExportTest, CurveRequestWithTheModelsTables) {
    ASSERT_NE(library_, nullptr) << dlerror();
    Document request = parsed(kBaseRequest);
    // Logged below as KS16B and answered with that model's tables, so the prefix does not hinder
    // the lookup.
    Pointer("/model").Set(request, "PX-KS16B");
    Pointer("/data").Set(request,
                         parsed("[[0,0,0,0,0,-4,0,0,0,0,0,0,0,0,0,0],[0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0],"
                                "[0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0]]"),
                         request.GetAllocator());
    const Document answer = call("curveData", request);
    ASSERT_EQ(intAt(answer, "/code"), 200) << text(answer);
    const Value& body = answer["body"];
    std::vector<std::string> members;
    for (const auto& member : body.GetObject())
        members.push_back(member.name.GetString());
    // A vector, so the order of the members is checked along with their names.
    EXPECT_EQ(members, (std::vector<std::string>{"protocolIndexs", "cfg", "yMax", "curve", "curveGain", "ratio"}));
    // The same fit as with the default tables: the search works on channel outputs before the
    // model's input values are added, so the tables show in "yMax" and the curves but not in the
    // codes.
    EXPECT_EQ(text(body["cfg"]["cr"]), "[0,4,0,0,0,20,0,0,0,0,0,0,0,0,0,0]");
    expectCurvesOfCfg(body, request["cfg"], kKs16bIn, kKs16bYmax);
    EXPECT_NE(log("warn").find("Curve Before Change,model:[KS16B],pag:[8,4],overGain:[26],lowCut:[2]"),
              std::string::npos);
}

TEST_F(KestaCurveExportTest, NewFittingAndRefusals) {
    ASSERT_NE(library_, nullptr) << dlerror();
    Document request = parsed(kBaseRequest);
    Pointer("/ynl2").Set(request, parsed(kYnl2), request.GetAllocator());
    const Document fitted = call("newFitting", request);
    ASSERT_EQ(intAt(fitted, "/code"), 200) << text(fitted);
    EXPECT_EQ(intAt(fitted, "/body/cfg/overGain"), 5);
    EXPECT_EQ(text(fitted["body"]["cfg"]["pag"]), "[6,6]");

    // Where the factory leaves the response null, the exports answer this text.
    const char* refused = R"({"code":400,"msg":"request params has error","body":""})";
    // The request keeps its prescription from above, so this one code is what both exports refuse.
    Pointer("/cfg/cr/2").Set(request, 33);
    for (const char* name : {"curveData", "newFitting"})
        EXPECT_EQ(text(call(name, request)), refused) << name;
    EXPECT_NE(log("err").find("Incorrect parameter:cr"), std::string::npos);
}

} // namespace
