#pragma once
// A temporary folder of a test's own, made the current directory while it lives: the
// libraries read ./conf and write ./log relative to it. Removed afterwards.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>

class TestFolder {
public:
    explicit TestFolder(const std::string& prefix) : previous_(std::filesystem::current_path()) {
        std::string name = prefix + "-" + std::to_string(getpid());
        if (const auto* test = ::testing::UnitTest::GetInstance()->current_test_info()) {
            name += "-" + std::string(test->name());
        }
        // Parameterised test names hold "/": one folder per test, not a nest.
        for (char& c : name) {
            if (c == '/') c = '_';
        }
        path_ = std::filesystem::temp_directory_path() / name;
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
        std::filesystem::current_path(path_);
    }
    ~TestFolder() {
        std::error_code ignored;
        std::filesystem::current_path(previous_, ignored);
        std::filesystem::remove_all(path_, ignored);
    }
    TestFolder(const TestFolder&) = delete;
    TestFolder& operator=(const TestFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path previous_, path_;
};
