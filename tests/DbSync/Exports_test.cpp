// The built libDbSync.so loaded at run time, as a host loads it.
#include "DbSyncTestSupport.h"
#include "ScriptServer.h"

#include "DbSync/Sync/HttpFactory.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

extern "C" void dataSyn(const char* name, char*& response);

namespace {

using namespace DbSyncTest;
using Export = void (*)(const char*, char*&);

class DbSyncExportTest : public Fixture {
protected:
    // Loaded once and never closed, as a host does: the library's logger keeps a
    // flushing thread until the process ends.
    static void SetUpTestSuite() { library_ = dlopen(VARNELO_BIN "/libDbSync.so", RTLD_NOW | RTLD_LOCAL); }
    void SetUp() override {
        Fixture::SetUp();
        ASSERT_NE(library_, nullptr) << dlerror();
    }

    static inline void* library_ = nullptr;
};

std::string fixture(const char* name) {
    std::ifstream in(std::string(VARNELO_FIXTURES) + "/dbsync/" + name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST_F(DbSyncExportTest, ShowsOnlyTheExports) {
    EXPECT_NE(dlsym(library_, "dataSyn"), nullptr);
    EXPECT_NE(dlsym(library_, "_ZN9RemoteAPI7dataSynEPKcRPc"), nullptr);
    EXPECT_EQ(dlsym(library_, "_ZN11HttpFactory11getInstanceEv"), nullptr);
    EXPECT_EQ(dlsym(library_, "_ZN13ResponseTools5ErrorERPcPKc"), nullptr);
}

// The one test that needs 127.0.0.1:18082: the built library knows no other address.
TEST_F(DbSyncExportTest, TheCExportSynchronisesTheDatabase) {
    const std::string script = fixture("clientVersion.sql");
    ASSERT_FALSE(script.empty());
    std::unique_ptr<ScriptServer> held;
    try {
        held = std::make_unique<ScriptServer>(ScriptServer::fixedPort);
    } catch (const std::exception& e) {
        FAIL() << e.what();
    }
    ScriptServer& server = *held;
    server.serve("clientVersion", ScriptReply{200, script, ScriptReply::Shape::Chunked});

    auto dataSyn = reinterpret_cast<Export>(dlsym(library_, "dataSyn"));
    ASSERT_NE(dataSyn, nullptr);
    char* response = nullptr;
    dataSyn("clientVersion", response);
    ASSERT_NE(response, nullptr);
    EXPECT_STREQ(response, success);
    std::free(response);

    EXPECT_EQ(dump(), "audiogram_kind=1,air conduction|2,bone conduction|3,UCL \xe4\xb8\x8d\xe9\x80\x82\xe9\x98\x88;"
                      "client_version=1,2.4.1,H\xc3\xb6rtest \xc3\xbc"
                      "berarbeitet");
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    const auto host = std::find_if(requests[0].headers.begin(), requests[0].headers.end(),
                                   [](const auto& field) { return field.first == "Host"; });
    ASSERT_NE(host, requests[0].headers.end());
    EXPECT_EQ(host->second, "127.0.0.1:18082");
}

// The C twin as built into this program, pointed at a port that nothing listens on.
TEST_F(DbSyncExportTest, AnUnreachableServerAnswers9999) {
    HttpFactory::setServerPort(closedPort());
    for (const char* name : {"missing", static_cast<const char*>(nullptr)}) {
        char* response = nullptr;
        dataSyn(name, response);
        ASSERT_NE(response, nullptr);
        EXPECT_STREQ(response, downloadFailed);
        std::free(response);
    }
    EXPECT_EQ(dump(), "<none>");
}

} // namespace
