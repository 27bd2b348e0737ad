// The Orvo curve model on whole requests through the exports: in process through AlgorithmAPI,
// and through the built library as a host loads it. The expected answers were worked out
// apart from the library, step by step from the model's rules, on the built-in "Default"
// tables (in 17.8 .. 25.9, ymax0 106.8 .. 94.6).
#include "FitCore/AlgorithmAPI.h"
#include "FitCore/Data/AlgorithmDataHelper.h"
#include "FitCore/curve/AlgorithmCurveFactory.h"
#include "tests/support/FitCoreCopyTest.h"
#include "tests/support/JsonText.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestFolder.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <rapidjson/pointer.h>

#include <cmath>
#include <cstdlib>
#include <dlfcn.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using JsonText::parsed;
using JsonText::text;
using rapidjson::Document;
using rapidjson::Pointer;
using rapidjson::Value;

namespace {

// Parameters o 21 (-20 dB), p 3 (+15 dB), equaliser indexes 1..12 (0 .. -22 dB), band ratios
// 1.6, 1.6, 2.65, 1.0, threshold index 3, MPO 3 (-8 dB); low cut 2 lowers channel 0, high cut
// 5 lowers channels 6-7 by 5 dB and 8-11 by 10 dB.
const char kCfg[] = R"({"input":1,"preamplifier":[2,6],"overGain":20,"fbc":80,"eq":[15,14,13,12,11,10,9,8,7,6,5,4],)"
                    R"("cr":[3,3,5,0],"compreThreshold":2,"expan":0,"lowcut":1,"hightcut":4,"mpo":2,"nr":1})";

// Three rows of 19 targets, rising from row to row (48, 60, 72 at the first point). The rows of
// "data" run the other way, loudest first, so the two must not be built with one helper.
const char kYnl2[] = R"([[48,49,50,51,52,53,54,55,56,55,54,53,52,51,50,49,48,47,46],)"
                     R"([60,61,62,64,65,66,67,68,69,68,67,66,65,64,63,62,61,60,59],)"
                     R"([72,73,74,75,76,77,78,79,80,79,78,77,76,75,74,73,72,71,70]])";

const char kNoChangeCurve[] = "[[53,72,69,69,66,66,64,59,47,35,30,39],[71,85,82,82,78,78,75,70,62,50,45,54],"
                              "[80,95,91,91,83,83,81,76,77,65,60,69]]";
const char kNoChangeYMax[] = "[99,101,99,98,98,100,102,99,94,87,84,87]";
// One ratio per channel, spread from the four band codes of kCfg. Bands 0 and 1 hold two channels
// each, bands 2 and 3 four each: code 3 in both first bands gives 1.6 for channels 0-3, and code 0
// in the last gives 1.0 for channels 8-11.
const char kRequestRatio[] = "[1.6,1.6,1.6,1.6,2.56,2.56,2.56,2.56,1.0,1.0,1.0,1.0]";
// The same single entry is expected whether one ratio moved or nearly all settings did: the list
// names what has to be written, not which parameter changed.
const char kChangedIndex[] = R"([{"protocolIndex":0,"channels":[0]}])";

// Numbers (nested arrays too) written as whole numbers; "?" for one that is not a whole double.
std::string whole(const Value& value) {
    // Recursion ends at the first value that is not an array, so one helper serves a flat list
    // such as "yMax" and the nested "curve".
    if (!value.IsArray()) {
        // An integer such as 15 also gives "?", because IsDouble is false for it. A comparison
        // through this helper therefore checks that the answer wrote 15.0, besides checking the
        // value.
        if (!value.IsDouble() || value.GetDouble() != std::trunc(value.GetDouble())) return "?";
        return std::to_string(static_cast<long long>(value.GetDouble()));
    }
    std::string out = "[";
    for (rapidjson::SizeType i = 0; i < value.Size(); ++i)
        out += (i ? "," : "") + whole(value[i]);
    return out + "]";
}

// Data rows loudest first, twelve channels each, with one value set.
std::string oneChange(int level, int channel, int value) {
    std::string rows = "[";
    for (int row = 0; row < 3; ++row) {
        // The row is turned round against the level: level 0 (50 dB) goes into row 2 and level 2
        // (80 dB) into row 0. oneChange(0, 2, 4) gives two rows of zeros, then
        // [0,0,4,0,0,0,0,0,0,0,0,0].
        rows += row ? ",[" : "[";
        for (int i = 0; i < 12; ++i)
            rows += (i ? "," : "") + std::to_string(row == 2 - level && i == channel ? value : 0);
        rows += "]";
    }
    return rows + "]";
}

// Each test in its own folder without conf/ (the built-in "Default" tables), with the log
// lines captured as "level|function|text".
class OrvoCurveTest : public ::testing::Test {
protected:
    // The folder has to stand before the data helper is reset, so that tables read afterwards are
    // looked for in this test's folder. The capture starts last but for the request, which keeps
    // set-up lines out of the exact log comparisons.
    void SetUp() override {
        folder_ = std::make_unique<TestFolder>("fitcore-orvo");
        DataHelper::resetInstanceForTests();
        AlgorithmCurveFactory::getInstance(); // its start-up line before the capture
        log_ = std::make_unique<LogCapture>();
        reset();
    }
    // Taken down in the reverse order: the capture ends first, and the folder goes only after the
    // data helper has dropped its state from it.
    void TearDown() override {
        log_.reset();
        DataHelper::resetInstanceForTests();
        folder_.reset();
    }

