// Shared set-up of the fitting-assistant tests: a fresh working folder with the assistant
// fixture files under conf/, a configuration holder that has read nothing yet, and the log
// lines of the test as "level|function|text".
#pragma once
#include "FitCore/AlgorithmAPI.h"
#include "FitCore/Data/AlgorithmDataHelper.h"
#include "Tools/Tools/JsonParser.h"
#include "Tools/Tools/JsonTools.h"
#include "Tools/Tools/LogService.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestFolder.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include "tests/support/StrictEnvelope.h"
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace AssistantTestSupport {

namespace fs = std::filesystem;

// A Kesta program whose codes all lie inside the curve model's tables.
constexpr const char kKestaCfg[] =
    R"({"inModel":1,"pag":[3,3],"padg":[1,1],"overGain":22,"fbc":1,"nr":2,"llExp":0,"wind":0,)"
    R"("eq":[10,11,19,12,13,14,15,16,17,18,19,20,4,3,2,1],)"
    R"("cr":[0,1,2,3,4,5,6,7,8,9,10,11,12,13,30,32],)"
    R"("compressConsts":[7,7,7,7,7,7,7,7,7,7,7,7,7,7,7,7],)"
    R"("compTK":[15,15,15,15,15,15,15,15,15,15,15,15,15,15,15,15],)"
    R"("mpoTK":[3,3,3,3,3,3,3,3,3,3,3,3,3,3,3,3],)"
    R"("mpoAtk":0,"mpoRel":0,"remoteMixRatio":0,"lowCutInputFilter":0})";

inline std::string kestaRequest(const std::string& assistantId, const std::string& extra = "") {
    return R"({"chipType":2,"mode":0,"assistantId":)" + assistantId + R"(,"cfg":)" + kKestaCfg + extra + "}";
}

class AssistantTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = std::make_unique<TestFolder>("fitcore-assistant");
        root_ = folder_->path();
        fs::create_directories(root_ / "conf");
        for (const char* file : {"dict.json", "assistant.json"}) {
            fs::copy_file(fs::path(VARNELO_FIXTURES) / "assistant" / file, root_ / "conf" / file);
        }
        DataHelper::resetInstanceForTests();
        log_ = std::make_unique<LogCapture>();
    }
    void TearDown() override {
        log_.reset();
        DataHelper::resetInstanceForTests();
        folder_.reset();
    }

    // The export's response to request.
    static std::string call(const std::string& request) {
        char* response = nullptr;
        AlgorithmAPI().assistant(request.c_str(), response);
        std::string text = response ? response : "";
        expectStrictEnvelope(text);
        std::free(response);
        return text;
    }

    // Log lines of one level ("info", "error", ...) as "function|text".
    std::vector<std::string> logLines(const std::string& level) const { return log_->lines(level); }
    void clearLog() { log_->clear(); }

    static rapidjson::Document parse(const std::string& text) {
        rapidjson::Document doc;
        EXPECT_TRUE(JsonParser::parse(doc, text.c_str())) << text;
        return doc;
    }
    static std::string text(const rapidjson::Value& value) { return JsonTools::toJsonText(value); }

    std::unique_ptr<TestFolder> folder_;
    fs::path root_;
    std::unique_ptr<LogCapture> log_;
};

} // namespace AssistantTestSupport
