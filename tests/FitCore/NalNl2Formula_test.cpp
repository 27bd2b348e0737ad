// NAL-NL2 targets in this process, against the recording prescription stand-in.
#include "FitCore/Data/AlgorithmDataHelper.h"
#include "FitCore/Dll/NL2LibraryHelper.h"
#include "FitCore/formula/FormulaNalNL2.h"
#include "Tools/Tools/LogService.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include "tests/support/StrictEnvelope.h"
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <dlfcn.h>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr const char* kRefused = R"({"code":400,"msg":"request params has error","body":""})";
// The keys are in a different order from the refusal above ("body" before "msg"). Responses are
// compared as whole text, so the order is part of what the tests pin.
constexpr const char* kException = R"({"code":9999,"body":"","msg":"Has exception"})";

// Aid types of the test folder's "dict.json".
constexpr const char* kDictJson =
    R"([{"name":"NL2ModelConfig","val":[{"name":"QM7V","haType":"1"},{"name":"BTE","haType":"5"}]}])";

// The stand-in's test hooks, from the same instance the binding loaded.
struct StandinHooks {
    // Returns the calls as text, one per line: the function name, a space, then the arguments.
    // calls() and firstCall() depend on that layout.
    const char* (*callLog)() = nullptr;
    int (*callCount)(const char*) = nullptr;
    void (*clear)() = nullptr;
};