    // Rebuilds the request from nothing, so "data", "mpoList", "ynl2" or "gainPer" set for an
    // earlier case cannot reach the next one. Call it before set(), not after.
    void reset(const char* cfg = kCfg) {
        request_ = parsed(R"({"chipType":0,"mode":0})");
        set("/cfg", cfg);
    }
    // Path is a JSON pointer: "/data" adds a member, while "/cfg/cr/2" replaces the third element
    // of the existing array.
    void set(const char* path, const std::string& json) {
        const Document value = parsed(json);
        // The parsed value lives in the allocator of a local document that ends with this
        // function, so it is deep-copied into the request's own allocator.
        Pointer(path).Set(request_, Value(value, request_.GetAllocator()));
    }

    // The whole answer envelope of the request.
    std::string call(bool newFitting = false) {
        // Starts as null so that an export which sets no answer shows up as "<null>" in the
        // comparison. The answer buffer belongs to the caller and is released with std::free once
        // its text is copied.
        char* response = nullptr;
        const std::string request = text(request_);
        AlgorithmAPI api;
        if (newFitting)
            api.newFitting(request.c_str(), response);
        else
            api.curveData(request.c_str(), response);
        std::string answer = response ? response : "<null>";
        std::free(response);
        // The parsed form is kept in the fixture because body() hands out a reference into it,
        // while the text returned here serves the exact comparisons.
        answer_ = parsed(answer);
        return answer;
    }
    // The answer's body; a null value when there is none.
    const Value& body(bool newFitting = false) {
        // Sends the request each time it is called. The reference returned points into answer_ and
        // holds only until the next call() or body(), so tests take it once and read everything
        // from it.
        call(newFitting);
        static const Value none;
        return answer_.IsObject() && answer_.HasMember("body") ? answer_["body"] : none;
    }

    // Keeps the lines of one level that contain the given text anywhere, in logged order; with no
    // text given, the whole level. A line starts with the function name and "|", without the
    // level, which is why expectations are built with prefixed().
    std::vector<std::string> logLines(const std::string& level, const std::string& containing = "") {
        std::vector<std::string> found;
        for (const std::string& line : log_->lines(level)) {
            if (line.find(containing) != std::string::npos) found.push_back(line);
        }
        return found;
    }

