#include "Tools/Data/ConfigFile.h"
#include "tests/support/TestFolder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Runs body in a child process and gives its exit status.
template <typename Body>
int inChild(Body body) {
    const pid_t pid = fork();
    if (pid == 0) _exit(body());
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::vector<std::string> leftovers(const fs::path& folder, const std::string& keep) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().filename() != keep) names.push_back(entry.path().filename().string());
    }
    return names;
}

TEST(ConfigFileWriteTest, UpdateSeesTheOldTextAndWritesTheNew) {
    TestFolder folder("configfile");
    const std::string path = (folder.path() / "a.json").string();
    bool sawFile = true;
    ASSERT_TRUE(ConfigFile::update(path, [&](const std::string& current, bool exists, std::string& next) {
        sawFile = exists;
        EXPECT_EQ(current, "");
        next = "first";
        return true;
    }));
    EXPECT_FALSE(sawFile);
    ASSERT_TRUE(ConfigFile::update(path, [&](const std::string& current, bool exists, std::string& next) {
        EXPECT_TRUE(exists);
        next = current + "+second";
        return true;
    }));
    EXPECT_EQ(readFile(path), "first+second");
    EXPECT_FALSE(ConfigFile::update(path, [](const std::string&, bool, std::string& next) {
        next = "declined";
        return false;
    }));
    EXPECT_EQ(readFile(path), "first+second");
    EXPECT_TRUE(leftovers(folder.path(), "a.json").empty());
}

TEST(ConfigFileWriteTest, KeepsThePermissionsOfTheOldFile) {
    TestFolder folder("configfile");
    const fs::path path = folder.path() / "a.json";
    std::ofstream(path) << "old";
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    ASSERT_TRUE(ConfigFile::replace(path.string(), "new"));
    EXPECT_EQ(fs::status(path).permissions(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    ASSERT_TRUE(ConfigFile::replace((folder.path() / "b.json").string(), "new"));
    EXPECT_NE(fs::status(folder.path() / "b.json").permissions() & fs::perms::others_read, fs::perms::none);
}

TEST(ConfigFileWriteTest, AWriteThatFailsKeepsTheOldFileAndLeavesNothingBehind) {
    TestFolder folder("configfile");
    const fs::path path = folder.path() / "a.json";
    std::ofstream(path) << "old";
    // A file size limit makes the write itself fail, as a full disk would.
    const int status = inChild([&] {
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{16, 16};
        setrlimit(RLIMIT_FSIZE, &limit);
        return ConfigFile::replace(path.string(), std::string(4096, 'x')) ? 1 : 0;
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(readFile(path), "old");
    EXPECT_TRUE(leftovers(folder.path(), "a.json").empty());
    EXPECT_FALSE(ConfigFile::replace((folder.path() / "none" / "a.json").string(), "x"));
    EXPECT_FALSE(
        ConfigFile::update(path.string() + "/inner", [](const std::string&, bool, std::string&) { return true; }));
}

// Read-modify-writes from several processes at once lose none of each other's changes.
TEST(ConfigFileWriteTest, ConcurrentUpdatesFromSeveralProcessesLoseNothing) {
    TestFolder folder("configfile");
    const std::string path = (folder.path() / "count.txt").string();
    ASSERT_TRUE(ConfigFile::replace(path, "0"));
    constexpr int kProcesses = 4, kRounds = 50;
    std::vector<pid_t> children;
    for (int p = 0; p < kProcesses; ++p) {
        const pid_t pid = fork();
        if (pid == 0) {
            int failures = 0;
            for (int i = 0; i < kRounds; ++i) {
                const bool ok = ConfigFile::update(path, [](const std::string& current, bool, std::string& next) {
                    next = std::to_string(std::stoi(current) + 1);
                    return true;
                });
                if (!ok) ++failures;
            }
            _exit(failures == 0 ? 0 : 1);
        }
        children.push_back(pid);
    }
    for (pid_t pid : children) {
        int status = 0;
        waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    EXPECT_EQ(readFile(path), std::to_string(kProcesses * kRounds));
}

// Writers killed at any point leave the file whole: always one of the written texts.
TEST(ConfigFileWriteTest, WritersKilledOnTheWayLeaveAWholeFile) {
    TestFolder folder("configfile");
    const std::string path = (folder.path() / "a.json").string();
    const std::string texts[] = {std::string(3000, 'a'), std::string(5000, 'b'), std::string(7000, 'c')};
    ASSERT_TRUE(ConfigFile::replace(path, texts[0]));
    for (int round = 0; round < 30; ++round) {
        std::vector<pid_t> children;
        for (int w = 0; w < 3; ++w) {
            const pid_t pid = fork();
            if (pid == 0) {
                for (int i = 0;; ++i)
                    ConfigFile::replace(path, texts[(w + i) % 3]);
            }
            children.push_back(pid);
        }
        usleep(1000 + 500 * (round % 7));
        for (pid_t pid : children)
            kill(pid, SIGKILL);
        for (pid_t pid : children)
            waitpid(pid, nullptr, 0);
        const std::string text = readFile(path);
        EXPECT_TRUE(text == texts[0] || text == texts[1] || text == texts[2])
            << "round " << round << ": " << text.size() << " bytes";
    }
}

} // namespace
