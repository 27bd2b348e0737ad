// The host program as a pipe sees it: the response alone on standard output, the libraries'
// log lines on standard error, and exit statuses that a script can test.
#include "tests/support/ProgramRun.h"
#include "tests/support/TestFolder.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <filesystem>
#include <fstream>
#include <iterator>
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
        // The usage goes where a script's error output goes, never among the answers.
        EXPECT_EQ(run.standardOutput(), "") << arguments.back();
        EXPECT_NE(run.standardError().find("usage"), std::string::npos) << arguments.back() << run.standardError();
    }
}

TEST(ProgramHelpTest, ALibraryThatCannotBeLoadedExitsOne) {
    TestFolder folder("host-load");
    const ProgramRun run({VARNELO_HOST, "call", "/nowhere/libFitCore.so", "curveData", "{}"});
    EXPECT_EQ(run.exitStatus(), 1);
    EXPECT_EQ(run.standardOutput(), "");
    EXPECT_NE(run.standardError().find("/nowhere/libFitCore.so"), std::string::npos) << run.standardError();
}

// Every line of a session answers one line, whatever is wrong with it, so that the n-th
// answer is that of the n-th request.
TEST(HostSessionTest, EveryLineAnswersExactlyOneLine) {
    TestFolder folder("host-session-lines");
    const struct {
        std::string request;
        std::string answerStart; // "{" for an envelope
    } kLines[] = {
        {"FitCore curveData {\"chipType\":3}", "{"},
        {"FitCore noSuchExport {}", "error: unknown export noSuchExport"},
        {"", ""},
        {"# a comment", ""},
        {"AidLink connStat right", "error: usage: AidLink connStat"},
        {"FitCore", "error: no export named"},
        {"/nowhere/libDbSync.so dataSyn script", "error: "},
        {"FitCore curveData {\"chipType\":2}", "{"},
    };
    std::string input;
    for (const auto& line : kLines)
        input += line.request + "\n";
    const ProgramRun host({VARNELO_HOST, "session"}, input);
    std::istringstream answers(host.standardOutput());
    std::string answer;
    size_t n = 0;
    for (; std::getline(answers, answer); ++n) {
        ASSERT_LT(n, std::size(kLines)) << host.standardOutput();
        if (kLines[n].answerStart.empty())
            EXPECT_EQ(answer, "") << kLines[n].request;
        else
            EXPECT_EQ(answer.rfind(kLines[n].answerStart, 0), 0u) << kLines[n].request << " -> " << answer;
    }
    EXPECT_EQ(n, std::size(kLines)) << host.standardOutput();
    EXPECT_EQ(host.exitStatus(), 1);
}

// A port file left by an earlier run is replaced by this run's entry, whole; nothing of the
// write is left beside it.
TEST(EmulatorPortFileTest, ALeftoverFileIsReplacedByTheReadyPortsEntry) {
    TestFolder folder("emulator-port-file");
    std::ofstream("emulator.port") << "Dongle Emulator AT1=/dev/pts/gone\n";
    const ProgramRun emulator({DONGLE_EMULATOR_PROGRAM, "--dialect", "1", "--port-file", "emulator.port"});
    EXPECT_EQ(emulator.exitStatus(), 0) << emulator.standardError();
    std::ifstream file("emulator.port");
    const std::string written((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const std::string& out = emulator.standardOutput();
    EXPECT_EQ(written, out.substr(0, out.find('\n') + 1));
    EXPECT_EQ(written.rfind("Dongle Emulator AT1", 0), 0u) << written;
    EXPECT_NE(written.find("=/dev/pts/"), std::string::npos) << written;
    EXPECT_EQ(written.find("gone"), std::string::npos) << written;
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 1);
}

} // namespace
