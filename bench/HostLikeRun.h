#pragma once
// A benchmark process that runs the library as a host does: in a temporary working folder
// (whose ./log receives the log files), with the console output going nowhere.
#include "Tools/Tools/LogService.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

// The process works in a temporary folder, whose ./log receives the log files as a host's
// does; removed at exit.
class BenchFolder {
public:
    static void enter() { static BenchFolder folder; }

private:
    BenchFolder() {
        previous_ = std::filesystem::current_path();
        folder_ = std::filesystem::temp_directory_path() / ("fitcore-bench-" + std::to_string(getpid()));
        std::filesystem::create_directories(folder_);
        std::filesystem::current_path(folder_);
    }
    ~BenchFolder() {
        std::error_code ignored;
        std::filesystem::current_path(previous_, ignored);
        std::filesystem::remove_all(folder_, ignored);
    }
    std::filesystem::path previous_, folder_;
};

// While it lives, the logger's console output goes to /dev/null (a host whose console nobody
// reads), and the logger is off unless logging is asked for.
class HostLikeRun {
public:
    explicit HostLikeRun(bool logging) {
        BenchFolder::enter();
        std::fflush(stdout);
        stdout_ = dup(STDOUT_FILENO);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        close(null);
        logger_ = LogService::getInstance().getLogger();
        level_ = logger_->level();
        if (!logging) logger_->set_level(spdlog::level::off);
    }
    ~HostLikeRun() {
        logger_->set_level(level_);
        logger_->flush();
        std::fflush(stdout);
        dup2(stdout_, STDOUT_FILENO);
        close(stdout_);
    }

private:
    int stdout_ = -1;
    std::shared_ptr<spdlog::logger> logger_;
    spdlog::level::level_enum level_ = spdlog::level::debug;
};
