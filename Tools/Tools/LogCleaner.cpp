/*
 * Walks a folder tree, collects every path in paths_, narrows that list to paths containing
 * ".log", then deletes the plain files among them that are too old. cleanOldLogs runs these steps
 * in that order, and the filter has to come before the removal, which looks only at type and age.
 */
#include "Tools/Tools/LogCleaner.h"

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace fs = std::filesystem;

int LogCleaner::cleanOldLogs(const char* folder, int days) {
    try {
        if (listFiles(folder ? folder : "", true) != 0) return -1;
    } catch (...) {
        return 0;
    }
    keepLogFiles();
    try {
        removeOldFiles(days);
    } catch (...) {
    }
    return 0;
}

int LogCleaner::listFiles(const std::string& folder, bool recursive) {
    std::error_code ec;
    // Links are listed but never followed into.
    fs::directory_iterator it(folder, fs::directory_options::none, ec);
    if (ec) {
        std::printf("Error when list %s\n", folder.c_str());
        return -1;
    }
    // A failed increment turns the iterator into the end, so the loop stops, the error is printed
    // below and the paths found so far are still used.
    for (fs::directory_iterator end; it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // Joined without a separator: folder must end in a slash, as "./log/" does and as the
        // recursion ensures.
        const std::string path = folder + name;
        paths_.push_back(path);
        std::error_code statusError;
        if (recursive && it->symlink_status(statusError).type() == fs::file_type::directory) {
            listFiles(path + "/", true);
        }
    }
    if (ec) std::printf("Error when get next file in %s\n", folder.c_str());
    return 0;
}

void LogCleaner::keepLogFiles() {
    std::vector<std::string> kept;
    for (const auto& path : paths_) {
        // Matches anywhere in the path, so "a.log.1" is kept in the list, as is everything below a
        // directory named "x.log".
        if (path.find(".log") != std::string::npos) kept.push_back(path);
    }
    paths_.swap(kept);
}

// With 7 days the limit is 604800 seconds: a file of that age stays, one of 604801 goes.
void LogCleaner::removeOldFiles(int days) {
    // Whole seconds, as the file's modification time has them: exactly `days` old stays.
    const long long limitSeconds = static_cast<long long>(days) * 86400;
    for (const auto& path : paths_) {
        struct stat info {};
        if (lstat(path.c_str(), &info) != 0) {
            // Saved at once, since perror and printf may change errno.
            const int error = errno;
            std::perror("Problem getting information");
            if (error == ENOENT) {
                std::printf("File %s not found.\n", path.c_str());
            } else if (error == EINVAL) {
                std::printf("Invalid parameter to _stat.\n");
            } else {
                std::printf("Unexpected error in _stat.\n");
            }
            continue;
        }
        // Only plain files are removed: a link is neither followed nor deleted.
        if (!S_ISREG(info.st_mode)) continue;
        if (static_cast<long long>(std::time(nullptr)) - static_cast<long long>(info.st_mtime) > limitSeconds) {
            unlink(path.c_str());
            std::printf("remove file : %s \n", path.c_str());
        }
    }
}
