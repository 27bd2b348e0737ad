// The Zuna curve model on whole requests: through the export member in process (with the log
// captured), and through the exports of the built library as a host calls them.
#include "FitCore/AlgorithmAPI.h"
#include "FitCore/Data/AlgorithmDataHelper.h"
#include "FitCore/curve/AlgorithmCurveFactory.h"
#include "FitCore/curve/Zuna/ZunaKernels.h"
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

// The curve covers 16 bands, but a program's "wdrc" and "eq" hold a further entry at index 16. The
// tests check that this entry comes back as it was sent.
constexpr int kBands = 16;
// Input levels in the order of the answer's "curve" rows, quietest first. The request's "data"
// rows run the other way, loudest first, so the index of a level must be turned round between the
// two.
const double kLevelDb[3] = {50, 65, 80};
// The whole answer to a refused request. It does not say what was wrong; the key is named in the
// error log alone, which is why the refusal test reads both.
const char kRefused[] = R"({"code":400,"msg":"request params has error","body":""})";

// A prescription: 19 points per row, rows at input 50, 65 and 80 dB.
const char kYnl2[] = R"([[60,61,62,63,64,65,66,67,68,69,70,71,72,73,74,75,74,70,66],)"
                     R"([72,73,74,75,76,77,78,79,80,81,82,83,84,85,86,85,84,81,78],)"
                     R"([82,83,84,85,86,87,88,89,90,91,92,93,94,95,94,93,92,90,88]])";

// Reads the bytes unchanged. A file that can't be opened gives an empty string, with no error
// raised here.
std::string fileText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A whole Zuna request: four programs with "afc" "phase_count" 81..84.
std::string fixtureRequest() { return fileText(fs::path(VARNELO_FIXTURES) / "transfer" / "zuna_request.json"); }

// std::round takes halves away from zero, 2.5 to 3 and -2.5 to -3. Adding 0.0 turns a result of
// -0.0 into 0.0.
double roundedAway(double value) { return std::round(value) + 0.0; }

// A band's output before the limit, "in" and "eq", as the device defines it.
double bandOutput(double T, double g, double s, int level) {
    // At 50 dB the full gain applies whatever the threshold T is, and so it does at 65 dB while T
    // lies above it. Otherwise the output rises by s dB per dB above T: T = 65, g = 20 and s = 1/3
    // give 15/3 + 85 = 90 at 80 dB. With T exactly 65 both branches give 65 + g. The grouping of
    // the sums matters, as the rounded results are compared exactly and a last-bit difference near
    // a half would round the other way.
    if (level == 0) return 50 + g;
    if (level == 1 && T > 65) return 65 + g;
    return (kLevelDb[level] - T) * s + (T + g);
}

// Checks "yMax", "curve", "curveGain" and "ratio" of body against the band values of its own
// "cfg" program mode, with the output limit of the device's "agco" in requestCfg (of "agco" 0,
// which the new fitting's curves use).
void expectCurvesOfCfg(const Value& body, const Value& requestCfg, int mode, const double in[16],
                       const double ymax0[16], bool newFitting = false) {
    const Value& program = body["cfg"]["program_configs"][mode];
    const Value& device = requestCfg["program_configs"][mode];
    // One entry above 120 lifts the limit for the whole row: "yMax" is then expected to be ymax0
    // in all 16 bands, not just in the one above 120.
    const bool anyAbove = std::any_of(ymax0, ymax0 + kBands, [](double y) { return y > 120; });
    for (int i = 0; i < kBands; ++i) {
        const Value& band = program["wdrc"][i];
        const double ratio = band["compress_ratio"].GetDouble();
        // A ratio of 0 has no reciprocal. It stands for slope 0, an output that stays at T + g
        // above the threshold.
        const double s = ratio == 0 ? 0 : 1 / ratio;
        // The clamp keeps the limit between 96 and 120 dB. It is taken from the request's "agco",
        // not the answered one, because an "mpoList" changes the answer's "agco" without moving
        // the curves.
        const double limit = (newFitting ? 0 : std::clamp(device["wdrc"][i]["agco"].GetInt(), -24, 0)) + 120.0;
        const double eq = program["eq"][i].GetInt();
        for (int level = 0; level < 3; ++level) {
            // The limit acts before "in" and "eq" are added, so a curve value can lie above it
            // when their sum is positive.
            const double y = std::min(
                limit, bandOutput(band["lower_threshold"].GetInt(), band["low_level_gain"].GetInt(), s, level));
            const double curve = (y + in[i]) + eq;
            EXPECT_EQ(body["curve"][level][i].GetDouble(), roundedAway(curve)) << "band " << i << " level " << level;
            EXPECT_EQ(body["curveGain"][level][i].GetDouble(), roundedAway(curve - kLevelDb[level])) << i;
        }
        EXPECT_EQ(body["yMax"][i].GetDouble(), roundedAway(anyAbove ? ymax0[i] : std::min(limit, ymax0[i]))) << i;
        // The body's "ratio" is not the bands' "compress_ratio": 1.0 is expected here even for a
        // band whose answered compression ratio is 3.0.
        EXPECT_EQ(body["ratio"][i].GetDouble(), 1.0) << i;
    }
}

