// FitCore through its exports: the built library loaded at run time, as a host loads it.
#include <gtest/gtest.h>

#include "tests/support/StrictEnvelope.h"
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Export = void (*)(const char*, char*&);

class FitCoreExportTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        previous_ = fs::current_path();
        root_ = fs::temp_directory_path() / ("fitcore-exports-" + std::to_string(getpid()));
        fs::remove_all(root_);
        fs::create_directories(root_);
        fs::current_path(root_);
        library_ = dlopen(VARNELO_BIN "/libFitCore.so", RTLD_NOW | RTLD_LOCAL);
    }
    static void TearDownTestSuite() {
        fs::current_path(previous_);
        fs::remove_all(root_);
    }

    static std::string call(const char* name, const char* request) {
        auto function = reinterpret_cast<Export>(dlsym(library_, name));
        if (!function) return "<missing>";
        char* response = nullptr;
        function(request, response);
        std::string text = response ? response : "<null>";
        expectStrictEnvelope(text);
        std::free(response);
        return text;
    }

    static std::string log(const char* level) {
        std::string content;
        if (!fs::exists(root_ / "log")) return content;
        for (const auto& entry : fs::directory_iterator(root_ / "log")) {
            if (entry.path().filename().string().rfind(level, 0) != 0) continue;
            std::ifstream in(entry.path(), std::ios::binary);
            std::stringstream s;
            s << in.rdbuf();
            content += s.str();
        }
        return content;
    }

    static size_t count(const std::string& text, const std::string& part) {
        size_t n = 0;
        for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
            ++n;
        return n;
    }

    static inline void* library_ = nullptr;
    static inline fs::path previous_, root_;
};

constexpr const char* kRefused = R"({"code":400,"msg":"request params has error","body":""})";

TEST_F(FitCoreExportTest, ExportsUnmangledCNames) {
    ASSERT_NE(library_, nullptr) << dlerror();
    for (const char* name :
         {"curveData", "newFitting", "targetCurveData", "assistant", "_ZN12AlgorithmAPI9curveDataEPKcRPc"}) {
        EXPECT_NE(dlsym(library_, name), nullptr) << name;
    }
    // Nothing of the service library leaks out.
    EXPECT_EQ(dlsym(library_, "_ZN13ResponseTools5ErrorERPcPKc"), nullptr);
}

TEST_F(FitCoreExportTest, BadRequestsAreRefusedWithOneEnvelope) {
    const std::string longNesting = std::string(1000000, '[') + std::string(1000000, ']');
    for (const char* name : {"curveData", "newFitting", "assistant"}) {
        const std::vector<const char*> requests = {
            "abc", "[1]", "null", "{\"chipType\":\"x\"}", "{\"chipType\":3}", "", nullptr, longNesting.c_str()};
        for (const char* request : requests) {
            EXPECT_EQ(call(name, request), kRefused)
                << name << " " << (request ? std::string(request).substr(0, 20) : "null");
        }
    }
}

TEST_F(FitCoreExportTest, RefusalIsLoggedWithTheHandleTime) {
    const std::string before = log("info");
    const size_t errorsBefore = count(log("err"), "responseError:");
    EXPECT_EQ(call("curveData", "abc"), kRefused);
    const std::string info = log("info").substr(before.size());
    EXPECT_EQ(count(log("err"), "responseError:"), errorsBefore + 1);
    EXPECT_NE(log("err").find("Incorrect parameter request"), std::string::npos);
    EXPECT_EQ(count(info, "] - Handle time:"), 1u);
    EXPECT_NE(info.find("[AlgorithmProvider.cpp-"), std::string::npos);
}

TEST_F(FitCoreExportTest, HandlingThatThrowsAnswers500ThenTheTime) {
    // The "cfg" conversion reads "eq" with a throwing text-to-number conversion.
    const std::string row = "[80,80,80,80,80,80,80,80,80,80,80,80,80,80,80,80,80,80,80]";
    const std::string request =
        R"({"chipType":2,"mode":0,"cfg":{"eq":["x"]},"ynl2":[)" + row + "," + row + "," + row + "]}";
    const std::string before = log("info");
    EXPECT_EQ(call("newFitting", request.c_str()), R"({"code":500,"msg":"Services has error","body":""})");
    const std::string info = log("info").substr(before.size());
    const size_t error = info.find("] - newFitting processing error");
    ASSERT_NE(error, std::string::npos) << info;
    const size_t lineEnd = info.rfind('\n', error);
    const size_t lineStart = lineEnd == std::string::npos ? 0 : lineEnd;
    EXPECT_NE(info.substr(lineStart, error - lineStart).find("] [E] ["), std::string::npos);
    EXPECT_NE(info.find("] - Handle time:", error), std::string::npos);
}

// The prescription library lies beside libFitCore.so, and the folder holds no lib/: it is
// found through the loading library's own folder, also under the sanitizers.
TEST_F(FitCoreExportTest, TargetCurveDataFindsThePrescriptionLibraryBesideItself) {
    ASSERT_FALSE(fs::exists(root_ / "lib"));
    const char* request =
        R"({"dateOfBirth":19800101,"gender":1,"exp":2,"tonal":3,"nLevel":65,"ac":[20,20,20,20,20,20,20,20,20,20,20,20,20]})";
    const std::string before = log("info");
    const std::string answer = call("targetCurveData", request);
    EXPECT_EQ(answer.rfind(R"({"code":200,"msg":"","body":[{"x":125.0,"y":)", 0), 0u) << answer;
    const std::string info = log("info").substr(before.size());
    EXPECT_EQ(count(info, "] - Handle time:"), 1u) << info;
    EXPECT_NE(info.find("[AlgorithmProvider.cpp-"), std::string::npos) << info;
    EXPECT_EQ(call("targetCurveData", "abc").find(R"({"code":)"), 0u);
}

TEST_F(FitCoreExportTest, StartUpTextIsLoggedOnceInCodePage936) {
    call("curveData", "{}");
    call("curveData", "{}");
    EXPECT_EQ(count(log("err"), "\xbc\xd3\xd4\xd8\xcb\xe3\xb7\xa8\xc7\xfa\xcf\xdf\xc0\xe0\r\n"), 1u);
}

TEST_F(FitCoreExportTest, HostProgramCallsAnExport) {
    const std::string command =
        "cd '" + root_.string() + "' && " VARNELO_BIN "/varnelo-host call FitCore curveData abc";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char buffer[4096];
    while (size_t n = fread(buffer, 1, sizeof buffer, pipe))
        output.append(buffer, n);
    EXPECT_EQ(pclose(pipe), 0);
    EXPECT_NE(output.find(std::string(kRefused) + "\n"), std::string::npos) << output;

    const std::string help = VARNELO_BIN "/varnelo-host --help";
    pipe = popen(help.c_str(), "r");
    output.clear();
    while (size_t n = fread(buffer, 1, sizeof buffer, pipe))
        output.append(buffer, n);
    pclose(pipe);
    for (const char* name : {"curveData", "newFitting", "targetCurveData", "assistant"}) {
        EXPECT_NE(output.find(name), std::string::npos) << name;
    }
}

} // namespace
