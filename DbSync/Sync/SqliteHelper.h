#pragma once
#include <string>

// Runs one piece of a synchronisation script against "Varnelo.db" in the current folder.
class SqliteHelper {
public:
    // Opens the database afresh, runs the piece's first statement once and closes it again;
    // writes the piece's envelope into response. True when the piece ran: it held no
    // statement, or its statement compiled and stepped to its end or to a first row.
    static bool execSql(const std::string& piece, char*& response);

    static constexpr const char* databaseFile = "Varnelo.db";
};