// The answered "cfg" equals the request's, except that the ratios are written back as
// 1 / (1 / ratio) and, in program mode, the members listed in `changed`.
void expectCfgAsSent(const Value& answered, const Value& sent) {
    // Both arguments are const, so the ratios are rounded in deep copies, each with the allocator
    // of its own document.
    Document a, b;
    a.CopyFrom(answered, a.GetAllocator());
    b.CopyFrom(sent, b.GetAllocator());
    for (Document* doc : {&a, &b}) {
        for (auto& program : (*doc)["program_configs"].GetArray()) {
            for (auto& band : program["wdrc"].GetArray()) {
                // Taking the reciprocal twice can change the last bit of a ratio, which would show
                // in the text. Nine decimals hide that and still tell neighbouring ratios apart;
                // both sides become doubles, so 1 and 1.0 read the same.
                band["compress_ratio"].SetDouble(std::round(band["compress_ratio"].GetDouble() * 1e9) / 1e9);
            }
        }
    }
    // Compared as text, the order of the members counts as well as their values.
    EXPECT_EQ(text(a), text(b));
}

// Each test in its own folder, without conf/ (the built-in "Default" tables), with the log
// lines captured as "level|function|text".
class ZunaCurveTest : public ::testing::Test {
protected:
    // The order matters. The folder comes first and the old data holder is dropped before
    // getInstance(), so the holder used here is made inside this test's folder.
    // loadModelAdaptation then fills in_ and ymax0_, the tables from which the expected curves are
    // computed. The capture starts last, so that it holds the lines of the requests and not those
    // of the set-up.
    void SetUp() override {
        folder_ = std::make_unique<TestFolder>("fitcore-zuna");
        DataHelper::resetInstanceForTests();
        DataHelper::getInstance()->loadModelAdaptation("TZ4N", in_, ymax0_, 1);
        AlgorithmCurveFactory::getInstance(); // its start-up line before the capture
        log_ = std::make_unique<LogCapture>();
        request_ = parsed(fixtureRequest());
    }
    // Undone in reverse: the capture ends first, and the data holder is dropped while its folder
    // is still there.
    void TearDown() override {
        log_.reset();
        DataHelper::resetInstanceForTests();
        folder_.reset();
    }

    // The path is a JSON pointer; Set creates what is missing on the way, so an index one past the
    // end of an array appends to it. The parsed value is copied with the request's allocator
    // because the temporary document that owns it is gone after this statement.
    void set(const std::string& path, const std::string& json) {
        Pointer(path.c_str()).Set(request_, Value(parsed(json), request_.GetAllocator()));
    }
    // A path that isn't there is left without an error, so a misspelt one would leave the request
    // whole.
    void erase(const std::string& path) { Pointer(path.c_str()).Erase(request_); }

    // Program mode with every band at threshold 51, gain 20, ratio 1.0, "agco" 0 (band 3:
    // -24), "eq" = band - 8.
    void useFlatProgram(int mode) {
        set("/mode", std::to_string(mode));
        // The written values are a setting that the search finds again: a band with no change
        // asked of it comes back as sent, and whatever the answer reports is due to the test's own
        // change. This differs from the fixture's thresholds, which lie below the search grid.
        const std::string program = "/cfg/program_configs/" + std::to_string(mode);
        // Runs to index 16, one past the curve's bands, so that the last entry of both arrays is
        // set too. "eq" then goes from -8 in band 0 to 8 in band 16.
        for (int i = 0; i < 17; ++i) {
            const std::string band = program + "/wdrc/" + std::to_string(i);
            set(band + "/lower_threshold", "51");
            set(band + "/low_level_gain", "20");
            set(band + "/compress_ratio", "1.0");
            set(band + "/agco", i == 3 ? "-24" : "0");
            set(program + "/eq/" + std::to_string(i), std::to_string(i - 8));
        }
    }

