// A downloaded script cut at ";;;" and run piece by piece into "Varnelo.db".
#include "DbSyncTestSupport.h"
#include "ScriptServer.h"

#include "Tools/Tools/ResponseTools.h"

#include <algorithm>
#include <cctype>

namespace {

using namespace DbSyncTest;

struct ScriptCase {
    const char* label;
    const char* script;
    const char* database; // dump() afterwards
    const char* answer;
};

// Each piece commits on its own, so a failure keeps what ran before it and later pieces
// still run; the answer is 200 only when every piece ran.
const ScriptCase scriptCases[] = {
    {"one piece", "CREATE TABLE t(a)", "t=", success},
    {"several pieces", "CREATE TABLE t(a);;;INSERT INTO t VALUES(1);;;INSERT INTO t VALUES(2)", "t=1|2", success},
    {"empty pieces", "CREATE TABLE t(a);;;;;;INSERT INTO t VALUES(1);;;  ;;;-- nothing", "t=1", success},
    {"trailing delimiter", "CREATE TABLE t(a);;;INSERT INTO t VALUES(1);;;", "t=1", success},
    {"empty script", "", "", success},
    {"two statements in a piece run the first", "CREATE TABLE t(a);;;INSERT INTO t VALUES(1); INSERT INTO t VALUES(2)",
     "t=1", success},
    {"a query yields rows", "CREATE TABLE t(a);;;INSERT INTO t VALUES(1);;;SELECT a FROM t", "t=1", success},
    {"a piece that does not compile", "CREATE TABLE t(a);;;INSERT INTO t VALUES(1);;;SELEC 1;;;INSERT INTO t VALUES(3)",
     "t=1|3", execFailed},
    {"a failure is not hidden by a trailing delimiter", "CREATE TABLE t(a);;;SELEC 1;;;", "t=", execFailed},
    {"a failing last piece", "CREATE TABLE t(a);;;INSERT INTO nowhere VALUES(1)", "t=", execFailed},
    {"a step that fails a constraint",
     "CREATE TABLE t(a PRIMARY KEY);;;INSERT INTO t VALUES(1);;;INSERT INTO t VALUES(1);;;INSERT INTO t VALUES(2)",
     "t=1|2", execFailed},
    {"a fourth semicolon starts the next piece", "CREATE TABLE t(a);;;;INSERT INTO t VALUES(1)", "t=1", success},
    {"text outside ASCII is kept", "CREATE TABLE s(x);;;INSERT INTO s VALUES('\xe4\xb8\xad\xc3\xa9\xf0\x9f\x98\x80')",
     "s=\xe4\xb8\xad\xc3\xa9\xf0\x9f\x98\x80", success},
    {"malformed UTF-8 becomes U+FFFD", "CREATE TABLE s(x);;;INSERT INTO s VALUES('a\xff')", "s=a\xef\xbf\xbd", success},
};

class SyncTest : public Fixture {};

// The log line (up to its "\r\n") that holds part; empty when there is none.
std::string lineHolding(const std::string& log, const std::string& part) {
    const size_t at = log.find(part);
    if (at == std::string::npos) return {};
    const size_t newline = log.rfind('\n', at);
    const size_t first = newline == std::string::npos ? 0 : newline + 1;
    const size_t end = log.find("\r\n", at);
    return log.substr(first, end == std::string::npos ? std::string::npos : end + 2 - first);
}

TEST_F(SyncTest, ScriptsRunPieceByPiece) {
    LocalServer server;
    for (const ScriptCase& c : scriptCases) {
        SCOPED_TRACE(c.label);
        std::filesystem::remove(root() / "Varnelo.db");
        server.serve("case", ScriptReply{200, c.script});
        EXPECT_EQ(sync("case"), c.answer);
        EXPECT_EQ(dump(), c.database);
    }
}

TEST_F(SyncTest, PiecesRunOnTheExistingDatabase) {
    prepare("CREATE TABLE k(a PRIMARY KEY); INSERT INTO k VALUES(1);");
    LocalServer server;
    server.serve("update", ScriptReply{200, "INSERT INTO k VALUES(2);;;UPDATE k SET a=a*10 WHERE a=1"});
    EXPECT_EQ(sync("update"), success);
    EXPECT_EQ(dump(), "k=10|2");
}

TEST_F(SyncTest, FailedPiecesGoToTheStandardLogStream) {
    LocalServer server;
    server.serve("bad", ScriptReply{200, "SELEC 1;;;CREATE TABLE t(a)"});
    testing::internal::CaptureStderr();
    const std::string answer = sync("bad");
    const std::string clog = testing::internal::GetCapturedStderr();
    EXPECT_EQ(answer, execFailed);
    EXPECT_EQ(dump(), "t=");
    EXPECT_NE(clog.find("SELEC 1\n\xb2\xd9\xd7\xf7\xca\xfd\xbe\xdd\xd3\xef\xbe\xe4\xd3\xd0\xce\xca\xcc\xe2\n"),
              std::string::npos)
        << clog;
}

TEST_F(SyncTest, ADatabaseThatCannotBeOpenedFailsEveryPiece) {
    std::filesystem::create_directory(root() / "Varnelo.db");
    LocalServer server;
    server.serve("any", ScriptReply{200, "CREATE TABLE t(a);;;"});
    testing::internal::CaptureStdout();
    const std::string answer = sync("any");
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(answer, execFailed);
    EXPECT_NE(out.find("Open database fail: "), std::string::npos) << out;
    std::filesystem::remove(root() / "Varnelo.db");
}

TEST_F(SyncTest, LargeAndChunkedScriptsArriveWhole) {
    std::string script = "CREATE TABLE b(a)";
    for (int i = 1; i <= 400; ++i)
        script += ";;;INSERT INTO b VALUES(" + std::to_string(i) + ")";
    ASSERT_GT(script.size(), 8192u);
    std::string rows;
    for (int i = 1; i <= 400; ++i)
        rows += (i > 1 ? "|" : "") + std::to_string(i);

    LocalServer server;
    for (const auto shape : {ScriptReply::Shape::Whole, ScriptReply::Shape::Chunked}) {
        std::filesystem::remove(root() / "Varnelo.db");
        server.serve("big", ScriptReply{200, script, shape});
        EXPECT_EQ(sync("big"), success);
        EXPECT_EQ(dump(), "b=" + rows);
    }
}

TEST_F(SyncTest, LogsTheScriptTheEnvelopesAndTheHandleTime) {
    LocalServer server;
    server.serve("logged", ScriptReply{200, "CREATE TABLE logged(a);;;SELEC 2"});
    const size_t infoBefore = readLog("info").size(), errBefore = readLog("err").size();
    EXPECT_EQ(sync("logged"), execFailed);

    const std::string info = readLog("info").substr(infoBefore);
    const std::string script = lineHolding(info, "] - Sql :");
    EXPECT_NE(script.find("[HttpFactory.cpp-"), std::string::npos) << script;
    EXPECT_NE(script.find("] - Sql :CREATE TABLE logged(a);;;SELEC 2\r\n"), std::string::npos) << script;
    EXPECT_EQ(count(info, std::string("] - response:") + success + "\r\n"), 1u) << info;
    const std::string timing = lineHolding(info, "] - Handle time:");
    EXPECT_NE(timing.find("[DataSynProvider.cpp-"), std::string::npos) << timing;
    const std::string elapsed = timing.substr(timing.find("Handle time:") + 12);
    ASSERT_GT(elapsed.size(), 4u) << timing;
    EXPECT_EQ(elapsed.substr(elapsed.size() - 4), "ms\r\n") << timing;
    EXPECT_TRUE(std::all_of(elapsed.begin(), elapsed.end() - 4, [](unsigned char c) { return std::isdigit(c); }))
        << timing;
    const std::string err = readLog("err").substr(errBefore);
    EXPECT_EQ(count(err, std::string("] - responseError:") + execFailed + "\r\n"), 1u) << err;
    EXPECT_EQ(ResponseTools::logLimit(), 500u);
}

} // namespace