    std::unique_ptr<TestFolder> folder_;
    std::unique_ptr<LogCapture> log_;
    Document request_, answer_;
};

// Function names as they stand in front of captured lines, with the closing "|" included so that
// prefixed() only has to join. Renaming or moving one of these functions changes the expected log.
const char kTrc[] = "Algorithm::Orvo::AlgorithmCurve::trcHandle|";
const char kPlot[] = "Algorithm::Orvo::AlgorithmCurve::poltfitHandle|";
const char kChanges[] = "Algorithm::Orvo::AlgorithmCurve::toChangeParams|";
const char kAnswer[] = "Algorithm::Orvo::AlgorithmCurve::toResponse|";

std::vector<std::string> prefixed(const char* function, const std::vector<std::string>& lines) {
    std::vector<std::string> out;
    for (const std::string& line : lines)
        out.push_back(function + line);
    return out;
}

TEST_F(OrvoCurveTest, NoChangeAnswersTheRequestsSettingsAndTheirPlottedCurve) {
    // Compared as text, so member order and number form count too. The settings that pass through
    // the model come back as doubles (20.0, 15.0), while "fbc", "mpo", the cuts and the second
    // "preamplifier" value stay integers.
    const std::string expected =
        R"({"code":200,"msg":"","body":{"protocolIndexs":[],"cfg":{"input":1,"preamplifier":[2.0,6],)"
        R"("overGain":20.0,"fbc":80,"eq":[15.0,14.0,13.0,12.0,11.0,10.0,9.0,8.0,7.0,6.0,5.0,4.0],)"
        R"("cr":[3.0,3.0,5.0,0.0],"compreThreshold":2.0,"expan":0,"lowcut":1,"hightcut":4,"mpo":2,"nr":1},)"
        R"("yMax":[99.0,101.0,99.0,98.0,98.0,100.0,102.0,99.0,94.0,87.0,84.0,87.0],)"
        R"("curve":[[53.0,72.0,69.0,69.0,66.0,66.0,64.0,59.0,47.0,35.0,30.0,39.0],)"
        R"([71.0,85.0,82.0,82.0,78.0,78.0,75.0,70.0,62.0,50.0,45.0,54.0],)"
        R"([80.0,95.0,91.0,91.0,83.0,83.0,81.0,76.0,77.0,65.0,60.0,69.0]],)"
        R"("curveGain":[[3.0,22.0,19.0,19.0,16.0,16.0,14.0,9.0,-4.0,-15.0,-20.0,-11.0],)"
        R"([6.0,20.0,17.0,17.0,13.0,13.0,10.0,5.0,-4.0,-15.0,-20.0,-11.0],)"
        R"([0.0,15.0,11.0,11.0,3.0,3.0,1.0,-4.0,-4.0,-15.0,-20.0,-11.0]],)"
        R"("ratio":[1.6,1.6,1.6,1.6,2.56,2.56,2.56,2.56,1.0,1.0,1.0,1.0]}})";
    // All-zero rows and an MPO list change nothing.
    for (const char* extra : {"", "data", "mpoList"}) {
        // Cleared at the start of each round, so after the loop the capture holds the lines of the
        // last request alone and each check below expects a single line.
        log_->clear();
        reset();
        if (std::string(extra) == "data") set("/data", oneChange(0, 0, 0));
        if (std::string(extra) == "mpoList") set("/mpoList", "[0,1,2,3,4,5,6,7,8,9,10,11]");
        EXPECT_EQ(call(), expected) << extra;
    }

    // The log shows table indexes, the request holds codes. Most are the code plus one: overGain
    // 20 is logged as 21, cr [3,3,5,0] as [4,4,6,1]. The equaliser counts down, 16 minus the code,
    // so 15 is logged as 1 and 4 as 12.
    EXPECT_EQ(logLines("warning", "Curve Before Change"),
              prefixed(kTrc, {"Curve Before Change,model:[TZ4N],overGain:[21],preamplifier:[3],ct:[3],"
                              "cr:[4,4,6,1],mpo:[3],lcut:[2],hcut:[5]"}));
    EXPECT_EQ(logLines("warning", "Curve Before eq"),
              prefixed(kTrc, {"Curve Before eq:[ 1    2    3    4    5    6    7    8    9    10   11   12  ]"}));
    // Before the plot: channel 0 without its 5 dB at 50 dB and low cut, channels 6-11 without
    // the high cut.
    EXPECT_EQ(
        logLines("warning", "Curve data y_record[0]"),
        prefixed(kPlot, {"Curve data y_record[0]:[ 63   72   69   69   66   66   69   64   57   45   40   49  ]"}));
    EXPECT_EQ(logLines("info", "Orvo Curve"), prefixed(kPlot, {"Orvo Curve poltfitHandle"}));
    EXPECT_EQ(
        logLines("warning", "Curve After Change"),
        prefixed(kAnswer, {"Curve After Change,model:[TZ4N],overGain:[21],preamplifier:[3],ct:[3],cr:[4,4,6,1]"}));
    // An unchanged request must log no parameter change, in line with its empty "protocolIndexs".
    EXPECT_TRUE(logLines("debug", "Params Change").empty());
    EXPECT_TRUE(logLines("error").empty());
}

TEST_F(OrvoCurveTest, OneChangePerLevel) {
    // Here "eq" and "cr" are the answered codes while "changes" holds the logged indexes: eq[2]
    // going from code 13 to 15 is "3 to 1". Equaliser lines come before ratio lines.
    struct Case {
        const char* name;
        int level, channel, value; // level 0 = 50 dB
        const char* eq;
        const char* cr;
        const char* curve;
        std::vector<std::string> changes;
    };
    // The curve moves in the changed channel only, even when its band's code moves: in the first
    // case channel 3 keeps 69, 82 and 91 although band 1 goes from code 3 to 4. The band average
    // is rounded away from the old index; in the last case 23 / 4 = 5.75 gives 5, where rounding
    // to nearest would give the old 6 and report no change.
    const Case cases[] = {
        // Channel 2 reaches 50 dB + 4 only with the largest gain, and picks ratio 2.65 for the
        // louder levels; band 1 moves to the ceiling of (6 + 4) / 2.
        {"+4 dB at 50 dB",
         0,
         2,
         4,
         "[15,14,15,12,11,10,9,8,7,6,5,4]",
         "[3,4,5,0]",
         "[[53,72,73,69,66,66,64,59,47,35,30,39],[71,85,85,82,78,78,75,70,62,50,45,54],"
         "[80,95,90,91,83,83,81,76,77,65,60,69]]",
         {"Params Change eq[2]:3 to 1", "Params Change cr[1]:4 to 5"}},
        // Missed by exactly 2 dB, so refitted on 65 dB and the nearer other level: ratio 1.6
        // meets 65 dB (80 dB follows it down); band 3 moves to the ceiling of (1 + 4 + 1 + 1) / 4.
        {"-2 dB at 65 dB",
         1,
         9,
         -2,
         "[15,14,13,12,11,10,9,8,7,6,5,4]",
         "[3,3,5,1]",
         "[[53,72,69,69,66,66,64,59,47,35,30,39],[71,85,82,82,78,78,75,70,62,48,45,54],"
         "[80,95,91,91,83,83,81,76,77,58,60,69]]",
         {"Params Change cr[3]:1 to 2"}},
        // Ratio 2.0 on channel 5; band 2 moves to the floor of (6 + 5 + 6 + 6) / 4.
        {"+3 dB at 80 dB",
         2,
         5,
         3,
         "[15,14,13,12,11,10,9,8,7,6,5,4]",
         "[3,3,4,0]",
         "[[53,72,69,69,66,66,64,59,47,35,30,39],[71,85,82,82,78,79,75,70,62,50,45,54],"
         "[80,95,91,91,83,86,81,76,77,65,60,69]]",
         {"Params Change cr[2]:6 to 5"}},
    };
    for (const Case& c : cases) {
        log_->clear();
        reset();
        set("/data", oneChange(c.level, c.channel, c.value));
        const Value& answer = body();
        // Stops here on a refusal, whose body is a string: indexing it by member name below would
        // trip an assertion in rapidjson instead of showing the answer.
        ASSERT_TRUE(answer.IsObject()) << c.name << ": " << text(answer_);
        EXPECT_EQ(text(answer["protocolIndexs"]), kChangedIndex) << c.name;
        EXPECT_EQ(whole(answer["cfg"]["eq"]), c.eq) << c.name;
        EXPECT_EQ(whole(answer["cfg"]["cr"]), c.cr) << c.name;
        EXPECT_EQ(whole(answer["curve"]), c.curve) << c.name;
        // Holds for the first case as well, where the gain of channel 2 itself changes.
        EXPECT_EQ(whole(answer["yMax"]), kNoChangeYMax) << c.name;
        // Overall gain, pre-amplifier and threshold are inputs only; the ratio follows the
        // request's codes.
        EXPECT_EQ(text(answer["cfg"]["overGain"]), "20.0") << c.name;
        EXPECT_EQ(text(answer["cfg"]["preamplifier"]), "[2.0,6]") << c.name;
        EXPECT_EQ(text(answer["cfg"]["compreThreshold"]), "2.0") << c.name;
        EXPECT_EQ(text(answer["ratio"]), kRequestRatio) << c.name;
        EXPECT_EQ(logLines("debug", "Params Change"), prefixed(kChanges, c.changes)) << c.name;
        EXPECT_EQ(logLines("warning", "Curve protocolIndexs"),
                  prefixed(kAnswer, {"Curve protocolIndexs Start", "Curve protocolIndexs:0",
                                     "Curve protocolIndexs subIndex:0", "Curve protocolIndexs End"}))
            << c.name;
    }
}

// The request's settings play two parts: they are the "before" side of the comparison and they
// supply what fitting does not produce, such as "mpo" and the second "preamplifier" value.
TEST_F(OrvoCurveTest, NewFittingAnswersTheFittedSettingsAgainstTheRequest) {
    set("/ynl2", kYnl2);
    set("/gainPer", "0.8");
    const Value& answer = body(true);
    ASSERT_TRUE(answer.IsObject()) << text(answer_);
    // o 22, p 3, t 2, band ratios 3, 6, 3, 3; curves with m = 1, whatever "mpo" says.
    EXPECT_EQ(text(answer["protocolIndexs"]), kChangedIndex);
    EXPECT_EQ(whole(answer["cfg"]["eq"]), "[10,5,6,4,4,3,0,2,4,8,9,4]");
    EXPECT_EQ(whole(answer["cfg"]["cr"]), "[2,5,2,2]");
    EXPECT_EQ(text(answer["cfg"]["overGain"]), "21.0");
    EXPECT_EQ(text(answer["cfg"]["preamplifier"]), "[2.0,6]");
    EXPECT_EQ(text(answer["cfg"]["compreThreshold"]), "1.0");
    // The curves are worked out with MPO index 1, yet the answer returns the request's code 2
    // untouched, and no parameter change is logged for it.
    EXPECT_EQ(answer["cfg"]["mpo"].GetInt(), 2);
    EXPECT_EQ(whole(answer["curve"]), "[[42,53,54,52,51,51,45,46,40,38,37,38],[59,66,63,60,64,64,57,58,52,51,50,50],"
                                      "[70,77,68,66,75,75,68,69,63,62,61,62]]");
    // Each channel lies 8 dB above kNoChangeYMax (99 becomes 107, 87 becomes 95), since MPO index
    // 1 does not take off the 8 dB that the request's index 3 does.
    EXPECT_EQ(whole(answer["yMax"]), "[107,109,107,106,106,108,110,107,102,95,92,95]");
    // The ratio still follows the request's codes [3,3,5,0], not the fitted [2,5,2,2].
    EXPECT_EQ(text(answer["ratio"]), kRequestRatio);

    // Fitted indexes behind the codes above: eq 6 is answered as 16 - 6 = 10, and cr 3 as 2.
    EXPECT_EQ(logLines("warning", "New Fitting"),
              prefixed("Algorithm::Orvo::AlgorithmCurve::newFittingDataHandle|",
                       {"New Fitting,model:[TZ4N],overGain:[22],preamplifier:[3],ct:[2],cr:[3,6,3,3],mpo:[1]",
                        "New Fitting eq:[ 6    11   10   12   12   13   16   14   12   8    7    12  ]"}));
    EXPECT_EQ(logLines("debug", "NewFit progress"), prefixed("Algorithm::Orvo::AlgorithmCurve::newFittingDataHandle|",
                                                             {"NewFit progress:Gen NewFit data Success"}));
    // "before" is the request's configuration again.
    EXPECT_EQ(logLines("warning", "Curve Before Change"),
              prefixed(kTrc, {"Curve Before Change,model:[TZ4N],overGain:[21],preamplifier:[3],ct:[3],cr:[4,4,6,1],"
                              "mpo:[3],lcut:[2],hcut:[5]"}));
    // Only real differences are listed. Channel 11 is absent because its fitted index is the 12 it
    // already had, and the pre-amplifier because it stays at 3.
    EXPECT_EQ(
        logLines("debug", "Params Change"),
        prefixed(kChanges, {"Params Change eq[0]:1 to 6", "Params Change eq[1]:2 to 11", "Params Change eq[2]:3 to 10",
                            "Params Change eq[3]:4 to 12", "Params Change eq[4]:5 to 12", "Params Change eq[5]:6 to 13",
                            "Params Change eq[6]:7 to 16", "Params Change eq[7]:8 to 14", "Params Change eq[8]:9 to 12",
                            "Params Change eq[9]:10 to 8", "Params Change eq[10]:11 to 7", "Params Change cr[0]:4 to 3",
                            "Params Change cr[1]:4 to 6", "Params Change cr[2]:6 to 3", "Params Change cr[3]:1 to 3",
                            "Params Change overGain:21 to 22", "Params Change ct:3 to 2"}));
}

// An empty "cfg" leaves the default arrays in force, so this test pins those defaults through the
// "before" log lines, while the fitted result must match the previous test.
TEST_F(OrvoCurveTest, NewFittingDefaultsStayWhereTheCfgHasNoArray) {
    reset("{}");
    set("/ynl2", kYnl2);
    set("/gainPer", "0.8");
    const Value& answer = body(true);
    ASSERT_TRUE(answer.IsObject()) << text(answer_);
    // The fitted values do not depend on the request's settings.
    EXPECT_EQ(whole(answer["cfg"]["eq"]), "[10,5,6,4,4,3,0,2,4,8,9,4]");
    EXPECT_EQ(whole(answer["cfg"]["cr"]), "[2,5,2,2]");
    // The default "preamplifier" [4, 4] keeps its second value; scalars without a key read 0.
    EXPECT_EQ(text(answer["cfg"]["preamplifier"]), "[2.0,4]");
    EXPECT_EQ(answer["cfg"]["input"].GetInt(), 0);
    EXPECT_EQ(answer["cfg"]["lowcut"].GetInt(), 0);
    // The default ratio code is 3 in each band, which gives 1.6 throughout.
    EXPECT_EQ(text(answer["ratio"]), "[1.6,1.6,1.6,1.6,1.6,1.6,1.6,1.6,1.6,1.6,1.6,1.6]");
    // Scalars read as 0 are logged as index 1; the default arrays show as pre-amplifier 4 + 1 = 5
    // and ratio 3 + 1 = 4.
    EXPECT_EQ(logLines("warning", "Curve Before Change"),
              prefixed(kTrc, {"Curve Before Change,model:[TZ4N],overGain:[1],preamplifier:[5],ct:[1],cr:[4,4,4,4],"
                              "mpo:[1],lcut:[1],hcut:[1]"}));
    // By the 16 minus code rule these are default codes 12 for the first nine channels, then 11,
    // 10 and 7.
    EXPECT_EQ(logLines("warning", "Curve Before eq"),
              prefixed(kTrc, {"Curve Before eq:[ 4    4    4    4    4    4    4    4    4    5    6    9   ]"}));
    EXPECT_EQ(logLines("debug", "Params Change overGain"), prefixed(kChanges, {"Params Change overGain:1 to 22"}));
    // Logged here but not in the previous test: the fitted index is 3 both times, and only the
    // starting point differs, 5 by default against 3 in kCfg.
    EXPECT_EQ(logLines("debug", "Params Change preamplifier"),
              prefixed(kChanges, {"Params Change preamplifier:5 to 3"}));
}

TEST_F(OrvoCurveTest, CodesWithoutATableEntryAreRefused) {
    const char* const refused = R"({"code":400,"msg":"request params has error","body":""})";
    const char* const failed = R"({"code":500,"msg":"Services has error","body":""})";
    // Two stages can refuse a code, and the prefix tells which one did. The conversion from JSON
    // rejects what it cannot take over, such as cr 256 or an "eq" that is no array; initCurveParam
    // rejects values that got through but have no table entry, such as cr 7 or 255.
    const std::string init = "Algorithm::Orvo::AlgorithmCurve::initCurveParam|Incorrect parameter:";
    const std::string convert = "TransferHelper::JsonToOrvoMode|Incorrect parameter:";
    struct Case {
        const char* path;
        const char* value;  // JSON
        const char* answer; // nullptr: answered 200
        std::string error;  // the err line; empty: none
    };
    // Each limit is tried from both sides where it matters: overGain 47 is answered, 48 and 49
    // fail at the table and 50 already in the conversion. A wrong type inside an array, the "x",
    // takes another path and ends as 500 without a parameter line.
    const Case cases[] = {
        {"/cfg/cr/2", "7", refused, init + "cr"},
        {"/cfg/cr/0", "255", refused, init + "cr"},
        {"/cfg/eq/11", "16", refused, init + "eq"},
        {"/cfg/eq/0", "255", refused, init + "eq"},
        {"/cfg/preamplifier/0", "8", refused, init + "preamplifier"},
        {"/cfg/compreThreshold", "7", refused, init + "compreThreshold"},
        {"/cfg/overGain", "48", refused, init + "overGain"},
        {"/cfg/overGain", "49", refused, init + "overGain"},
        {"/cfg/overGain", "50", refused, convert + "overGain"},
        {"/cfg/cr/1", "256", refused, convert + "cr"},
        {"/cfg/eq", "{}", refused, convert + "eq"},
        {"/cfg/eq/3", "\"x\"", failed, ""},
        // The largest codes with an entry; the second pre-amplifier byte, "mpo", "lowcut" and
        // "hightcut" enter no table.
        {"/cfg",
         R"({"input":1,"preamplifier":[7,255],"overGain":47,"fbc":80,"eq":[15,0,15,0,15,0,15,0,15,0,15,0],)"
         R"("cr":[6,6,6,6],"compreThreshold":6,"expan":0,"lowcut":255,"hightcut":255,"mpo":255,"nr":1})",
         nullptr, ""},
    };
    for (const Case& c : cases) {
        // Both exports must refuse alike: fitting replaces most of the settings, but the request's
        // own codes are still needed as the "before" side.
        for (bool newFitting : {false, true}) {
            log_->clear();
            reset();
            set(c.path, c.value);
            if (newFitting) set("/ynl2", kYnl2);
            const std::string label = std::string(c.path) + "=" + c.value + (newFitting ? " (new fitting)" : "");
            const std::string answer = call(newFitting);
            if (c.answer) {
                EXPECT_EQ(answer, c.answer) << label;
            } else {
                EXPECT_EQ(answer.rfind(R"({"code":200,)", 0), 0u) << label << ": " << answer;
            }
            std::vector<std::string> errors;
            // Other error lines are let through, since the 500 case is only required to log no
            // "Incorrect parameter" line.
            for (const std::string& line : logLines("error")) {
                if (line.find("Incorrect parameter") != std::string::npos) errors.push_back(line);
            }
            EXPECT_EQ(errors, c.error.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.error})
                << label;
            // A failed request must stop before the curve is computed, so not even the first trace
            // line of that step may appear.
            if (c.answer) {
                EXPECT_TRUE(logLines("warning", "Curve Before").empty()) << label;
            }
        }
    }
}