    // Runs the request through the export member; the answer's body, or a null value.
    Value& run(bool newFitting = false) {
        // Stays null if the call stores no answer; the parse below then sees "{}", which has no
        // "body".
        char* response = nullptr;
        // Kept in a named string, because the pointer from c_str() must stay valid through the
        // call.
        const std::string request = text(request_);
        AlgorithmAPI api;
        if (newFitting)
            api.newFitting(request.c_str(), response);
        else
            api.curveData(request.c_str(), response);
        answer_ = parsed(response ? response : "{}");
        // The answer is a malloc'ed buffer that belongs to the caller. It has been parsed into
        // answer_ by now, and free accepts null.
        std::free(response);
        // Static, because a reference to it is returned. A refusal has a "body" that is a text,
        // not an object, and ends up here as a null value.
        static Value none;
        // The returned reference points into answer_, which the next run() replaces, so a body
        // must be read before the request is run again.
        return answer_.HasMember("body") && answer_["body"].IsObject() ? answer_["body"] : none;
    }
    int code() const { return intAt(answer_, "/code"); }

    // Lines of one level in the order they were logged, as "function|text" without the level. With
    // the default empty text each line of that level matches.
    std::vector<std::string> logLines(const std::string& level, const std::string& containing = "") {
        std::vector<std::string> found;
        for (const std::string& line : log_->lines(level)) {
            if (line.find(containing) != std::string::npos) found.push_back(line);
        }
        return found;
    }

    std::unique_ptr<TestFolder> folder_;
    std::unique_ptr<LogCapture> log_;
    double in_[16] = {}, ymax0_[16] = {};
    // The request persists between calls of run() within a test. A loop over cases must parse the
    // fixture again, or the changes of one case stay in the next.
    Document request_, answer_;
};

// Start of the expected log lines, up to and including the separator before the text.
const char kTrc[] = "Algorithm::Zuna::AlgorithmCurve::trcHandle|";
const char kChanges[] = "Algorithm::Zuna::AlgorithmCurve::toChangeParams|";
const char kInit[] = "Algorithm::Zuna::AlgorithmCurve::initCurveParam|";

// The fixture's thresholds lie below the search grid, so a search would move them. Getting the
// program back as sent therefore also shows that without a change no band is searched.
TEST_F(ZunaCurveTest, NoChangeAnswersEachProgramAsSent) {
    for (int mode = 0; mode < 4; ++mode) {
        // The log assertions below compare whole lists, so the lines of the previous mode must be
        // gone.
        log_->clear();
        set("/mode", std::to_string(mode));
        const Value& body = run();
        ASSERT_EQ(code(), 200) << mode;
        std::vector<std::string> members;
        for (const auto& member : body.GetObject())
            members.push_back(member.name.GetString());
        // A vector of names, not a set: the order of the body's members is checked too.
        EXPECT_EQ(members, (std::vector<std::string>{"protocolIndexs", "cfg", "yMax", "curve", "curveGain", "ratio"}));
        EXPECT_EQ(text(body["protocolIndexs"]), "[]") << mode;
        expectCfgAsSent(body["cfg"], request_["cfg"]);
        expectCurvesOfCfg(body, request_["cfg"], mode, in_, ymax0_);
        // "ut" is the active program's "phase_count", 81 for mode 0 up to 84 for mode 3, so the
        // line also shows which program was read.
        EXPECT_EQ(logLines("warning", "Curve Before Change"),
                  std::vector<std::string>{std::string(kTrc) + "Curve Before Change,model:[TZ4N],ut:[" +
                                           std::to_string(81 + mode) + "],ur:[16]"})
            << mode;
        EXPECT_TRUE(logLines("debug", "Params Change").empty()) << mode;
    }
}

