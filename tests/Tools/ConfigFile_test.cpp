#include "Tools/Data/BaseDataHelper.h"
#include "Tools/Data/ConfigFile.h"
#include "Tools/Data/GlobalConfig.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <poll.h>
#include <sstream>
#include <string>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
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

// Files in a configuration file's place that are not one: none may hang or flood a reader,
// and each reads as a file that does not parse.
struct OddFile {
    const char* label;
    std::function<void(const fs::path&)> make;
};

// A JSON array of one item that names "A", padded with blanks to the given size.
std::string paddedArray(size_t size) {
    std::string text = R"([{"name":"A","val":1}])";
    text.insert(text.size() - 1, size - text.size(), ' ');
    return text;
}

const OddFile oddFiles[] = {
    {"FIFO", [](const fs::path& path) { ASSERT_EQ(mkfifo(path.c_str(), 0644), 0); }},
    {"link to /dev/zero", [](const fs::path& path) { fs::create_symlink("/dev/zero", path); }},
    {"folder", [](const fs::path& path) { fs::create_directory(path); }},
    {"over the size limit",
     [](const fs::path& path) {
         std::ofstream(path, std::ios::binary) << paddedArray(ConfigFile::sizeLimitBytes + 1);
     }},
};

class ConfigFileReadTest : public ::testing::Test {
protected:
    void SetUp() override {
        LogService::getInstance();
        folder_ = std::make_unique<TestFolder>("configread");
        fs::create_directories("conf");
    }
    void TearDown() override { folder_.reset(); }

    static bool warnedAbout(const LogCapture& log, const std::string& name) {
        const auto lines = log.lines("warning");
        return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
            return line.find(BaseDataHelper::configFilePath(name.c_str())) != std::string::npos;
        });
    }

    std::unique_ptr<TestFolder> folder_;
};

TEST_F(ConfigFileReadTest, OddFilesAreRefusedWithAWarningAndLeftInPlace) {
    for (const OddFile& odd : oddFiles) {
        SCOPED_TRACE(odd.label);
        const fs::path path = BaseDataHelper::configFilePath("dict.json");
        fs::remove_all(path);
        odd.make(path);
        const auto kind = fs::symlink_status(path).type();
        LogCapture log;

        std::string text = "old";
        EXPECT_EQ(ConfigFile::read(path.string(), text), ConfigFile::Read::Refused);
        EXPECT_EQ(text, "");
        EXPECT_TRUE(warnedAbout(log, "dict.json"));
        EXPECT_TRUE(BaseDataHelper::getFieldValueFJson("dict.json").empty());
        EXPECT_EQ(BaseDataHelper::setIntValue("dict.json", "A", 2), -1);
        EXPECT_FALSE(ConfigFile::update(path.string(), [](const std::string&, bool, std::string& next) {
            next = "[]";
            return true;
        }));
        EXPECT_EQ(fs::symlink_status(path).type(), kind);
    }
}

TEST_F(ConfigFileReadTest, TheKeyStoreTreatsAnOddFileAsEmptyAndNeverReplacesIt) {
    GlobalConfig& store = *GlobalConfig::getInstance();
    for (const OddFile& odd : oddFiles) {
        SCOPED_TRACE(odd.label);
        const fs::path path = BaseDataHelper::configFilePath("config.json");
        fs::remove_all(path);
        odd.make(path);
        const auto kind = fs::symlink_status(path).type();
        LogCapture log;

        EXPECT_FALSE(store.load());
        EXPECT_TRUE(warnedAbout(log, "config.json"));
        EXPECT_EQ(store.getValue("A"), -1);
        store.setValue("interruptTime", 3);
        EXPECT_EQ(store.getValue("interruptTime"), 3);
        EXPECT_FALSE(store.save());
        EXPECT_EQ(fs::symlink_status(path).type(), kind);
        // What could not be written reaches the file once it is one again.
        fs::remove_all(path);
        EXPECT_TRUE(store.save());
        EXPECT_TRUE(store.load());
        EXPECT_EQ(store.getValue("interruptTime"), 3);
        store.removeValue("interruptTime");
    }
}

TEST_F(ConfigFileReadTest, AFileAtTheSizeLimitIsStillRead) {
    std::ofstream("conf/dict.json", std::ios::binary) << paddedArray(ConfigFile::sizeLimitBytes);
    EXPECT_EQ(BaseDataHelper::getIntValue(BaseDataHelper::getFieldValueFJson("dict.json"), "A"), 1);
}

