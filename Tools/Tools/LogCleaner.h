#pragma once
#include <string>
#include <vector>

// Deletes ".log" files older than a number of days under the log folder.
class LogCleaner {
public:
    // 0 when the folder was listed, -1 when its listing could not start.
    int cleanOldLogs(const char* folder, int days);

private:
    int listFiles(const std::string& folder, bool recursive);
    void keepLogFiles();
    void removeOldFiles(int days);

    std::vector<std::string> paths_;
};