TEST_F(ZunaCurveTest, OneChangeMovesOneBandOfTheActiveProgram) {
    useFlatProgram(2);
    // Request rows come loudest first: -10 dB at 80 dB on band 5 alone. Threshold 65 with ratio
    // 3.0 meets it exactly and comes first; the other bands keep the first equivalent setting.
    set("/data", "[[0,0,0,0,0,-10,0,0,0,0,0,0,0,0,0,0],[0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0],"
                 "[0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0]]");
    const Value& body = run();
    ASSERT_EQ(code(), 200);
    // Index 25 stands with the bands whose values changed. Band 5 must be the sole channel,
    // although the search ran over the others too.
    EXPECT_EQ(text(body["protocolIndexs"]), R"([{"protocolIndex":25,"channels":[5]}])");
    // Before the change, threshold 51 with gain 20 and ratio 1.0 gives 70, 85 and 100 dB. Asked
    // for -10 at the loudest level, the target is 70, 85 and 90. Threshold 65 with ratio 3.0 gives
    // 70, then 65 + 20 = 85, then 85 + 15/3 = 90, so it misses by nothing and the gain stays 20.
    const Value& band5 = body["cfg"]["program_configs"][2]["wdrc"][5];
    EXPECT_EQ(band5["lower_threshold"].GetInt(), 65);
    EXPECT_EQ(band5["low_level_gain"].GetInt(), 20);
    EXPECT_EQ(band5["compress_ratio"].GetDouble(), 3.0);
    for (int mode : {0, 1, 3})
        EXPECT_EQ(text(body["cfg"]["program_configs"][mode]), text(request_["cfg"]["program_configs"][mode]));
    expectCurvesOfCfg(body, request_["cfg"], 2, in_, ymax0_);
    // Band 5 at 80 dB: 90 + in 5 + eq -3; band 3 is limited to 96 dB: 96 + in 2 + eq -5.
    EXPECT_EQ(body["curve"][2][5].GetDouble(), 92.0);
    EXPECT_EQ(body["curve"][2][3].GetDouble(), 93.0);
    // Band 3 has "agco" -24 and so a limit of 120 - 24 = 96, which is below its table value. Band
    // 4 has a limit of 120, so its own table value of 111 is the smaller.
    EXPECT_EQ(body["yMax"][3].GetDouble(), 96.0);
    EXPECT_EQ(body["yMax"][4].GetDouble(), 111.0);
    // One line per value that changed, threshold before ratio. The gain stayed at 20 and has no
    // line.
    EXPECT_EQ(logLines("debug", "Params Change"),
              (std::vector<std::string>{std::string(kChanges) + "Params Change lt[5]:51 to 65",
                                        std::string(kChanges) + "Params Change cr[5]:1 to 3"}));
    EXPECT_EQ(logLines("warning", "Curve protocolIndexs"),
              (std::vector<std::string>{"Algorithm::Zuna::AlgorithmCurve::toResponse|Curve protocolIndexs Start",
                                        "Algorithm::Zuna::AlgorithmCurve::toResponse|Curve protocolIndexs:25",
                                        "Algorithm::Zuna::AlgorithmCurve::toResponse|Curve protocolIndexs subIndex:5",
                                        "Algorithm::Zuna::AlgorithmCurve::toResponse|Curve protocolIndexs End"}));
}

TEST_F(ZunaCurveTest, FeedbackCancellerCountsAtOrBelow80AreReset) {
    struct Case {
        int phase, mag;
        int phaseAnswered, magAnswered;
        const char* protocolIndexs;
    };
    // A "phase_count" of 80 is the largest that is reset, to 81, and "mag_count" then becomes 16
    // with it. A "mag_count" of 7 beside 81 stays, so that count alone sets off no reset. In the
    // second case it is 16 already, and index 29 is still reported for the phase.
    const Case cases[] = {
        {80, 7, 81, 16, R"([{"protocolIndex":29,"channels":[0]}])"},
        {0, 16, 81, 16, R"([{"protocolIndex":29,"channels":[0]}])"},
        {81, 7, 81, 7, "[]"},
        {120, 3, 120, 3, "[]"},
    };
    for (const Case& c : cases) {
        request_ = parsed(fixtureRequest());
        set("/mode", "3");
        set("/cfg/program_configs/3/afc/phase_count", std::to_string(c.phase));
        set("/cfg/program_configs/3/afc/mag_count", std::to_string(c.mag));
        const Value& body = run();
        ASSERT_EQ(code(), 200) << c.phase;
        EXPECT_EQ(intAt(body, "/cfg/program_configs/3/afc/phase_count"), c.phaseAnswered) << c.phase;
        EXPECT_EQ(intAt(body, "/cfg/program_configs/3/afc/mag_count"), c.magAnswered) << c.phase;
        EXPECT_EQ(text(body["protocolIndexs"]), c.protocolIndexs) << c.phase;
        // The two counts have no part in the curves, which must match the bands whether or not a
        // reset took place.
        expectCurvesOfCfg(body, request_["cfg"], 3, in_, ymax0_);
    }
}

