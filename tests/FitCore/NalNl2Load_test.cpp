// Loading of the prescription library. The binding loads once per process, so each case
// runs this test program again as a child process in a prepared folder.
#include "FitCore/formula/FormulaNalNL2.h"

#include <gtest/gtest.h>

#include "tests/support/StrictEnvelope.h"
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr const char* kProbeRequestVariable = "VARNELO_NL2_PROBE_REQUEST";
constexpr const char* kProbeLateLibraryVariable = "VARNELO_NL2_PROBE_LATE_LIBRARY";
constexpr const char* kResponseMark = "nl2-probe-response:";
constexpr const char* kSecondResponseMark = "nl2-probe-second-response:";
constexpr const char* kCallsMark = "nl2-probe-calls:";

constexpr const char* kRequest =
    R"({"dateOfBirth":19800101,"gender":1,"exp":2,"tonal":3,"nLevel":65,"ac":[20,20,20,20,20,20,20,20,20,20,20,20,20]})";
constexpr const char* kLibraryMissing = R"({"code":9999,"body":"","msg":"Link library[NAL-NL2.dll] not found"})";
constexpr const char* kSetBwcMissing =
    R"({"code":9999,"body":"","msg":"Link library[NAL-NL2.dll] method[_setBWC] not found"})";
// Five setters, four set-up calls and 19 gains.
constexpr int kCallsPerRequest = 28;

std::string answer(const char* request) {
    char* response = nullptr;
    FormulaNalNL2::getInstance().curveData(request, response);
    std::string text = response ? response : "<null>";
    expectStrictEnvelope(text);
    std::free(response);
    return text;
}

// Child mode: with the request variable set, the program answers that request in its
// working folder, prints what happened and exits before any test runs.
class LoadProbe : public ::testing::Environment {
public:
    void SetUp() override {
        const char* request = std::getenv(kProbeRequestVariable);
        if (!request) return;
        const std::string first = answer(request);
        std::string second;
        if (const char* late = std::getenv(kProbeLateLibraryVariable)) {
            fs::create_directories("lib");
            fs::create_symlink(late, "lib/libNAL-NL2.so");
            second = answer(request);
        }
        // The library the binding loaded, if any, is found again by its soname.
        void* standin = dlopen("libNAL-NL2.so", RTLD_NOW | RTLD_NOLOAD);
        int calls = -1;
        if (standin) {
            auto count = reinterpret_cast<int (*)(const char*)>(dlsym(standin, "standinCallCount"));
            calls = count ? count("") : -2;
        }
        std::printf("\n%s%s\n%s%s\n%s%d\n", kResponseMark, first.c_str(), kSecondResponseMark, second.c_str(),
                    kCallsMark, calls);
        std::fflush(stdout);
        std::exit(0);
    }
};

::testing::Environment* const kLoadProbe = ::testing::AddGlobalTestEnvironment(new LoadProbe);

struct ProbeResult {
    std::string response;
    std::string secondResponse;
    int calls = -1;     // calls the stand-in recorded, -1: no library loaded
    std::string warn;   // the child's warn log
    std::string output; // everything the child printed
};

class NalNl2LoadTest : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() / ("fitcore-nl2-load-" + std::to_string(getpid()) + "-" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root_);
        fs::create_directories(root_);
    }
    void TearDown() override { fs::remove_all(root_); }

    // Puts a stand-in build into the folder's lib/ as libNAL-NL2.so.
    void placeInLibFolder(const std::string& library) {
        fs::create_directories(root_ / "lib");
        fs::create_symlink(library, root_ / "lib" / "libNAL-NL2.so");
    }

    // Runs the probe in the folder; libraryPath becomes LD_LIBRARY_PATH (empty: unset).
    ProbeResult probe(const std::string& libraryPath, const std::string& lateLibrary = "") {
        std::string command = "cd '" + root_.string() + "' && env -u LD_LIBRARY_PATH";
        if (!libraryPath.empty()) command += " LD_LIBRARY_PATH='" + libraryPath + "'";
        command += std::string(" ") + kProbeRequestVariable + "='" + kRequest + "'";
        if (!lateLibrary.empty()) command += std::string(" ") + kProbeLateLibraryVariable + "='" + lateLibrary + "'";
        // Environments are set up only when some test is selected; a quick one is.
        command += " '" + placedProgram() + "' --gtest_filter=NalNl2ChildTest.* 2>&1";

        ProbeResult result;
        FILE* pipe = popen(command.c_str(), "r");
        if (!pipe) return result;
        char buffer[4096];
        while (size_t n = fread(buffer, 1, sizeof buffer, pipe))
            result.output.append(buffer, n);
        const int status = pclose(pipe);
        EXPECT_EQ(status, 0) << result.output;

        std::istringstream lines(result.output);
        for (std::string line; std::getline(lines, line);) {
            if (line.rfind(kResponseMark, 0) == 0) result.response = line.substr(std::strlen(kResponseMark));
            if (line.rfind(kSecondResponseMark, 0) == 0)
                result.secondResponse = line.substr(std::strlen(kSecondResponseMark));
            if (line.rfind(kCallsMark, 0) == 0) result.calls = std::atoi(line.c_str() + std::strlen(kCallsMark));
        }
        if (fs::exists(root_ / "log")) {
            for (const auto& entry : fs::directory_iterator(root_ / "log")) {
                if (entry.path().filename().string().rfind("warn", 0) != 0) continue;
                std::ifstream in(entry.path(), std::ios::binary);
                std::stringstream text;
                text << in.rdbuf();
                result.warn += text.str();
            }
        }
        return result;
    }

    // The binding looks beside the code that loads first, here the test program itself:
    // the child runs a link of it in a folder of the test's own, not in the build folder.
    std::string placedProgram() {
        const fs::path placed = root_ / "program" / fs::path(programPath()).filename();
        if (!fs::exists(placed)) {
            fs::create_directories(placed.parent_path());
            std::error_code failed;
            fs::create_hard_link(programPath(), placed, failed);
            if (failed) fs::copy_file(programPath(), placed);
        }
        return placed.string();
    }

    static std::string programPath() {
        char path[PATH_MAX + 1] = {0};
        const ssize_t length = readlink("/proc/self/exe", path, PATH_MAX);
        return length > 0 ? std::string(path, static_cast<size_t>(length)) : std::string();
    }

    static size_t count(const std::string& text, const std::string& part) {
        size_t n = 0;
        for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
            ++n;
        return n;
    }

    static constexpr const char* kFull = VARNELO_BIN "/libNAL-NL2.so";
    static constexpr const char* kWithoutSetBwc = VARNELO_BIN "/missing/libNAL-NL2.so";
    fs::path root_;
};