// Runs in a folder holding conf/dict.json and lib/ with the stand-in. The stand-in is
// opened here first, so the binding finds the same instance whichever way it loads.
class NalNl2FormulaTest : public ::testing::Test {
protected:
    // Runs once for the suite. If dlopen fails, the ASSERT returns early and the hooks stay null,
    // which SetUp checks before it uses them.
    static void SetUpTestSuite() {
        // Taken before the directory change below, because TearDownTestSuite has to return there.
        previous_ = fs::current_path();
        // The process id keeps test processes that run at the same time in separate folders.
        root_ = fs::temp_directory_path() / ("fitcore-nl2-" + std::to_string(getpid()));
        // Clears what an earlier process with the same id may have left; create_symlink throws if
        // the link already exists.
        fs::remove_all(root_);
        fs::create_directories(root_ / "lib");
        fs::create_directories(root_ / "conf");
        fs::create_symlink(VARNELO_BIN "/libNAL-NL2.so", root_ / "lib" / "libNAL-NL2.so");
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before a test can read it.
        std::ofstream(root_ / "conf" / "dict.json") << kDictJson;
        fs::current_path(root_);
        // The handle stays open, so the function pointers taken from it remain valid for all
        // tests. The loader identifies a library by its file, so the symlink under lib/ and this
        // path lead to one instance with one call log.
        void* standin = dlopen(VARNELO_BIN "/libNAL-NL2.so", RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(standin, nullptr) << dlerror();
        hooks_.callLog = reinterpret_cast<const char* (*)()>(dlsym(standin, "standinCallLog"));
        hooks_.callCount = reinterpret_cast<int (*)(const char*)>(dlsym(standin, "standinCallCount"));
        hooks_.clear = reinterpret_cast<void (*)()>(dlsym(standin, "standinClearCallLog"));
    }
    static void TearDownTestSuite() {
        DataHelper::resetInstanceForTests();
        // Leaves the folder before deleting it, so the process does not end up with a working
        // directory that no longer exists.
        fs::current_path(previous_);
        fs::remove_all(root_);
    }

    void SetUp() override {
        // Has to come before the first use of a hook: dlsym gives null for a symbol it cannot
        // find, and clear() is called on the next line.
        ASSERT_TRUE(hooks_.callLog && hooks_.callCount && hooks_.clear);
        hooks_.clear();
        DataHelper::resetInstanceForTests();
        log_ = std::make_unique<LogCapture>();
    }
    void TearDown() override { log_.reset(); }

    // Passes a request through the public entry point and returns a copy of the response. The
    // caller owns the response buffer and releases it with free, so the text is copied first. A
    // response left null becomes "<null>", which then fails the comparisons with readable text
    // instead of crashing.
    static std::string call(const char* request) {
        char* response = nullptr;
        FormulaNalNL2::getInstance().curveData(request, response);
        std::string text = response ? response : "<null>";
        expectStrictEnvelope(text);
        std::free(response);
        return text;
    }

    // Log lines "function|message" of one level since the test began.
    std::vector<std::string> logLines(const std::string& level) const { return log_->lines(level); }

    static std::vector<std::string> calls() {
        std::vector<std::string> found;
        std::istringstream in(hooks_.callLog());
        for (std::string line; std::getline(in, line);)
            found.push_back(line);
        return found;
    }
    // Returns the first logged call of a function, arguments included. The space added to the name
    // makes the whole name match, not just the beginning of a longer one. The fallback text makes
    // a missing call show up in the failure message.
    static std::string firstCall(const std::string& function) {
        for (const std::string& line : calls()) {
            if (line.rfind(function + " ", 0) == 0) return line;
        }
        return "<not called>";
    }

    // Static because SetUpTestSuite fills them before any fixture object exists, and all tests of
    // the suite share them.
    static inline fs::path previous_, root_;
    static inline StandinHooks hooks_;
    std::unique_ptr<LogCapture> log_;
};

// A target-curve request with every required key; with() replaces or adds a key.
class Request {
public:
    // The value is raw JSON, so a string must bring its own quotes, as in R"("XBTE")". Replacing a
    // key keeps its position, and a new key goes to the end.
    Request& with(const std::string& key, const std::string& json) {
        for (auto& member : members_) {
            if (member.first == key) {
                member.second = json;
                return *this;
            }
        }
        members_.emplace_back(key, json);
        return *this;
    }
    std::string text() const {
        std::string text = "{";
        // The text holds just "{" before the first member, so a size above 1 means that a comma is
        // needed.
        for (const auto& [key, json] : members_)
            text += (text.size() > 1 ? ",\"" : "\"") + key + "\":" + json;
        return text + "}";
    }

private:
    // These defaults describe an adult. The 13 "ac" values reduce to 9 in groups of 3, 2, 2 and
    // six single values: (20, 0, 40) gives 30 because the zero at position 1 is skipped, (0, 35)
    // gives 35, (45, 55) gives 50, and 60 to 85 pass unchanged.
    std::vector<std::pair<std::string, std::string>> members_ = {{"dateOfBirth", "19800101"},
                                                                 {"gender", "1"},
                                                                 {"exp", "2"},
                                                                 {"tonal", "3"},
                                                                 {"nLevel", "65"},
                                                                 {"ac", "[20,0,40,0,35,45,55,60,65,70,75,80,85]"}};
};

// Zeros at positions 1 and 3 are not measured, at position 2 they are; "bc" position 8
// is unmeasured and takes the "ac" value of its group.
const std::string kMixedAudiogram =
    Request().with("isGain", "1").with("model", R"("XBTE")").with("bc", "[10,0,0,0,15,-1,25,30,-1,40,45,50,55]").text();

// Collects one coordinate ("x" or "y") of each point in "body". A response without a point array
// gives an empty vector, so the comparison fails normally instead of hitting a rapidjson
// assertion.
std::vector<double> points(const std::string& response, const char* axis) {
    rapidjson::Document doc;
    doc.Parse(response.c_str());
    std::vector<double> values;
    if (doc.HasParseError() || !doc.IsObject() || !doc.HasMember("body") || !doc["body"].IsArray()) return values;
    for (const auto& point : doc["body"].GetArray())
        values.push_back(point[axis].GetDouble());
    return values;
}

// The stand-in's documented gain formula.
double standinGain(int freq, const std::vector<double>& ac, const std::vector<double>& bc, double level, int haType,
                   bool child) {
    // Integer division picks the band: 105 and 205 give 0, 305 gives 1 and 1805 gives 7. The clamp
    // keeps the index within the nine values.
    const int k = std::clamp(freq / 250, 0, 8);
    // For the whole-number inputs used here, all terms are multiples of 1/64, so the sums are
    // exact in binary and the tests can compare with EXPECT_EQ. Example: ac 30, bc 5, level 65,
    // frequency 105, aid type 5, adult gives 15 + 1.25 + 0 + 1.640625 + 5 = 22.890625.
    double gain = ac[k] / 2.0;
    gain += bc[k] / 4.0;
    gain += (65 - level) / 4.0;
    gain += freq / 64.0;
    gain += haType;
    if (child) gain += 2.0;
    return gain;
}

std::string joined(const std::vector<std::string>& parts, const char* separator) {
    std::string text;
    for (size_t i = 0; i < parts.size(); ++i)
        text += (i ? separator : "") + parts[i];
    return text;
}

std::string repeated(const std::string& value, int count) {
    return "[" + joined(std::vector<std::string>(count, value), " ") + "]";
}

struct CheckCase {
    const char* label;
    std::string request;
    const char* response;
    std::string errLine; // "function|message", empty: none of the request-check lines
};

// Two outcomes are kept apart. Missing keys, wrong shapes and values that are not finite are
// refused with code 400, while text that does not convert to a number ends in the exception answer
// with code 9999. Thus "nan" in "ac" is refused but "x" is an exception. Several cases carry two
// faults, and the answer shows which check comes first. An unmeasured "ac" group is refused even
// when "bc" has values there, so the fallback between them works in one direction.
TEST_F(NalNl2FormulaTest, RequestChecksRefuseBeforeTheLibraryIsCalled) {
    const std::string ac12 = "[20,20,20,20,20,20,20,20,20,20,20,20]";
    const std::string ac14 = "[20,20,20,20,20,20,20,20,20,20,20,20,20,20]";
    const std::string init = "FormulaNalNL2::initCurveParam|";
    const std::string failed = "FormulaNalNL2::curveData|NL2 processing error";
    const std::vector<CheckCase> cases = {
        {"not JSON", "not json", kRefused, ""},
        {"empty", "", kRefused, ""},
        {"not an object", "[1]", kRefused, init + "Incorrect parameter:dateOfBirth"},
        {"everything missing", "{}", kRefused, init + "Incorrect parameter:dateOfBirth"},
        {"no nLevel", R"({"dateOfBirth":1,"gender":1,"exp":1,"tonal":1,"ac":[]})", kRefused,
         init + "Incorrect parameter:nLevel"},
        {"null dateOfBirth", R"({"dateOfBirth":null,"gender":1})", kRefused, init + "Incorrect parameter:dateOfBirth"},
        {"no ac", R"({"dateOfBirth":1,"gender":1,"exp":1,"tonal":1,"nLevel":1})", kRefused,
         init + "Incorrect parameter:ac"},
        {"ac not an array", Request().with("ac", R"("20")").text(), kRefused, init + "Error parameter ac"},
        {"ac of 12", Request().with("ac", ac12).text(), kRefused, init + "Error parameter ac"},
        {"ac of 14", Request().with("ac", ac14).text(), kRefused, init + "Error parameter ac"},
        {"ac value not finite", Request().with("ac", R"([20,20,20,20,20,20,20,"nan",20,20,20,20,20])").text(), kRefused,
         init + "Error parameter ac"},
        {"ac group unmeasured", Request().with("ac", "[20,20,20,20,20,20,20,20,20,20,20,20,-1]").text(), kRefused,
         init + "Error parameter ac"},
        {"ac first group unmeasured", Request().with("ac", "[-1,0,-5,20,20,20,20,20,20,20,20,20,20]").text(), kRefused,
         init + "Error parameter ac"},
        {"ac group unmeasured, bc measured",
         Request()
             .with("ac", "[20,20,20,0,-1,20,20,20,20,20,20,20,20]")
             .with("bc", "[20,20,20,20,20,20,20,20,20,20,20,20,20]")
             .text(),
         kRefused, init + "Error parameter ac"},
        {"bc value not finite", Request().with("bc", R"([20,20,20,20,20,20,20,20,20,20,20,20,"inf"])").text(), kRefused,
         init + "Error parameter bc"},
        {"dateOfBirth not a number", R"({"dateOfBirth":"abc","gender":1,"exp":1,"tonal":1,"nLevel":1,"ac":[]})",
         kException, failed},
        {"dateOfBirth out of range", R"({"dateOfBirth":"99999999999","gender":1,"exp":1,"tonal":1,"nLevel":1,"ac":[]})",
         kException, failed},
        // "isGain" is read before "ac" is checked, the integers before its length.
        {"isGain not a number, ac not an array", Request().with("isGain", R"("x")").with("ac", "{}").text(), kException,
         failed},
        {"gender not a number, ac of 12",
         R"({"dateOfBirth":1,"gender":"x","exp":1,"tonal":1,"nLevel":1,"ac":)" + ac12 + "}", kException, failed},
        {"ac value not a number", Request().with("ac", R"([20,20,20,20,"x",20,20,20,20,20,20,20,20])").text(),
         kException, failed},
        {"bc value not a number", Request().with("bc", R"([20,20,20,20,20,20,20,20,20,20,20,20,"x"])").text(),
         kException, failed},
    };
    for (const CheckCase& c : cases) {
        // Without this, the error lines of earlier cases would be counted for the current one.
        log_->clear();
        EXPECT_EQ(call(c.request.c_str()), c.response) << c.label;
        std::vector<std::string> checks;
        for (const std::string& line : logLines("error")) {
            // Keeps the lines of the class under test; errors logged by other components do not
            // affect the comparison.
            if (line.rfind("FormulaNalNL2::", 0) == 0) checks.push_back(line);
        }
        EXPECT_EQ(checks, c.errLine.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.errLine})
            << c.label;
        // The call log is not cleared inside the loop, so a library call in one case would also
        // fail the cases after it. The first label reported is the one to look at.
        EXPECT_EQ(hooks_.callCount(""), 0) << c.label;
    }
    EXPECT_EQ(call(nullptr), kRefused);
}