TEST_F(ZunaCurveTest, MpoListSetsAgcoButNotTheOutputLimit) {
    struct Case {
        const char* name;
        const char* mpoList;
        std::vector<int> agco; // answered for bands 0..15
        const char* protocolIndexs;
        std::vector<std::string> changes;
    };
    // Program 2 of the fixture has "agco" 0, -1, ..., -15 in bands 0..15.
    std::vector<int> device(kBands);
    for (int i = 0; i < kBands; ++i)
        device[i] = -i;
    // Both start as the device's values, so the entries not assigned below are expected to stay as
    // they are.
    std::vector<int> band5 = device, covered = device;
    band5[5] = -20;
    // 3 is clamped to 0, -30.7 becomes -30 and then -24, and -5.9 becomes -5. Band 0 had 0
    // already, which is why the channels of this case are 1 and 2 without 0.
    covered[0] = 0;
    covered[1] = -24;
    covered[2] = -5;
    const Case cases[] = {
        {"band 5 only",
         "[0,-1,-2,-3,-4,-20,-6,-7,-8,-9,-10,-11,-12,-13,-14,-15]",
         band5,
         R"([{"protocolIndex":25,"channels":[5]}])",
         {"Params Change agco[5]:-5 to -20"}},
        {"as the device", "[0,-1,-2,-3,-4,-5,-6,-7,-8,-9,-10,-11,-12,-13,-14,-15]", device, "[]", {}},
        // Truncated toward zero, then clamped; the bands beyond the list keep the device's.
        {"short",
         "[3,-30.7,-5.9]",
         covered,
         R"([{"protocolIndex":25,"channels":[1,2]}])",
         {"Params Change agco[1]:-1 to -24", "Params Change agco[2]:-2 to -5"}},
        {"empty", "[]", device, "[]", {}},
    };
    for (const Case& c : cases) {
        log_->clear();
        request_ = parsed(fixtureRequest());
        set("/mode", "2");
        set("/mpoList", c.mpoList);
        const Value& body = run();
        ASSERT_EQ(code(), 200) << c.name;
        std::vector<int> agco;
        for (int i = 0; i < kBands; ++i)
            agco.push_back(intAt(body, "/cfg/program_configs/2/wdrc/" + std::to_string(i) + "/agco"));
        EXPECT_EQ(agco, c.agco) << c.name;
        // Index 16 lies beyond the 16 bands an "mpoList" reaches, so it keeps the -16 of the
        // fixture.
        EXPECT_EQ(intAt(body, "/cfg/program_configs/2/wdrc/16/agco"), -16) << c.name;
        EXPECT_EQ(text(body["protocolIndexs"]), c.protocolIndexs) << c.name;
        // Curves and "yMax" keep the limit of the device's "agco".
        expectCurvesOfCfg(body, request_["cfg"], 2, in_, ymax0_);
        std::vector<std::string> expected;
        for (const std::string& line : c.changes)
            expected.push_back(kChanges + line);
        EXPECT_EQ(logLines("debug", "Params Change"), expected) << c.name;
    }
}