// Each writer holds the folder's lock while its temporary exists, so the one seen by the
// next writer under the lock belongs to a writer that died.
class ConfigFileTemporaryTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = std::make_unique<TestFolder>("configtemp");
        watch_ = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
        ASSERT_GE(watch_, 0);
        ASSERT_GE(inotify_add_watch(watch_, folder_->path().c_str(), IN_CREATE), 0);
    }
    void TearDown() override {
        ::close(watch_);
        folder_.reset();
    }

    // Starts a child that writes a large text to name, and sends it the signal as soon as
    // its temporary appears; the child's pid, or -1 when it finished first.
    pid_t writerSignalledMidWrite(const std::string& name, int signal) {
        const std::string text(8u * 1024u * 1024u, 'x');
        const std::string path = (folder_->path() / name).string();
        createdSince(""); // what came before
        const pid_t pid = fork();
        if (pid == 0) _exit(ConfigFile::replace(path, text) ? 0 : 1);
        for (int polls = 0; polls < 100 && !createdSince("." + name + "."); ++polls) {
            pollfd ready{watch_, POLLIN, 0};
            poll(&ready, 1, 100);
        }
        kill(pid, signal);
        if (signal == SIGKILL) waitpid(pid, nullptr, 0);
        return pid;
    }

    // Reads the pending events: true when one created a name that starts with prefix.
    bool createdSince(const std::string& prefix) {
        bool seen = false;
        alignas(inotify_event) char events[4096];
        ssize_t n;
        while ((n = ::read(watch_, events, sizeof events)) > 0) {
            for (char* at = events; at < events + n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(at);
                if (!prefix.empty() && event->len > 0 && std::string(event->name).rfind(prefix, 0) == 0) seen = true;
                at += sizeof(inotify_event) + event->len;
            }
        }
        return seen;
    }

    std::vector<std::string> temporariesOf(const std::string& name) const {
        std::vector<std::string> found;
        for (const auto& entry : fs::directory_iterator(folder_->path())) {
            const std::string entryName = entry.path().filename().string();
            if (entryName.rfind("." + name + ".", 0) == 0) found.push_back(entryName);
        }
        return found;
    }

    std::unique_ptr<TestFolder> folder_;
    int watch_ = -1;
};

TEST_F(ConfigFileTemporaryTest, TheNextWriterRemovesWhatKilledWritersLeft) {
    for (const std::string name : {"dict.json", "config.json"}) {
        SCOPED_TRACE(name);
        const std::string path = (folder_->path() / name).string();
        ASSERT_TRUE(ConfigFile::replace(path, "old"));
        for (int kill = 0; kill < 3; ++kill) {
            writerSignalledMidWrite(name, SIGKILL);
            // Each killed writer's successor removed the one before.
            EXPECT_EQ(temporariesOf(name).size(), 1u) << "after kill " << kill;
        }
        EXPECT_EQ(readFile(path), "old");
        // Temporaries of other files, and names that only look alike, are not this file's.
        const std::string others[] = {".other.json.AbC123", "." + name + ".bak", "." + name + ".AbC1234",
                                      name + ".AbC123"};
        for (const std::string& other : others)
            std::ofstream(folder_->path() / other) << "keep";
        ASSERT_TRUE(ConfigFile::update(path, [](const std::string& current, bool, std::string& next) {
            next = current + "+new";
            return true;
        }));
        EXPECT_EQ(readFile(path), "old+new");
        EXPECT_EQ(temporariesOf(name).size(), 2u); // the look-alikes ".bak" and ".AbC1234"
        for (const std::string& other : others)
            EXPECT_TRUE(fs::exists(folder_->path() / other)) << other;
    }
}

TEST_F(ConfigFileTemporaryTest, ALiveWritersTemporarySurvivesTheNextWriter) {
    const std::string path = (folder_->path() / "config.json").string();
    const pid_t writer = writerSignalledMidWrite("config.json", SIGSTOP);
    ASSERT_EQ(temporariesOf("config.json").size(), 1u);
    std::atomic<bool> done{false};
    std::thread next([&] {
        EXPECT_TRUE(ConfigFile::replace(path, "next"));
        done = true;
    });
    // The next writer waits for the lock; the stopped writer's temporary stays meanwhile.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_FALSE(done);
    EXPECT_EQ(temporariesOf("config.json").size(), 1u);
    kill(writer, SIGCONT);
    int status = 0;
    waitpid(writer, &status, 0);
    next.join();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(readFile(path), "next");
    EXPECT_TRUE(temporariesOf("config.json").empty());
}

} // namespace