// Compares the complete call log, so an added, missing or reordered library call fails the test as
// surely as a wrong argument.
TEST_F(NalNl2FormulaTest, LibraryGetsTheReducedAudiogramAndTheFixedSettings) {
    const std::string response = call(kMixedAudiogram.c_str());
    ASSERT_EQ(response.rfind(R"({"code":200,"msg":"","body":[{"x":125.0,"y":)", 0), 0u) << response;

    // Kept apart from its "ac=" prefix because GainAt_NL2 receives the same values a second time
    // as ac2.
    const std::string acValues = "[30 35 50 60 65 70 75 80 85]";
    const std::string ac = "ac=" + acValues;
    const std::string bc = "bc=[5 15 25 30 65 40 45 50 55]";
    // Has 19 slots for 18 channels; the last one is 0.
    const std::string crossOver = "crossOver=[100 200 300 400 500 600 700 800 900 1000 1100 1200 1300 1400 1500 "
                                  "1600 1700 1800 0]";
    std::vector<std::string> expected = {
        "SetAdultChild 0 19800101",
        "SetExperience 2",
        "SetCompSpeed 1",
        "SetTonalLanguage 3",
        "SetGender 1",
        "CrossOverFrequencies_NL2 channels=18 " + ac + " " + bc,
        "setBWC channels=18 " + crossOver,
        "CompressionThreshold_NL2 a2=0 a3=2 a4=52 haType=5 a6=0 a7=1 channelSelect=" + repeated("1", 19),
        "CenterFrequencies channels=18 " + crossOver,
    };
    for (int i = 0; i < 19; ++i) {
        // Each frequency is the cross-over value at the same index plus 5: 100 gives 105, 1700
        // gives 1705 and the trailing 0 gives 5.
        const int centre = i < 18 ? 105 + 100 * i : 5;
        expected.push_back("GainAt_NL2 freq=" + std::to_string(centre) + " a2=2 " + ac + " " + bc +
                           " level=65 a6=0 channels=18 a8=0 a9=1 ac2=" + acValues +
                           " a11=1 a12=0 a13=0 haType=5 a15=2 "
                           "a16=1 a17=0");
    }
    EXPECT_EQ(calls(), expected);
}