TEST_F(ZunaCurveTest, NewFittingFollowsTheKernelsAndRestoresTheProgramAsBefore) {
    set("/mode", "1");
    set("/ynl2", kYnl2);
    set("/gainPer", "0.8");
    // The second pass adds "data" to the same request; the program sent is the same in both, so
    // both must report the change from "phase_count" 82.
    for (bool withData : {false, true}) {
        log_->clear();
        if (withData) {
            set("/data", "[[2,2,2,2,2,2,2,2,2,2,2,2,2,2,2,2],[0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0],"
                         "[-3,-3,-3,-3,-3,-3,-3,-3,-3,-3,-3,-3,-3,-3,-3,-3]]");
        }
        const Value& body = run(true);
        ASSERT_EQ(code(), 200);

        // The same steps by hand: the new-fitting kernel, then the curve kernel on its result.
        double targets[19][3], change[16][3] = {}, eq[16], mag, phase, agco[16], g[16], T[16], s[16];
        // The request has one row per level, the kernel wants one row per point, so the indexes
        // are swapped.
        for (int n = 0; n < 19; ++n) {
            for (int row = 0; row < 3; ++row)
                targets[n][row] = request_["ynl2"][row][n].GetDouble();
        }
        Algorithm::Zuna::zunaNewFitKernel(targets, 0.8, in_, eq, mag, phase, agco, g, T, s);
        // "data" lists 80 dB first, so its first row of 2 goes to level index 2 and its last row
        // of -3 to index 0. The comma joins the two assignments into one loop body, and without
        // data the loop does not run and the changes stay 0.
        for (int i = 0; withData && i < kBands; ++i)
            change[i][0] = -3, change[i][2] = 2;
        double deviceAgco[16], yMax[16], curve[16][3], TAfter[16], gAfter[16], sAfter[16], phaseAfter, magAfter;
        // Needed for the comparison below: the answer keeps the request's "agco", while the curve
        // kernel is given the one from the fit.
        for (int i = 0; i < kBands; ++i)
            deviceAgco[i] = request_["cfg"]["program_configs"][1]["wdrc"][i]["agco"].GetInt();
        // The curve kernel takes phase before mag, the reverse of the fit kernel's outputs. All of
        // them are doubles, so a swap would compile without a word.
        Algorithm::Zuna::zunaTrcKernel(T, g, s, phase, mag, change, in_, ymax0_, eq, agco, yMax, curve, TAfter, gAfter,
                                       sAfter, phaseAfter, magAfter);
        const Value& program = body["cfg"]["program_configs"][1];
        for (int i = 0; i < kBands; ++i) {
            const Value& band = program["wdrc"][i];
            EXPECT_EQ(band["lower_threshold"].GetInt(), TAfter[i]) << i;
            EXPECT_EQ(band["low_level_gain"].GetInt(), gAfter[i]) << i;
            // The kernels work with the slope s and the answer holds the ratio, so the reciprocal
            // is compared, exactly and without rounding.
            EXPECT_EQ(band["compress_ratio"].GetDouble(), 1 / sAfter[i]) << i;
            EXPECT_EQ(band["agco"].GetInt(), deviceAgco[i]) << i;
            EXPECT_EQ(program["eq"][i].GetInt(), 0) << i;
            EXPECT_EQ(body["yMax"][i].GetDouble(), roundedAway(yMax[i])) << i;
            for (int level = 0; level < 3; ++level) {
                EXPECT_EQ(body["curve"][level][i].GetDouble(), roundedAway(curve[i][level])) << i << "," << level;
            }
        }
        // Band 16 and the other programs are not the fit's.
        EXPECT_EQ(text(program["wdrc"][16]), text(request_["cfg"]["program_configs"][1]["wdrc"][16]));
        // The fit sets "eq" to 0 in bands 0 to 15, but index 16 keeps what the request had.
        EXPECT_EQ(program["eq"][16].GetInt(), request_["cfg"]["program_configs"][1]["eq"][16].GetInt());
        EXPECT_EQ(text(body["cfg"]["program_configs"][0]), text(request_["cfg"]["program_configs"][0]));
        EXPECT_EQ(intAt(program, "/afc/phase_count"), 81);
        EXPECT_EQ(intAt(program, "/afc/mag_count"), 16);
        // The bands' values and "eq" changed, and so did "phase_count".
        const Value& indexs = body["protocolIndexs"];
        ASSERT_EQ(indexs.Size(), 2u) << text(indexs);
        EXPECT_EQ(indexs[0]["protocolIndex"].GetInt(), 25);
        EXPECT_EQ(text(indexs[1]), R"({"protocolIndex":29,"channels":[0]})");

        const char fit[] = "Algorithm::Zuna::AlgorithmCurve::newFittingDataHandle|";
        // This line carries the fitted program's "phase_count" of 81, while the curve step's line
        // below still shows the 82 that was sent.
        EXPECT_EQ(logLines("warning", "New Fitting Change"),
                  std::vector<std::string>{std::string(fit) +
                                           "New Fitting Change,model:[TZ4N],ut:[81],ur:[16],gainPer:[0.8]"});
        // The changes are reported against the request's program.
        EXPECT_EQ(logLines("warning", "Curve Before Change"),
                  std::vector<std::string>{std::string(kTrc) + "Curve Before Change,model:[TZ4N],ut:[82],ur:[16]"});
        EXPECT_EQ(logLines("debug", "Params Change ut"),
                  std::vector<std::string>{std::string(kChanges) + "Params Change ut:82 to 81"});
    }
}

