// The built libAidLink.so, loaded at run time as a host loads it.
#include <gtest/gtest.h>

#include "tests/support/StrictEnvelope.h"
#include <csignal>
#include <cstdlib>
#include <dlfcn.h>
#include <filesystem>
#include <fstream>
#include <rapidjson/document.h>
#include <set>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Response = void (*)(char*&);
using ChannelResponse = void (*)(int, char*&);
using CodeTextResponse = void (*)(int, const char*, char*&);
using ChannelResponseRequest = void (*)(int, char*&, const char*);
using ChannelTextResponseMode = void (*)(int, const char*, char*&, int);
using ChannelResponseFlag = void (*)(int, char*&, bool);
using NoArguments = int (*)();

constexpr const char* kNotEnabled = R"({"code":700,"body":"","msg":"The serial port is not enabled"})";

class AidLinkLibraryTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        previous_ = fs::current_path();
        root_ = fs::temp_directory_path() / ("aidlink-library-" + std::to_string(getpid()));
        fs::remove_all(root_);
        fs::create_directories(root_ / "conf");
        std::ofstream(root_ / "conf" / "dict.json")
            << R"([{"name":"SerialPortName","val":[{"bleType":2,"name":"NO-SUCH-DONGLE-7f3a"}]}])";
        fs::current_path(root_);
        unsetenv("VIRTUAL_SERIAL_PORTS");
        library_ = dlopen(VARNELO_BIN "/libAidLink.so", RTLD_NOW | RTLD_LOCAL);
    }
    static void TearDownTestSuite() {
        fs::current_path(previous_);
        fs::remove_all(root_);
    }

    template <typename Function>
    static Function find(const char* name) {
        return reinterpret_cast<Function>(dlsym(library_, name));
    }

    // Defined by the library itself, not by one of its dependencies.
    static bool definedHere(const char* name) {
        void* symbol = dlsym(library_, name);
        Dl_info info{};
        return symbol && dladdr(symbol, &info) && info.dli_fname &&
               std::string(info.dli_fname).find("libAidLink.so") != std::string::npos;
    }

    template <typename Call>
    static std::string answer(Call call) {
        char* response = nullptr;
        call(response);
        std::string text = response ? response : "<null>";
        expectStrictEnvelope(text);
        std::free(response);
        return text;
    }

    static inline void* library_ = nullptr;
    static inline fs::path previous_, root_;
};

TEST_F(AidLinkLibraryTest, ExportsTheCTwinsAndTheClassMembers) {
    ASSERT_NE(library_, nullptr) << dlerror();
    for (const char* name : {"at", "version", "connStat", "setting", "scan", "data", "conn", "disc", "bleOpen",
                             "bleClose", "cancel", "connType", "_ZN6BleAPI4openERPc", "_ZN6BleAPI5closeERPc",
                             "_ZN6BleAPI4dataEiRPcPKc", "_ZN6BleAPI6cancelEv"}) {
        EXPECT_TRUE(definedHere(name)) << name;
    }
    // open and close stay the C library's; nothing of the service library shows.
    EXPECT_FALSE(definedHere("open"));
    EXPECT_FALSE(definedHere("close"));
    EXPECT_EQ(dlsym(library_, "_ZN13ResponseTools5ErrorERPcPKc"), nullptr);
}

TEST_F(AidLinkLibraryTest, AnswersEveryExportWithoutADongle) {
    ASSERT_NE(library_, nullptr) << dlerror();
    EXPECT_EQ(answer(find<Response>("at")), kNotEnabled);
    EXPECT_EQ(answer(find<Response>("version")), kNotEnabled);
    EXPECT_EQ(answer([](char*& r) { find<ChannelResponse>("connStat")(1, r); }), kNotEnabled);
    EXPECT_EQ(answer([](char*& r) { find<CodeTextResponse>("setting")(8, "9", r); }), kNotEnabled);
    EXPECT_EQ(answer(find<Response>("scan")), kNotEnabled);
    EXPECT_EQ(answer([](char*& r) { find<ChannelResponseRequest>("data")(0, r, R"({"chipType":1})"); }), kNotEnabled);
    EXPECT_EQ(answer([](char*& r) { find<ChannelResponseRequest>("data")(0, r, "{"); }),
              R"({"code":400,"msg":"request params has error","body":""})");
    EXPECT_EQ(answer([](char*& r) { find<ChannelTextResponseMode>("conn")(1, "A1B2C3D4E5F6", r, 1); }), kNotEnabled);
    EXPECT_EQ(answer([](char*& r) { find<ChannelResponseFlag>("disc")(0, r, false); }), kNotEnabled);
    EXPECT_EQ(answer(find<Response>("bleOpen")),
              R"({"code":9999,"body":"","msg":"No supported Bluetooth module could be found"})");
    EXPECT_EQ(answer(find<Response>("bleClose")), R"({"code":200,"msg":"","body":"Close success"})");
    EXPECT_EQ(find<NoArguments>("cancel")(), 0);
    EXPECT_EQ(answer([](char*& r) { find<ChannelResponse>("connType")(2, r); }), R"({"code":200,"msg":"","body":""})");
    EXPECT_EQ(answer([](char*& r) { find<ChannelResponse>("connType")(9, r); }),
              R"({"code":9999,"body":"","msg":"No such connection type"})");
    EXPECT_TRUE(fs::exists(root_ / "log"));
}

// Processes switching the connection type at once, some killed on the way: "dict.json"
// always parses and holds one of the written types, and the other settings stay.
TEST_F(AidLinkLibraryTest, ConnTypeFromSeveralProcessesKeepsDictWhole) {
    ASSERT_NE(library_, nullptr) << dlerror();
    const fs::path dict = root_ / "conf" / "dict.json";
    const std::string before = [&] {
        std::ifstream in(dict, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }();
    std::ofstream(dict, std::ios::binary | std::ios::trunc)
        << R"([{"name":"BleVersionInfo","val":2},)"
           R"({"name":"SerialPortName","val":[{"bleType":2,"name":"NO-SUCH-DONGLE-7f3a"}]}])";
    auto connTypeExport = find<ChannelResponse>("connType");
    std::set<int> seen;
    for (int round = 0; round < 12; ++round) {
        std::vector<pid_t> children;
        for (int w = 0; w < 3; ++w) {
            const pid_t pid = fork();
            if (pid == 0) {
                for (int i = 0; i < 200; ++i)
                    answer([&](char*& r) { connTypeExport(1 + (w + i) % 2, r); });
                _exit(0);
            }
            children.push_back(pid);
        }
        // One writer of each round is killed on the way; the others finish.
        usleep(20000 + 5000 * (round % 5));
        kill(children[round % 3], SIGKILL);
        for (pid_t pid : children)
            waitpid(pid, nullptr, 0);

        std::ifstream in(dict, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        rapidjson::Document doc;
        doc.Parse(text.str().c_str());
        ASSERT_FALSE(doc.HasParseError()) << "round " << round << ": " << text.str();
        ASSERT_TRUE(doc.IsArray() && doc.Size() == 2u) << text.str();
        const auto& type = doc[0]["val"];
        ASSERT_TRUE(type.IsInt()) << text.str();
        EXPECT_TRUE(type.GetInt() == 1 || type.GetInt() == 2) << text.str();
        seen.insert(type.GetInt());
        EXPECT_STREQ(doc[1]["name"].GetString(), "SerialPortName");
    }
    EXPECT_FALSE(seen.empty());
    std::ofstream(dict, std::ios::binary | std::ios::trunc) << before;
}

} // namespace