TEST_F(NalNl2FormulaTest, AnswersNineteenPointsAtTheThirdOctaveFrequencies) {
    // The default "ac" after reduction. The requests below have no "bc", so the same values are
    // passed to standinGain as bone conduction too.
    const std::vector<double> ac = {30, 35, 50, 60, 65, 70, 75, 80, 85};
    // Year 9999 makes the child result independent of the date on which the test runs.
    const std::string gains =
        call(Request().with("isGain", "1").with("model", R"("XBTE")").with("dateOfBirth", "99990101").text().c_str());
    // The response reports these frequencies as "x", although the library was asked for the gain
    // at the channel centres 105, 205 and so on.
    const std::vector<double> frequencies = {125,  160,  200,  250,  315,  400,  500,  630,  800, 1000,
                                             1250, 1600, 2000, 2500, 3150, 4000, 5000, 6300, 8000};
    EXPECT_EQ(points(gains, "x"), frequencies) << gains;
    // A birth year in the future is a child; the gain is taken at each channel centre.
    EXPECT_EQ(firstCall("SetAdultChild"), "SetAdultChild 1 99990101");
    std::vector<double> expected;
    // For the first point: 15 + 7.5 + 0 + 1.640625 + 5, plus 2 for a child, is 31.140625.
    for (int i = 0; i < 19; ++i)
        expected.push_back(standinGain(i < 18 ? 105 + 100 * i : 5, ac, ac, 65, 5, true));
    EXPECT_EQ(points(gains, "y"), expected) << gains;
    // Searches the raw text because points() parses numbers, and 8000 and 8000.0 would then look
    // the same.
    EXPECT_NE(gains.find(R"("x":8000.0,"y":)"), std::string::npos) << gains;

    // Without "isGain" each target is the output level: the gain plus the input level.
    const std::string levels =
        call(Request().with("nLevel", "50").with("model", R"("XBTE")").with("dateOfBirth", "99990101").text().c_str());
    std::vector<double> outputs;
    // The level acts twice: the gain itself rises by (65 - 50) / 4 = 3.75, then the input level is
    // added. The first point becomes 34.890625 + 50 = 84.890625.
    for (int i = 0; i < 19; ++i)
        outputs.push_back(standinGain(i < 18 ? 105 + 100 * i : 5, ac, ac, 50, 5, true) + 50);
    EXPECT_EQ(points(levels, "x"), frequencies);
    EXPECT_EQ(points(levels, "y"), outputs) << levels;
}