TEST_F(ZunaCurveTest, RefusalsAnswer400AndNameTheKey) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> set; // path, JSON
        std::vector<std::string> erase;
        std::string log; // "function|text" of the one error line
    };
    const std::string program = "/cfg/program_configs/1";
    // The cases follow the order of the checks: programs, "afc", "agco", "rm_db", "eq", then the
    // conversion. The last two are stopped by the check shared with other curves, before the
    // program is looked at.
    const Case cases[] = {
        {"no programs", {}, {"/cfg/program_configs"}, std::string(kInit) + "Incorrect parameter:program_configs"},
        {"programs not an array",
         {{"/cfg/program_configs", "{}"}},
         {},
         std::string(kInit) + "Incorrect parameter:program_configs"},
        {"program not an object", {{program, "5"}}, {}, std::string(kInit) + "Incorrect parameter:program->afc"},
        {"mode past the programs sent",
         {{"/cfg/program_configs", "[{},{}]"}, {"/mode", "2"}},
         {},
         std::string(kInit) + "Incorrect parameter:program_configs"},
        {"mode 4: beyond the programs of the cfg",
         {{"/mode", "4"}, {"/cfg/program_configs/4", "{}"}},
         {},
         std::string(kInit) + "Incorrect parameter:program_configs"},
        {"no afc", {}, {program + "/afc"}, std::string(kInit) + "Incorrect parameter:program->afc"},
        {"afc null", {{program + "/afc", "null"}}, {}, std::string(kInit) + "Incorrect parameter:program->afc"},
        {"afc a number", {{program + "/afc", "5"}}, {}, std::string(kInit) + "Incorrect parameter:program->afc"},
        {"afc an array", {{program + "/afc", "[]"}}, {}, std::string(kInit) + "Incorrect parameter:program->afc"},
        {"no agco", {}, {"/cfg/agco"}, std::string(kInit) + "Incorrect parameter:agco"},
        {"agco null", {{"/cfg/agco", "null"}}, {}, std::string(kInit) + "Incorrect parameter:agco"},
        {"agco a number: it has no rm_db", {{"/cfg/agco", "5"}}, {}, std::string(kInit) + "Incorrect parameter:rm_db"},
        {"no rm_db", {}, {"/cfg/agco/rm_db"}, std::string(kInit) + "Incorrect parameter:rm_db"},
        {"rm_db null", {{"/cfg/agco/rm_db", "null"}}, {}, std::string(kInit) + "Incorrect parameter:rm_db"},
        {"no eq", {}, {program + "/eq"}, std::string(kInit) + "Incorrect parameter:program->eq"},
        {"eq null", {{program + "/eq", "null"}}, {}, std::string(kInit) + "Incorrect parameter:program->eq"},
        {"eq a number", {{program + "/eq", "5"}}, {}, std::string(kInit) + "Incorrect parameter:program->eq"},
        {"eq an object", {{program + "/eq", "{}"}}, {}, std::string(kInit) + "Incorrect parameter:program->eq"},
        {"eq a text", {{program + "/eq", "\"1,2\""}}, {}, std::string(kInit) + "Incorrect parameter:program->eq"},
        // The keys are checked in this order: an "eq" that is not an array behind a missing "afc".
        {"no afc, eq a number",
         {{program + "/eq", "5"}},
         {program + "/afc"},
         std::string(kInit) + "Incorrect parameter:program->afc"},
        // What the checks accept goes to the conversion, which names its own key.
        {"a band not an object",
         {{program + "/wdrc/3", "5"}},
         {},
         "TransferHelper::JsonToZunaConfig|Incorrect parameter:wdrc"},
        {"mode 5", {{"/mode", "5"}}, {}, "CurveBaseHandle::checkCurveData|Incorrect parameter:mode"},
        {"no cfg", {}, {"/cfg"}, "CurveBaseHandle::checkCurveData|Incorrect parameter:cfg"},
    };
    for (const Case& c : cases) {
        // Both entry points must refuse alike, with the same answer and the same log line.
        for (bool newFitting : {false, true}) {
            log_->clear();
            request_ = parsed(fixtureRequest());
            set("/mode", "1");
            // A new fitting needs its prescription. Without it the request would lack more than
            // the key under test.
            if (newFitting) set("/ynl2", kYnl2);
            // Values are set before paths are erased, so a case can use both, as the one with a
            // numeric "eq" and no "afc" does.
            for (const auto& [path, json] : c.set)
                set(path, json);
            for (const std::string& path : c.erase)
                erase(path);
            run(newFitting);
            const std::string label = std::string(c.name) + (newFitting ? " (new fitting)" : "");
            EXPECT_EQ(text(answer_), kRefused) << label;
            // The list must hold exactly one line: a second key named after the first refusal
            // would fail the test.
            EXPECT_EQ(logLines("error", "Incorrect parameter"), std::vector<std::string>{c.log}) << label;
            // The curve step logs its "Curve Before Change" line when it starts, so no such line
            // means the request was refused ahead of it.
            EXPECT_TRUE(logLines("warning", "Curve Before").empty()) << label;
        }
    }
}

