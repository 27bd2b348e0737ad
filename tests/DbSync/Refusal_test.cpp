// What DbSync refuses to run: downloads that did not end properly or go beyond their
// limits, scripts holding a zero byte, and statements that reach outside the database.
#include "DbSyncTestSupport.h"

#include "DbSync/Sync/HttpFactory.h"

#include <filesystem>

namespace {

using namespace DbSyncTest;
namespace fs = std::filesystem;

class RefusalTest : public Fixture {};

// Its first part, as far as "DELETE FROM t", would empty the table.
const std::string deletion = "CREATE TABLE x(a);;;DELETE FROM t WHERE a=5 OR a=6";

struct DownloadCase {
    const char* label;
    ScriptReply reply;
    uint32_t downloadLimitMs;
    size_t scriptLimitBytes;
    const char* warnLine;
};

const DownloadCase downloadCases[] = {
    {"cut inside a chunk", ScriptReply{200, deletion, ScriptReply::Shape::CutInChunk, 34},
     HttpFactory::defaultDownloadLimitMs, HttpFactory::defaultScriptLimitBytes, nullptr},
    {"cut after a chunk", ScriptReply{200, deletion, ScriptReply::Shape::CutAfterChunk, 34},
     HttpFactory::defaultDownloadLimitMs, HttpFactory::defaultScriptLimitBytes, nullptr},
    {"trickling past the whole-download limit", ScriptReply{200, deletion, ScriptReply::Shape::Trickle, 0, 40}, 400,
     HttpFactory::defaultScriptLimitBytes, "Sql Content took longer than 400ms"},
    // Each byte well within the per-read wait, the head alone longer than the whole limit.
    {"trickling its head past the whole-download limit",
     ScriptReply{200, "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 50\r\n\r\n" + deletion,
                 ScriptReply::Shape::Raw, 0, 40},
     400, HttpFactory::defaultScriptLimitBytes, "Sql Content took longer than 400ms"},
    {"over the size limit", ScriptReply{200, deletion}, HttpFactory::defaultDownloadLimitMs, 32,
     "Sql Content is larger than 32 bytes"},
    {"chunked over the size limit", ScriptReply{200, deletion, ScriptReply::Shape::Chunked},
     HttpFactory::defaultDownloadLimitMs, 32, "Sql Content is larger than 32 bytes"},
};

TEST_F(RefusalTest, DownloadsThatDidNotEndProperlyRunNothing) {
    LocalServer server;
    for (const DownloadCase& c : downloadCases) {
        SCOPED_TRACE(c.label);
        fs::remove(root() / "Varnelo.db");
        prepare("CREATE TABLE t(a); INSERT INTO t VALUES(5); INSERT INTO t VALUES(6);");
        HttpFactory::setDownloadLimitMs(c.downloadLimitMs);
        HttpFactory::setScriptLimitBytes(c.scriptLimitBytes);
        server.serve("script", c.reply);
        const size_t errBefore = readLog("err").size(), warnBefore = readLog("warn").size();

        EXPECT_EQ(sync("script"), downloadFailed);
        EXPECT_EQ(dump(), "t=5|6");
        const std::string err = readLog("err").substr(errBefore);
        EXPECT_EQ(count(err, "] - Sql Content get failed...\r\n"), 1u) << err;
        if (c.warnLine) {
            EXPECT_EQ(count(readLog("warn").substr(warnBefore), c.warnLine), 1u);
        }
    }
}

// Answers that are not well-formed HTTP: none of them runs a statement or answers 500.
const struct {
    const char* label;
    std::string head;
} malformedHeads[] = {
    {"Content-Length too large for a number", "HTTP/1.1 200 OK\r\nContent-Length: 99999999999999999999999\r\n"},
    {"Content-Length not a number", "HTTP/1.1 200 OK\r\nContent-Length: 50x\r\n"},
    {"negative Content-Length", "HTTP/1.1 200 OK\r\nContent-Length: -50\r\n"},
    {"two Content-Lengths that differ", "HTTP/1.1 200 OK\r\nContent-Length: 50\r\nContent-Length: 17\r\n"},
    {"status not three digits", "HTTP/1.1 2000 OK\r\nContent-Length: 50\r\n"},
    {"status not a number", "HTTP/1.1 2OO OK\r\nContent-Length: 50\r\n"},
    {"no version", "200 OK\r\nContent-Length: 50\r\n"},
    {"not HTTP at all", "SELECT 1\r\n"},
    {"field without a colon", "HTTP/1.1 200 OK\r\nContent-Length: 50\r\nX-Broken\r\n"},
    {"field name with a blank", "HTTP/1.1 200 OK\r\nContent-Length: 50\r\nX Broken: 1\r\n"},
    {"folded field", "HTTP/1.1 200 OK\r\nContent-Length: 50\r\n X-More: 1\r\n"},
};

TEST_F(RefusalTest, MalformedAnswersAreFailedDownloads) {
    LocalServer server;
    for (const auto& c : malformedHeads) {
        SCOPED_TRACE(c.label);
        fs::remove(root() / "Varnelo.db");
        prepare("CREATE TABLE t(a); INSERT INTO t VALUES(5); INSERT INTO t VALUES(6);");
        server.serve("script", ScriptReply{200, c.head + "\r\n" + deletion, ScriptReply::Shape::Raw});
        const size_t errBefore = readLog("err").size();

        EXPECT_EQ(sync("script"), downloadFailed);
        EXPECT_EQ(dump(), "t=5|6");
        const std::string err = readLog("err").substr(errBefore);
        EXPECT_EQ(count(err, "] - Sql Content get failed...\r\n"), 1u) << err;
    }
    // The same answer well-formed runs.
    fs::remove(root() / "Varnelo.db");
    prepare("CREATE TABLE t(a); INSERT INTO t VALUES(5); INSERT INTO t VALUES(6);");
    server.serve("script", ScriptReply{200, "HTTP/1.1 200 OK\r\ncontent-length:  50 \r\n\r\n" + deletion,
                                       ScriptReply::Shape::Raw});
    EXPECT_EQ(sync("script"), success);
    EXPECT_EQ(dump(), "t=;x=");
}

TEST_F(RefusalTest, ScriptsWithinTheLimitsStillRun) {
    LocalServer server;
    const std::string script = "CREATE TABLE x(a);;;INSERT INTO x VALUES(1)";
    HttpFactory::setScriptLimitBytes(script.size());
    HttpFactory::setDownloadLimitMs(5000);
    for (const auto shape : {ScriptReply::Shape::Whole, ScriptReply::Shape::Chunked, ScriptReply::Shape::Trickle}) {
        fs::remove(root() / "Varnelo.db");
        server.serve("script", ScriptReply{200, script, shape, 0, 2});
        EXPECT_EQ(sync("script"), success);
        EXPECT_EQ(dump(), "x=1");
    }
}

TEST_F(RefusalTest, AZeroByteRefusesTheWholeScript) {
    LocalServer server;
    prepare("CREATE TABLE t(a); INSERT INTO t VALUES(5);");
    for (const auto shape : {ScriptReply::Shape::Whole, ScriptReply::Shape::Chunked}) {
        server.serve("script",
                     ScriptReply{200, std::string("CREATE TABLE x(a);;;DELETE FROM t\0 WHERE a=7", 45), shape});
        EXPECT_EQ(sync("script"), R"({"code":9999,"body":"","msg":"Sql Content holds a zero byte..."})");
        EXPECT_EQ(dump(), "t=5");
    }
}

struct StatementCase {
    const char* label;
    const char* piece;
    const char* fileItMustNotMake;
};

// Each fails as a piece that does not compile; the piece before it still runs.
const StatementCase statementCases[] = {
    {"attach", "ATTACH DATABASE 'other.db' AS other", "other.db"},
    {"attach as a function", "SELECT sqlite_attach('other.db', 'other', NULL)", "other.db"},
    {"vacuum into", "VACUUM INTO 'copy.db'", "copy.db"},
    {"extension", "SELECT load_extension('./libnothing.so')", nullptr},
    {"shadow table (defensive mode)", "INSERT INTO f_data VALUES(99, x'00')", nullptr},
};

TEST_F(RefusalTest, StatementsThatReachOutsideTheDatabaseAreRefused) {
    LocalServer server;
    for (const StatementCase& c : statementCases) {
        SCOPED_TRACE(c.label);
        fs::remove(root() / "Varnelo.db");
        prepare("CREATE VIRTUAL TABLE f USING fts5(a);");
        server.serve("script", ScriptReply{200, std::string("CREATE TABLE kept(a);;;") + c.piece});
        testing::internal::CaptureStderr();
        EXPECT_EQ(sync("script"), execFailed);
        const std::string errors = testing::internal::GetCapturedStderr();
        EXPECT_NE(errors.find(c.piece), std::string::npos) << errors;
        prepare("SELECT a FROM kept;");
        if (c.fileItMustNotMake) {
            EXPECT_FALSE(fs::exists(root() / c.fileItMustNotMake));
        }
    }
}

} // namespace
