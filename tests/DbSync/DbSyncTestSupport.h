#pragma once
// Shared pieces of the DbSync tests: the process runs in a temporary folder, so that
// "Varnelo.db" and ./log/ land there; each test starts without a database.
#include "ScriptServer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace DbSyncTest {

constexpr const char* success = R"({"code":200,"msg":"","body":""})";
constexpr const char* execFailed = R"({"code":9999,"body":"","msg":"Sql exec failed..."})";
constexpr const char* downloadFailed = R"({"code":9999,"body":"","msg":"Sql Content get failed..."})";

// The temporary folder that is the current directory of the test process.
const std::filesystem::path& root();

// Calls RemoteAPI::dataSyn in-process and returns (and frees) its response.
std::string sync(const char* name);

// The database's tables and rows as "t=1|2;u=x,y", tables by name, rows in rowid order;
// "<none>" when there is no database file.
std::string dump();

// Runs SQL on "Varnelo.db" to prepare a test; fails the test on error.
void prepare(const std::string& sql);

// The content of today's log files of one level ("info", "err", ...), flushed first.
std::string readLog(const std::string& level);

size_t count(const std::string& text, const std::string& part);

// A script server on a free port, with the in-process library pointed at it meanwhile.
class LocalServer : public ScriptServer {
public:
    LocalServer();
    ~LocalServer();
};

// A loopback port on which nothing listens: just found free, and refusing a connect.
unsigned short closedPort();

// Every test starts without a database and with the library's default limits and port.
class Fixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
};

} // namespace DbSyncTest