// ---- Through the built library ---------------------------------------------------------------

// The library loaded as a host loads it, in a folder that holds a copy of the repository's
// conf/ (its "ZN16R" model tables); a copy of the library, so that its data holder and logger
// are made here.
class ZunaCurveExportTest : public FitCoreCopyTest {
protected:
    // Entered once for the suite and not per test, so whatever the loaded library keeps would
    // carry over between the tests of this class.
    static void SetUpTestSuite() { enter("fitcore-zuna-exports"); }
    static void TearDownTestSuite() { leave(); }

    static Document call(const char* name, const Document& request) { return parsed(callText(name, text(request))); }

    // The model's tables as conf/dict.json files them.
    static void modelTables(const char* model, double in[16], double ymax0[16]) {
        // The expected tables are read from the file itself and not through the library, so a
        // wrong lookup there can't hide in both sides of the comparison.
        const Document dict = parsed(fileText(fs::path(VARNELO_CONF) / "dict.json"));
        for (const auto& entry : dict.GetArray()) {
            // The test for "name" comes first, as an entry without one can't be read by that key.
            // If no entry matches, the arrays are left as the caller set them.
            if (!entry.HasMember("name") || std::string(entry["name"].GetString()) != model) continue;
            for (int i = 0; i < kBands; ++i) {
                in[i] = entry["val"]["in"][i].GetDouble();
                ymax0[i] = entry["val"]["ymax0"][i].GetDouble();
            }
        }
    }
};

TEST_F(ZunaCurveExportTest, CurveAndNewFittingWithTheModelsTables) {
    ASSERT_NE(library_, nullptr) << dlerror();
    double in[16] = {}, ymax0[16] = {};
    modelTables("ZN16R", in, ymax0);
    // Both arrays start at 0 and would stay there if the model weren't found, so a known table
    // value shows that the expectations rest on real data.
    ASSERT_EQ(in[0], -4);
    Document request = parsed(fixtureRequest());
    // The model is sent with a prefix in front of the name used in the tables; the curves below
    // match only if the "ZN16R" entry is used for it.
    Pointer("/model").Set(request, "PX-ZN16R");
    Pointer("/mode").Set(request, 2);
    // The last row is the 50 dB one: +3 dB on band 15 alone. That one change is enough to send the
    // other bands through the search as well.
    Pointer("/data").Set(request,
                         parsed("[[0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0],[0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0],"
                                "[0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,3]]"),
                         request.GetAllocator());
    const Document answer = call("curveData", request);
    ASSERT_EQ(intAt(answer, "/code"), 200) << text(answer);
    expectCurvesOfCfg(answer["body"], request["cfg"], 2, in, ymax0);
    // The fixture's thresholds lie below the grid's 51 dB, so every band moves.
    EXPECT_EQ(text(answer["body"]["protocolIndexs"]).rfind(R"([{"protocolIndex":25,"channels":[0,1,)", 0), 0u);

    // "data" is still in the request, so the fitting runs with the +3 dB change on top of the
    // prescription.
    Pointer("/ynl2").Set(request, parsed(kYnl2), request.GetAllocator());
    const Document fitted = call("newFitting", request);
    ASSERT_EQ(intAt(fitted, "/code"), 200) << text(fitted);
    // The flag sets the expected limit to 120 dB in each band, as the curves of a new fitting do
    // not use the device's "agco".
    expectCurvesOfCfg(fitted["body"], request["cfg"], 2, in, ymax0, true);
    EXPECT_EQ(intAt(fitted, "/body/cfg/program_configs/2/eq/0"), 0);

    // The fixture's programs have indexes 0 to 3, so mode 4 points just past the last one.
    Pointer("/mode").Set(request, 4);
    for (const char* name : {"curveData", "newFitting"})
        EXPECT_EQ(text(call(name, request)), kRefused) << name;
}

} // namespace
