#include "Tools/Tools/LogCleaner.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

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
    for (fs::directory_iterator end; it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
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
        if (path.find(".log") != std::string::npos) kept.push_back(path);
    }
    paths_.swap(kept);
}

void LogCleaner::removeOldFiles(int days) {
    const auto limit = std::chrono::seconds(static_cast<long long>(days) * 86400);
    for (const auto& path : paths_) {
        std::error_code ec;
        fs::file_status status = fs::symlink_status(path, ec);
        if (ec || !fs::exists(status)) {
            std::fprintf(stderr, "Problem getting information: %s\n",
                         ec ? ec.message().c_str() : std::strerror(ENOENT));
            std::printf("File %s not found.\n", path.c_str());
            continue;
        }
        // Only plain files are removed: a link is neither followed nor deleted.
        if (status.type() != fs::file_type::regular) continue;
        auto modified = fs::last_write_time(path, ec);
        if (ec) {
            std::fprintf(stderr, "Problem getting information: %s\n", ec.message().c_str());
            std::printf("Unexpected error in _stat.\n");
            continue;
        }
        if (fs::file_time_type::clock::now() - modified > limit) {
            fs::remove(path, ec);
            std::printf("remove file : %s \n", path.c_str());
        }
    }
}