TEST_F(NalNl2FormulaTest, LogsTheRequestAndTheTargets) {
    call(kMixedAudiogram.c_str());
    const std::vector<std::string> warn = logLines("warning");
    // Fatal on purpose, since the lines below index both entries.
    ASSERT_EQ(warn.size(), 2u);
    EXPECT_EQ(warn[0], "FormulaNalNL2::coreHandle|NL2 65 gain-request: ac[30 35 50 60 65 70 75 80 85],"
                       "bc[5 15 25 30 65 40 45 50 55],dateOfBirth:19800101,exp:2,gender:1,tonal:3");
    const std::vector<double> ac = {30, 35, 50, 60, 65, 70, 75, 80, 85};
    const std::vector<double> bc = {5, 15, 25, 30, 65, 40, 45, 50, 55};
    std::vector<std::string> targets;
    for (int i = 0; i < 19; ++i) {
        // The log must show the same digits as fmt's default format for a double, 22.890625 for
        // the first point.
        targets.push_back(fmt::format("{}", standinGain(i < 18 ? 105 + 100 * i : 5, ac, bc, 65, 5, false)));
    }
    EXPECT_EQ(warn[1], "FormulaNalNL2::coreHandle|NL2 65 gain-response:[" + joined(targets, " ") + "]");

    log_->clear();
    // Without "isGain" the same two lines say "output" instead of "gain", and the number after
    // "NL2" follows the requested level.
    call(Request().with("nLevel", "80").text().c_str());
    ASSERT_EQ(logLines("warning").size(), 2u);
    EXPECT_EQ(logLines("warning")[0].rfind("FormulaNalNL2::coreHandle|NL2 80 output-request: ", 0), 0u);
    EXPECT_EQ(logLines("warning")[1].rfind("FormulaNalNL2::coreHandle|NL2 80 output-response:[", 0), 0u);
}

