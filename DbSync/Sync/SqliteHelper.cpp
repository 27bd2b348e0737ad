#include "DbSync/Sync/SqliteHelper.h"

#include "DbSync/Sync/AnsiText.h"
#include "Tools/Tools/ResponseTools.h"

#include <sqlite3.h>

#include <iostream>

namespace {

// "操作数据语句有问题" in code page 936.
constexpr const char* statementFaultGbk = "\xb2\xd9\xd7\xf7\xca\xfd\xbe\xdd\xd3\xef\xbe\xe4\xd3\xd0\xce\xca\xcc\xe2";

// Scripts create, change and fill tables in this database file and reach nothing
// outside it: no other file is attached, and VACUUM INTO writes no copy.
int refuseOtherFiles(void*, int action, const char*, const char*, const char*, const char*) {
    return action == SQLITE_ATTACH ? SQLITE_DENY : SQLITE_OK;
}

void confine(sqlite3* db) {
    sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, nullptr);
    sqlite3_enable_load_extension(db, 0);
    sqlite3_limit(db, SQLITE_LIMIT_ATTACHED, 0);
    sqlite3_set_authorizer(db, refuseOtherFiles, nullptr);
}

} // namespace

bool SqliteHelper::execSql(const std::string& piece, char*& response) {
    const std::string sql = ansiToUtf8(piece);

    sqlite3* db = nullptr;
    if (sqlite3_open(databaseFile, &db) != SQLITE_OK) {
        std::cout << "Open database fail: " << sqlite3_errmsg(db);
    }
    if (db) confine(db);

    // A piece without SQL (empty, blanks, comments) prepares with no statement.
    sqlite3_stmt* statement = nullptr;
    bool ran = db && sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK;
    if (ran && statement) {
        const int stepped = sqlite3_step(statement);
        ran = stepped == SQLITE_DONE || stepped == SQLITE_ROW;
    }
    if (!ran) {
        std::clog << sql << std::endl;
        std::clog << statementFaultGbk << std::endl;
    }

    sqlite3_finalize(statement);
    sqlite3_close(db);

    if (ran) {
        ResponseTools::SuccessText(response, nullptr);
    } else {
        ResponseTools::Error(response, "Sql exec failed...");
    }
    return ran;
}
