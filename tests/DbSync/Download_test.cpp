// The script download: what goes over the wire, and what a failed download answers.
#include "DbSyncTestSupport.h"
#include "ScriptServer.h"

#include "DbSync/Sync/HttpFactory.h"

namespace {

using namespace DbSyncTest;

class DownloadTest : public Fixture {};

std::string header(const RecordedRequest& request, const std::string& name) {
    for (const auto& [key, value] : request.headers) {
        if (key == name) return value;
    }
    return "<absent>";
}

// The library's own port is proved by the C export's test.
TEST_F(DownloadTest, FetchesTheNamedScriptWithAPlainGet) {
    LocalServer server;
    server.serve("users", ScriptReply{200, "CREATE TABLE users(id)"});
    EXPECT_EQ(sync("users"), success);
    EXPECT_EQ(dump(), "users=");

    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "GET");
    // The empty form adds its empty query.
    EXPECT_EQ(requests[0].uri, "/varnelo/sql/users.sql?");
    EXPECT_EQ(requests[0].version, "HTTP/1.1");
    EXPECT_EQ(header(requests[0], "Host"), "127.0.0.1:" + std::to_string(server.port()));
    EXPECT_EQ(header(requests[0], "Content-Length"), "<absent>");
}

struct NameCase {
    const char* label;
    const char* name;
    const char* target;
};

// Each name is one path segment: it can add no header, query or fragment, and cannot
// leave the script folder; "/" in a name is part of one file name.
const NameCase nameCases[] = {
    {"line break", "a\r\nX-Evil: 1", "/varnelo/sql/a%0D%0AX-Evil%3A%201.sql?"},
    {"query", "x?y=1", "/varnelo/sql/x%3Fy%3D1.sql?"},
    {"fragment", "x#frag", "/varnelo/sql/x%23frag.sql?"},
    {"parent folder", "../../etc/passwd", "/varnelo/sql/..%2F..%2Fetc%2Fpasswd.sql?"},
    {"sub-folder", "2024/users", "/varnelo/sql/2024%2Fusers.sql?"},
    {"escaped text stays text", "a%0D%0Ab", "/varnelo/sql/a%250D%250Ab.sql?"},
    {"blank and non-ASCII", "x y\xe4\xb8\xad", "/varnelo/sql/x%20y%E4%B8%AD.sql?"},
    {"unreserved", "Az09-._~", "/varnelo/sql/Az09-._~.sql?"},
    {"null pointer", nullptr, "/varnelo/sql/.sql?"},
};

TEST_F(DownloadTest, TheNameIsOneEncodedPathSegment) {
    LocalServer server;
    for (const NameCase& c : nameCases) {
        SCOPED_TRACE(c.label);
        std::filesystem::remove(root() / "Varnelo.db");
        const std::string decoded = c.name ? c.name : "";
        server.serve(decoded, ScriptReply{200, "CREATE TABLE served(a)"});
        const size_t before = server.requests().size();

        EXPECT_EQ(sync(c.name), success);
        EXPECT_EQ(dump(), "served=");

        const auto requests = server.requests();
        ASSERT_EQ(requests.size(), before + 1);
        EXPECT_EQ(requests.back().uri, c.target);
        EXPECT_EQ(header(requests.back(), "X-Evil"), "<absent>");
    }
}

struct FaultCase {
    const char* label;
    bool serverUp;
    ScriptReply reply;
    const char* errLine;
};

const std::string deletion = "CREATE TABLE x(a);;;DELETE FROM t WHERE a=5";

// A failed download runs nothing: the table t keeps both rows, no table x appears.
const FaultCase faultCases[] = {
    {"not found", true, ScriptReply{404, deletion}, "Sql Content get failed-404..."},
    {"server error", true, ScriptReply{500, deletion}, "Sql Content get failed-500..."},
    {"refused", false, ScriptReply{}, "Sql Content get failed..."},
    {"slow head", true, ScriptReply{200, deletion, ScriptReply::Shape::StallBeforeHead}, "Sql Content get failed..."},
    {"slow body", true, ScriptReply{200, deletion, ScriptReply::Shape::StallInBody, 10}, "Sql Content get failed..."},
    {"slow chunked body", true, ScriptReply{200, deletion, ScriptReply::Shape::StallInChunks, deletion.size() - 10},
     "Sql Content get failed..."},
    // Cut after "DELETE FROM t", which would empty the table.
    {"cut short", true, ScriptReply{200, deletion, ScriptReply::Shape::CutShort, deletion.size() - 10},
     "Sql Content get failed..."},
};

TEST_F(DownloadTest, AFailedDownloadRunsNothingAndAnswers9999) {
    HttpFactory::setReceiveTimeoutMs(300);
    for (const FaultCase& c : faultCases) {
        SCOPED_TRACE(c.label);
        std::filesystem::remove(root() / "Varnelo.db");
        prepare("CREATE TABLE t(a); INSERT INTO t VALUES(5); INSERT INTO t VALUES(6);");
        const size_t errBefore = readLog("err").size();
        {
            std::unique_ptr<LocalServer> server;
            if (c.serverUp) {
                server = std::make_unique<LocalServer>();
                server->serve("script", c.reply);
            } else {
                HttpFactory::setServerPort(closedPort());
            }
            EXPECT_EQ(sync("script"), downloadFailed);
        }
        EXPECT_EQ(dump(), "t=5|6");
        const std::string err = readLog("err").substr(errBefore);
        EXPECT_EQ(count(err, std::string("] - ") + c.errLine + "\r\n"), 1u) << err;
        EXPECT_EQ(count(err, std::string("] - responseError:") + downloadFailed + "\r\n"), 1u) << err;
    }
}

TEST_F(DownloadTest, AnEmptyScriptIsOneEmptyPiece) {
    LocalServer server;
    server.serve("empty", ScriptReply{200, ""});
    EXPECT_EQ(sync("empty"), success);
    EXPECT_EQ(dump(), "");
}

} // namespace