TEST_F(NalNl2FormulaTest, BoneConductionFallsBackToAirConduction) {
    const std::string acLine = "ac=[30 35 50 60 65 70 75 80 85]";
    // Dropping the first letter of "ac=[...]" and putting " b" in front gives " bc=[...]" with the
    // same values.
    const std::string sameAsAc = acLine + " b" + acLine.substr(1);
    struct BcCase {
        const char* label;
        Request request;
        std::string expected;
    };
    // A single positive value is enough for "bc" to be used. In the last case the zeros at
    // positions 1 and 3 do not count, so the first group averages (0, 0) to 0, while the second
    // has just an unmeasured zero and -1 left and takes 35 from "ac".
    const std::vector<BcCase> cases = {
        {"absent", Request(), sameAsAc},
        {"null", Request().with("bc", "null"), sameAsAc},
        {"not an array", Request().with("bc", R"("x")"), sameAsAc},
        {"12 values", Request().with("bc", "[50,50,50,50,50,50,50,50,50,50,50,50]"), sameAsAc},
        {"nothing above 0", Request().with("bc", "[0,0,0,0,-1,0,-3,0,0,0,0,0,0]"), sameAsAc},
        // Unmeasured groups take the air value; measured zeros stay.
        {"one value above 0", Request().with("bc", "[0,0,0,0,-1,0,-3,0,0,0,0,0,0.5]"),
         acLine + " bc=[0 35 0 0 0 0 0 0 0.5]"},
    };
    for (const BcCase& c : cases) {
        hooks_.clear();
        ASSERT_EQ(call(c.request.text().c_str()).rfind(R"({"code":200,)", 0), 0u) << c.label;
        EXPECT_EQ(firstCall("CrossOverFrequencies_NL2"), "CrossOverFrequencies_NL2 channels=18 " + c.expected)
            << c.label;
    }
}

// An entry of the dictionary applies when its name occurs within the model, so "BTE-2" finds "BTE"
// and gets 5. A model without an entry, such as "RIC", gets 3, and so does any model when the
// configuration folder is absent.
TEST_F(NalNl2FormulaTest, AidTypeComesFromTheModel) {
    struct ModelCase {
        Request request;
        bool withConf;
        int haType;
    };
    const std::vector<ModelCase> cases = {
        {Request(), true, 1}, // the default model "QM7V"
        {Request().with("model", "null"), true, 1},
        {Request().with("model", R"("BTE-2")"), true, 5},
        {Request().with("model", R"("RIC")"), true, 3},
        {Request(), false, 3}, // no aid-type configuration
    };
    for (const ModelCase& c : cases) {
        hooks_.clear();
        // Drops the DataHelper instance of the previous case, so that the presence or absence of
        // conf/ can take effect in this one.
        DataHelper::resetInstanceForTests();
        if (!c.withConf) fs::rename(root_ / "conf", root_ / "conf-off");
        call(c.request.text().c_str());
        // Restored before the check, so a failed expectation cannot leave the folder renamed for
        // later tests.
        if (!c.withConf) fs::rename(root_ / "conf-off", root_ / "conf");
        // The spaces on both sides make the whole number match; a type of 15 would not pass for 1.
        EXPECT_NE(firstCall("CompressionThreshold_NL2").find(" haType=" + std::to_string(c.haType) + " "),
                  std::string::npos)
            << c.request.text() << " " << c.withConf;
    }
}

