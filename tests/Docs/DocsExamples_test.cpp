// Every example of the host reference runs, in the page's order, through the built libraries
// by the host program, and answers exactly what the page shows.
#include "ScriptServer.h"
#include "tests/support/BackgroundProgram.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/TestFolder.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Example {
    std::string call; // "<library> <export> [arguments]"
    std::string request;
    bool hasRequest = false;
    std::string answer;
    bool hasAnswer = false;
};

std::string trimmed(const std::string& text) {
    const size_t begin = text.find_first_not_of(" \t\r\n");
    if (begin == std::string::npos) return "";
    return text.substr(begin, text.find_last_not_of(" \t\r\n") - begin + 1);
}

// "<!-- call ... -->" opens an example; the fenced block after "<!-- request -->" is its last
// argument, the one after "<!-- answer -->" its answer.
std::vector<Example> examplesOf(const std::string& path) {
    std::ifstream file(path);
    std::vector<Example> examples;
    std::string line;
    std::string* target = nullptr;
    bool* flag = nullptr;
    bool inBlock = false;
    std::string block;
    while (std::getline(file, line)) {
        const std::string text = trimmed(line);
        if (inBlock) {
            if (text.rfind("```", 0) == 0) {
                inBlock = false;
                if (target) {
                    *target = block;
                    *flag = true;
                }
                target = nullptr;
            } else {
                block += (block.empty() ? "" : "\n") + line;
            }
            continue;
        }
        if (text.rfind("```", 0) == 0) {
            inBlock = true;
            block.clear();
        } else if (text.rfind("<!-- call ", 0) == 0) {
            examples.push_back({trimmed(text.substr(10, text.size() - 10 - 3)), "", false, "", false});
        } else if (text == "<!-- request -->" && !examples.empty()) {
            target = &examples.back().request;
            flag = &examples.back().hasRequest;
        } else if (text == "<!-- answer -->" && !examples.empty()) {
            target = &examples.back().answer;
            flag = &examples.back().hasAnswer;
        }
    }
    return examples;
}

// A JSON request on one line, as a session line takes it; a text stays as it is.
std::string oneLine(const std::string& request) {
    rapidjson::Document document;
    if (document.Parse(request.c_str()).HasParseError()) return trimmed(request);
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    document.Accept(writer);
    return buffer.GetString();
}

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    std::string line;
    while (std::getline(stream, line))
        lines.push_back(line);
    return lines;
}

class DocsExamplesTest : public ::testing::Test {
protected:
    void SetUp() override {
        examples_ = examplesOf(VARNELO_REFERENCE);
        std::filesystem::copy(VARNELO_CONF, folder_.path() / "conf", std::filesystem::copy_options::recursive);
        // Also in ./lib, where FitCore looks when the loader does not find it beside itself
        // (a sanitizer's dlopen searches without FitCore's run path).
        std::filesystem::create_directories(folder_.path() / "lib");
        std::filesystem::copy_file(NAL_NL2_LIBRARY, folder_.path() / "lib" / "libNAL-NL2.so");
    }

    std::vector<Example> examples_;
    TestFolder folder_{"docs-examples"};
};

TEST_F(DocsExamplesTest, EveryExportHasAnExample) {
    const std::set<std::string> exports = {"FitCore curveData",
                                           "FitCore newFitting",
                                           "FitCore targetCurveData",
                                           "FitCore assistant",
                                           "AidLink at",
                                           "AidLink version",
                                           "AidLink connStat",
                                           "AidLink setting",
                                           "AidLink scan",
                                           "AidLink data",
                                           "AidLink conn",
                                           "AidLink disc",
                                           "AidLink bleOpen",
                                           "AidLink bleClose",
                                           "AidLink cancel",
                                           "AidLink connType",
                                           "HostNotify listenHandle",
                                           "HostNotify messageHandle",
                                           "DbSync dataSyn"};
    std::set<std::string> shown;
    for (const Example& example : examples_) {
        std::istringstream words(example.call);
        std::string library, name;
        words >> library >> name;
        shown.insert(library + " " + name);
        EXPECT_TRUE(example.hasAnswer) << example.call << " shows no answer";
    }
    for (const std::string& name : exports)
        EXPECT_TRUE(shown.count(name)) << name << " has no example";
}

TEST_F(DocsExamplesTest, AnswersAreThoseShown) {
    ASSERT_FALSE(examples_.empty());
    BackgroundProgram dongle({DONGLE_EMULATOR_PROGRAM, "--dialect", "1"});
    ASSERT_FALSE(dongle.firstLine().empty()) << "the dongle emulator did not start";
    setenv("VIRTUAL_SERIAL_PORTS", dongle.firstLine().c_str(), 1);
    // The host program loads the shipped library, which asks its own port.
    ScriptServer server(ScriptServer::fixedPort);
    server.serve("docsExample", {200, "CREATE TABLE IF NOT EXISTS client_version(id INTEGER PRIMARY KEY, name TEXT);;;"
                                      "INSERT OR REPLACE INTO client_version VALUES(1, 'docs')"});

    std::string session;
    for (const Example& example : examples_) {
        session += example.call;
        if (example.hasRequest) session += " " + oneLine(example.request);
        session += "\n";
    }
    const ProgramRun host({VARNELO_HOST, "session"}, session);
    unsetenv("VIRTUAL_SERIAL_PORTS");
    EXPECT_EQ(host.exitStatus(), 0) << host.standardError();

    const std::vector<std::string> answers = linesOf(host.standardOutput());
    ASSERT_EQ(answers.size(), examples_.size()) << host.standardOutput();
    for (size_t i = 0; i < examples_.size(); ++i) {
        const std::string& shown = examples_[i].answer;
        rapidjson::Document expected, actual;
        if (expected.Parse(shown.c_str()).HasParseError()) {
            EXPECT_EQ(answers[i], trimmed(shown)) << examples_[i].call;
            continue;
        }
        ASSERT_FALSE(actual.Parse(answers[i].c_str()).HasParseError()) << examples_[i].call << ": " << answers[i];
        EXPECT_TRUE(actual == expected) << examples_[i].call << "\n  shown:    " << oneLine(shown)
                                        << "\n  answered: " << answers[i];
    }
}

} // namespace