// ---- Through the built library ---------------------------------------------------------------

// A copy of the library loaded as a host loads it, run in a folder with the repository's conf/
// (its "OV12P" tables: in 19.5 .. 26.4, ymax0 110.2 .. 97.9).
class OrvoCurveExportTest : public FitCoreCopyTest {
protected:
    // Entered once for the whole suite, so tests added here would use the same folder, loaded
    // library and log files.
    static void SetUpTestSuite() { enter("fitcore-orvo-exports"); }
    static void TearDownTestSuite() { leave(); }

    static Document call(const char* name, const std::string& request) { return parsed(callText(name, request)); }
};

TEST_F(OrvoCurveExportTest, CurveRequestWithTheModelsTables) {
    // Checked before any export is called; on failure dlerror supplies the loader's reason.
    ASSERT_NE(library_, nullptr) << dlerror();
    const std::string request = std::string(R"({"chipType":0,"mode":0,"model":"PX-OV12P","cfg":)") + kCfg +
                                R"(,"data":)" + oneChange(2, 5, 3) + "}";
    const Document answer = call("curveData", request);
    ASSERT_TRUE(answer.IsObject() && answer.HasMember("code")) << text(answer);
    // The code is asserted before the body is opened, because GetObject on the string body of a
    // refusal would abort the program.
    ASSERT_EQ(answer["code"].GetInt(), 200) << text(answer);
    const Value& body = answer["body"];
    std::vector<std::string> members;
    for (const auto& member : body.GetObject())
        members.push_back(member.name.GetString());
    // The order of the members is part of the check, as the vector keeps them in the order they
    // were written.
    EXPECT_EQ(members, (std::vector<std::string>{"protocolIndexs", "cfg", "yMax", "curve", "curveGain", "ratio"}));
    // The same +3 dB at 80 dB on channel 5 as in the in-process case, with the same band step from
    // code 5 to 4. The curve and "yMax" differ because the model selects other tables.
    EXPECT_EQ(whole(body["cfg"]["cr"]), "[3,3,4,0]");
    EXPECT_EQ(whole(body["curve"]), "[[55,73,70,69,67,67,64,59,47,36,31,39],[73,86,83,82,79,79,76,71,62,51,46,54],"
                                    "[82,95,92,92,84,87,81,76,77,66,61,69]]");
    EXPECT_EQ(whole(body["yMax"]), "[102,104,102,102,101,103,105,102,97,91,88,90]");
    // Read from the library's log files, whose levels are named "warn" and "err" where the
    // in-process capture uses "warning" and "error". The request's "PX-OV12P" is logged as OV12P.
    EXPECT_NE(log("warn").find("Curve Before Change,model:[OV12P],overGain:[21]"), std::string::npos);

    // Only "cr" is given, so the other settings come from the defaults, and code 9, above the
    // largest accepted 6, is the one reason for the refusal.
    const Document refused =
        call("newFitting", std::string(R"({"chipType":0,"mode":0,"ynl2":)") + kYnl2 + R"(,"cfg":{"cr":[3,3,9,0]}})");
    EXPECT_EQ(text(refused), R"({"code":400,"msg":"request params has error","body":""})");
    EXPECT_NE(log("err").find("Incorrect parameter:cr"), std::string::npos);
}

} // namespace