// Negative values, including fractions such as -0.5, are left out of the average, but a zero
// counts here: (0, 40) gives 20. In the second case (-1, 20, -0.5) gives 20, and a group with
// nothing measured gives kNotMeasured.
TEST_F(NalNl2FormulaTest, ReductionAveragesTheMeasuredValuesOfEachGroup) {
    struct ReductionCase {
        std::vector<double> values13;
        std::vector<double> expected9;
    };
    const double none = FormulaNalNL2::kNotMeasured;
    const std::vector<ReductionCase> cases = {
        {{10, 20, 60, 30, 50, 0, 40, 1, 2, 3, 4, 5, 6}, {30, 40, 20, 1, 2, 3, 4, 5, 6}},
        {{-1, 20, -0.5, -1, 50, -2, 40, 1, 2, 3, 4, 5, 6}, {20, 50, 40, 1, 2, 3, 4, 5, 6}},
        {{-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 0}, {none, none, none, none, none, none, none, none, 0}},
        {{10, 20, 21, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, {17, 0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const ReductionCase& c : cases) {
        // Starts uninitialised, so the reduction has to write all bands, unmeasured ones too.
        double out[Nl2Request::kBands];
        FormulaNalNL2::reduceThresholds(out, c.values13);
        EXPECT_EQ(std::vector<double>(std::begin(out), std::end(out)), c.expected9);
    }
}

TEST_F(NalNl2FormulaTest, TargetsThatJsonCannotHoldAreAnError) {
    for (double bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
        Nl2Request record;
        for (int i = 0; i < Nl2Request::kPoints; ++i)
            record.points[i] = {125.0, 1.5};
        // The bad value sits among finite ones, so the error answer has to replace the whole
        // response, not just one point.
        record.points[7].y = bad;
        char* response = nullptr;
        FormulaNalNL2::getInstance().writeResponse(record, response);
        ASSERT_NE(response, nullptr);
        EXPECT_STREQ(response, R"({"code":9999,"body":"","msg":"NL2 target is not a finite number"})");
        std::free(response);
    }
    // Sets just the first point. The expected text shows that negative zero is written as 0.0 and
    // that untouched points of a new record are 0.0 as well.
    Nl2Request record;
    record.points[0] = {125.0, -0.0};
    char* response = nullptr;
    FormulaNalNL2::getInstance().writeResponse(record, response);
    EXPECT_EQ(std::string(response).rfind(R"({"code":200,"msg":"","body":[{"x":125.0,"y":0.0},{"x":0.0,"y":0.0},)", 0),
              0u)
        << response;
    std::free(response);
}

// The second argument is the current year, fixed at 2024 to keep the results stable. The birth
// year comes from the first four characters of the number's decimal text, and month and day play
// no part: 20090101 gives 2024 - 2009 = 15, a child, and 20081231 gives 16, not a child.
TEST(NalNl2ChildTest, ChildIsFifteenYearsOrYoungerOrBornInTheFuture) {
    struct AgeCase {
        int dateOfBirth;
        bool child;
    };
    // The last value is the smallest 32-bit int, written as a subtraction because 2147483648 does
    // not fit in an int. Its first four characters include the sign, which gives a negative year
    // and so a large age.
    const std::vector<AgeCase> cases = {
        {20130615, true},         // 11 years
        {20090101, true},         // 15 years
        {20081231, false},        // 16 years
        {20300101, true},         // in the future
        {0, false},               // year 0
        {2024, true},             // fewer than four digits after the year: the whole text
        {202, false},             // year 202
        {-5, false},              // "-5"
        {-2147483647 - 1, false}, // "-214"
    };
    for (const AgeCase& c : cases) {
        EXPECT_EQ(NL2LibraryHelper::isChild(c.dateOfBirth, 2024), c.child) << c.dateOfBirth;
    }
}

} // namespace