bool isTargetAnswer(const std::string& response) {
    return response.rfind(R"({"code":200,"msg":"","body":[{"x":125.0,"y":)", 0) == 0 &&
           response.find(R"({"x":8000.0,"y":)") != std::string::npos;
}

TEST_F(NalNl2LoadTest, NoLibraryIsAnErrorAndLoadingIsNotTriedAgain) {
    // The library appears in lib/ after the first request: it is not picked up.
    const ProbeResult result = probe("", kFull);
    EXPECT_EQ(result.response, kLibraryMissing) << result.output;
    EXPECT_EQ(result.secondResponse, kLibraryMissing) << result.output;
    EXPECT_EQ(result.calls, -1) << result.output;
    EXPECT_EQ(count(result.warn, "] - Link library[NAL-NL2.dll] not found\r\n"), 2u) << result.warn;
}

TEST_F(NalNl2LoadTest, MissingFunctionIsAnErrorAndNothingIsCalled) {
    const ProbeResult result = probe(VARNELO_BIN "/missing");
    EXPECT_EQ(result.response, kSetBwcMissing) << result.output;
    EXPECT_EQ(result.calls, 0) << result.output;
    EXPECT_NE(result.warn.find("[NL2LibraryHelper.cpp-"), std::string::npos) << result.warn;
    EXPECT_EQ(count(result.warn, "] - Link library[NAL-NL2.dll] method[_setBWC] not found\r\n"), 1u) << result.warn;
    // No target lines for a request that computed nothing.
    EXPECT_EQ(count(result.warn, "-response:["), 0u) << result.warn;
}

TEST_F(NalNl2LoadTest, LibraryIsLoadedFromTheLibFolder) {
    placeInLibFolder(kFull);
    const ProbeResult result = probe("");
    EXPECT_TRUE(isTargetAnswer(result.response)) << result.output;
    EXPECT_EQ(result.calls, kCallsPerRequest) << result.output;
    EXPECT_EQ(count(result.warn, "NL2 65 output-response:["), 1u) << result.warn;
}

TEST_F(NalNl2LoadTest, TheLoadingCodesFolderComesFirst) {
    // Beside the program: found there, before the loader's path and the lib/ folder.
    placedProgram();
    fs::create_symlink(kFull, root_ / "program" / "libNAL-NL2.so");
    placeInLibFolder(kWithoutSetBwc);
    const ProbeResult result = probe(VARNELO_BIN "/missing");
    EXPECT_TRUE(isTargetAnswer(result.response)) << result.output;
    EXPECT_EQ(result.calls, kCallsPerRequest) << result.output;
}

TEST_F(NalNl2LoadTest, BareNameComesBeforeTheLibFolder) {
    // Found by bare name: the build in lib/ is never looked at, whichever is complete.
    placeInLibFolder(kWithoutSetBwc);
    const ProbeResult complete = probe(VARNELO_BIN);
    EXPECT_TRUE(isTargetAnswer(complete.response)) << complete.output;
    EXPECT_EQ(complete.calls, kCallsPerRequest) << complete.output;

    fs::remove_all(root_ / "lib");
    fs::remove_all(root_ / "log");
    placeInLibFolder(kFull);
    const ProbeResult incomplete = probe(VARNELO_BIN "/missing");
    EXPECT_EQ(incomplete.response, kSetBwcMissing) << incomplete.output;
    EXPECT_EQ(incomplete.calls, 0) << incomplete.output;
}

} // namespace
