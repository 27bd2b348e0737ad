#include "DbSyncTestSupport.h"

#include "DbSync/Sync/HttpFactory.h"
#include "DbSync/Sync/RemoteAPI.h"
#include "DbSync/Sync/SqliteHelper.h"
#include "Tools/Tools/LogService.h"

#include <Poco/Net/NetException.h>
#include <Poco/Net/ServerSocket.h>
#include <Poco/Net/StreamSocket.h>
#include <sqlite3.h>
#include <unistd.h>

#include "tests/support/StrictEnvelope.h"
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

namespace fs = std::filesystem;

namespace DbSyncTest {
namespace {

fs::path& rootPath() {
    static fs::path path;
    return path;
}

class TempFolderEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        previous_ = fs::current_path();
        rootPath() = fs::temp_directory_path() / ("dbsync-tests-" + std::to_string(getpid()));
        fs::remove_all(rootPath());
        fs::create_directories(rootPath());
        fs::current_path(rootPath());
    }
    void TearDown() override {
        fs::current_path(previous_);
        std::error_code ignored;
        fs::remove_all(rootPath(), ignored);
    }

private:
    fs::path previous_;
};

[[maybe_unused]] ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new TempFolderEnvironment);

std::vector<std::string> column(sqlite3* db, const std::string& sql) {
    std::vector<std::string> rows;
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
        ADD_FAILURE() << sql << ": " << sqlite3_errmsg(db);
        return rows;
    }
    while (sqlite3_step(statement) == SQLITE_ROW) {
        std::string row;
        for (int i = 0; i < sqlite3_column_count(statement); ++i) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, i));
            row += (i ? "," : "") + std::string(text ? text : "NULL");
        }
        rows.push_back(row);
    }
    sqlite3_finalize(statement);
    return rows;
}

} // namespace

const fs::path& root() { return rootPath(); }

std::string sync(const char* name) {
    char* response = nullptr;
    RemoteAPI().dataSyn(name, response);
    std::string text = response ? response : "<null>";
    expectStrictEnvelope(text);
    std::free(response);
    return text;
}

std::string dump() {
    if (!fs::exists(SqliteHelper::databaseFile)) return "<none>";
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(SqliteHelper::databaseFile, &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return "<unreadable>";
    }
    std::string text;
    for (const std::string& table : column(db, "SELECT name FROM sqlite_master WHERE type='table' ORDER BY name")) {
        std::string rows;
        for (const std::string& row : column(db, "SELECT * FROM \"" + table + "\" ORDER BY rowid")) {
            rows += (rows.empty() ? "" : "|") + row;
        }
        text += (text.empty() ? "" : ";") + table + "=" + rows;
    }
    sqlite3_close(db);
    return text;
}

void prepare(const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(SqliteHelper::databaseFile, &db), SQLITE_OK);
    char* error = nullptr;
    const int result = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
    EXPECT_EQ(result, SQLITE_OK) << (error ? error : "");
    sqlite3_free(error);
    sqlite3_close(db);
}

std::string readLog(const std::string& level) {
    LogService::getInstance().getLogger()->flush();
    std::string content;
    const fs::path folder = root() / "log";
    if (!fs::exists(folder)) return content;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().filename().string().rfind(level + "_", 0) != 0) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        content += text.str();
    }
    return content;
}

size_t count(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

LocalServer::LocalServer() : ScriptServer(0) { HttpFactory::setServerPort(port()); }
LocalServer::~LocalServer() { HttpFactory::setServerPort(HttpFactory::defaultServerPort); }

unsigned short closedPort() {
    for (;;) {
        unsigned short port = 0;
        {
            Poco::Net::ServerSocket socket(Poco::Net::SocketAddress(ScriptServer::host, 0));
            port = socket.address().port();
        }
        try {
            Poco::Net::StreamSocket probe;
            probe.connect(Poco::Net::SocketAddress(ScriptServer::host, port), Poco::Timespan(1, 0));
        } catch (const Poco::Net::ConnectionRefusedException&) {
            return port;
        }
        // Taken by another program meanwhile: try another.
    }
}

namespace {

void defaults() {
    HttpFactory::setReceiveTimeoutMs(HttpFactory::defaultReceiveTimeoutMs);
    HttpFactory::setDownloadLimitMs(HttpFactory::defaultDownloadLimitMs);
    HttpFactory::setScriptLimitBytes(HttpFactory::defaultScriptLimitBytes);
    HttpFactory::setServerPort(HttpFactory::defaultServerPort);
}

} // namespace

void Fixture::SetUp() {
    std::error_code ignored;
    fs::remove_all(SqliteHelper::databaseFile, ignored);
    fs::remove(std::string(SqliteHelper::databaseFile) + "-journal", ignored);
    defaults();
}

void Fixture::TearDown() { defaults(); }

} // namespace DbSyncTest
