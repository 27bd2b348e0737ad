// The host program as a pipe sees it: the response alone on standard output, the libraries'
// log lines on standard error, and exit statuses that a script can test.
#include "tests/support/ProgramRun.h"
#include "tests/support/TestFolder.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace {

const std::string kestaCurve =
    R"({"chipType":2,"mode":0,"model":"PX-KS16B","cfg":{"inModel":0,"pag":[7,7],"padg":[1,1],"overGain":22,)"
    R"("fbc":0,"nr":0,"llExp":0,"wind":0,"eq":[9,12,15,15,15,15,15,15,15,15,15,15,15,15,13,9],)"
    R"("cr":[4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4],"compressConsts":[7,7,7,7,7,7,7,7,7,7,7,7,7,7,7,7],)"
    R"("compTK":[15,15,15,15,15,15,15,15,15,15,15,15,15,15,15,15],"mpoTK":[2,2,2,2,2,2,2,2,2,2,2,2,2,2,2,2],)"
    R"("mpoAtk":0,"mpoRel":0,"remoteMixRatio":0,"lowCutInputFilter":0}})";

// The envelope's code, or -1 when the text is not one JSON object with an integer code.
int codeOf(const std::string& text) {
    rapidjson::Document document;
    if (document.Parse(text.c_str()).HasParseError() || !document.IsObject()) return -1;
    const auto code = document.FindMember("code");
    return code != document.MemberEnd() && code->value.IsInt() ? code->value.GetInt() : -1;
}

struct CallCase {
    const char* name;
    std::vector<std::string> arguments; // after the program's name
    std::string input;
    int code;   // of the one envelope on standard output
    int status; // exit status
};

class HostCallTest : public ::testing::TestWithParam<CallCase> {
protected:
    TestFolder folder_{"host-program"};
};

TEST_P(HostCallTest, PrintsOnlyTheEnvelopeAndExitsAsAsked) {
    const CallCase& c = GetParam();
    std::vector<std::string> arguments = {VARNELO_HOST};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    const ProgramRun host(arguments, c.input);
    EXPECT_EQ(host.exitStatus(), c.status) << host.standardError();
    // The whole of standard output is one JSON document, followed by a line end.
    const std::string& out = host.standardOutput();
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(out.find('\n'), out.size() - 1) << out;
    EXPECT_EQ(codeOf(out), c.code) << out;
    // The libraries' console lines went to standard error instead.
    EXPECT_NE(host.standardError().find("request:"), std::string::npos) << host.standardError();
}

INSTANTIATE_TEST_SUITE_P(
    Calls, HostCallTest,
    ::testing::Values(
        CallCase{"Served", {"call", "FitCore", "curveData", kestaCurve}, "", 200, 0},
        CallCase{"ServedWithExitCode", {"--exit-code", "call", "FitCore", "curveData", kestaCurve}, "", 200, 0},
        CallCase{"RequestFromInput", {"--exit-code", "call", "FitCore", "curveData", "-"}, kestaCurve, 200, 0},
        CallCase{"RefusedStillExitsZero", {"call", "FitCore", "curveData", R"({"chipType":3})"}, "", 400, 0},
        CallCase{"RefusedWithExitCode", {"--exit-code", "call", "FitCore", "newFitting", "not json"}, "", 400, 3}),
    [](const ::testing::TestParamInfo<CallCase>& info) { return info.param.name; });

TEST(HostSessionTest, EachCallAnswersOneLineOfJson) {
    TestFolder folder("host-session");
    const ProgramRun host({VARNELO_HOST, "--exit-code", "session"},
                          "FitCore curveData " + kestaCurve + "\nFitCore curveData {\"chipType\":3}\n");
    std::istringstream lines(host.standardOutput());
    std::vector<int> codes;
    std::string line;
    while (std::getline(lines, line))
        codes.push_back(codeOf(line));
    EXPECT_EQ(codes, (std::vector<int>{200, 400})) << host.standardOutput();
    EXPECT_EQ(host.exitStatus(), 3);
}

// A missing configuration file is said in the log when it would have been used; the answers
// stay those of the built-in tables.
TEST(HostConfigurationTest, MissingFilesAreReportedOnlyWhenMissing) {
    TestFolder folder("host-conf");
    const std::string assistant = kestaCurve.substr(0, kestaCurve.size() - 1) + R"(,"assistantId":1})";
    const std::string calls = "FitCore curveData " + kestaCurve + "\nFitCore assistant " + assistant + "\n";
    const ProgramRun bare({VARNELO_HOST, "session"}, calls);
    EXPECT_EQ(bare.standardOutput().substr(0, 11), R"({"code":200)") << bare.standardOutput();
    for (const char* file : {"./conf/dict.json not found", "./conf/assistant.json not found"}) {
        EXPECT_NE(bare.standardError().find(file), std::string::npos) << bare.standardError();
    }
    std::filesystem::copy(VARNELO_CONF, folder.path() / "conf", std::filesystem::copy_options::recursive);
    const ProgramRun configured({VARNELO_HOST, "session"}, calls);
    EXPECT_EQ(configured.standardOutput().substr(0, 11), R"({"code":200)") << configured.standardOutput();
    EXPECT_EQ(configured.standardError().find("not found"), std::string::npos) << configured.standardError();
}

TEST(ProgramHelpTest, HelpExitsZeroOnStandardOutput) {
    for (const std::string& program : {std::string(VARNELO_HOST), std::string(DONGLE_EMULATOR_PROGRAM)}) {
        for (const char* option : {"--help", "-h"}) {
            const ProgramRun run({program, option});
            EXPECT_EQ(run.exitStatus(), 0) << program << " " << option;
            EXPECT_EQ(run.standardOutput().rfind("usage", 0), 0u) << program << ": " << run.standardOutput();
        }
    }
}

TEST(ProgramHelpTest, UsageErrorsExitTwo) {
    const std::vector<std::vector<std::string>> cases = {
        {VARNELO_HOST},
        {VARNELO_HOST, "frobnicate"},
        {VARNELO_HOST, "call", "FitCore", "noSuchExport", "{}"},
        {VARNELO_HOST, "call", "AidLink", "connStat", "right"},
        {DONGLE_EMULATOR_PROGRAM, "--dialect", "7"},
    };
    for (const auto& arguments : cases) {
        const ProgramRun run(arguments);
        EXPECT_EQ(run.exitStatus(), 2) << arguments.back();
    }
}

} // namespace
