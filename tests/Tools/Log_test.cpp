/*
 * Checks the log service's daily files, the length limit for logged responses and the removal of
 * old log files. The logging tests write through the real service into ./log and find their own
 * lines again by a marker, since the files are shared between tests. Reading a file flushes the
 * logger first, because lines may still be queued. The cleaner tests work in a temporary folder of
 * their own and set file times by hand, so that ages are exact to the second.
 */
#include "Tools/Tools/Log.h"
#include "Tools/Tools/LogCleaner.h"
#include "Tools/Tools/ResponseTools.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The daily files are named by local date, so the name is built from local time and not from UTC.
std::string today() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[16];
    std::strftime(text, sizeof text, "%Y-%m-%d", &local);
    return text;
}

std::string readLog(const std::string& level) {
    // Without this flush the file might not yet hold the lines just logged.
    LogService::getInstance().getLogger()->flush();
    std::ifstream in("./log/" + level + "_" + today() + ".log", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

size_t count(const std::string& text, const std::string& part) {
    size_t n = 0;
    // Moves on by one character after a match, so overlapping matches count: "aa" occurs twice in
    // "aaa".
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

// The process id tells runs apart that append to the same day's file, and the random number tells
// calls within one run apart.
std::string marker(const char* name) {
    return std::string(name) + "-" + std::to_string(getpid()) + "-" + std::to_string(std::rand());
}

TEST(LogServiceTest, CreatesTheFourDailyFilesWithTheLinePattern) {
    const std::string text = marker("pattern");
    LOG_INFO("{}", text);
    for (const char* level : {"debug", "info", "warn", "err"}) {
        EXPECT_TRUE(fs::exists("./log/" + std::string(level) + "_" + today() + ".log")) << level;
    }
    const std::string info = readLog("info");
    // The expected line holds the process id and a second number, the level letter, the time with
    // milliseconds after a comma, the source file and line, then the text and a CRLF.
    const std::regex line("\\[" + std::to_string(getpid()) +
                          "-\\d+\\] \\[I\\] \\[\\d\\d:\\d\\d:\\d\\d,\\d{3}\\] \\[Log_test\\.cpp-\\d+\\] - " + text +
                          "\r\n");
    // On failure just the last 400 characters are shown, as the file may be long.
    EXPECT_TRUE(std::regex_search(info, line)) << info.substr(info.size() > 400 ? info.size() - 400 : 0);
}

TEST(LogServiceTest, EachLevelReachesTheFilesAtOrBelowIt) {
    const std::string trace = marker("trace"), debug = marker("debug"), warn = marker("warn"), err = marker("err");
    LOG_TRACE("{}", trace);
    LOG_DEBUG("{}", debug);
    LOG_WARN("{}", warn);
    LOG_ERROR("{}", err);
    struct Expect {
        const char* file;
        bool trace, debug, warn, err;
    };
    // One row per file with the levels it should hold. The trace line reaches none of the four,
    // and the warning is in all but the err file.
    for (const Expect& e : {Expect{"debug", false, true, true, true}, Expect{"info", false, false, true, true},
                            Expect{"warn", false, false, true, true}, Expect{"err", false, false, false, true}}) {
        const std::string content = readLog(e.file);
        EXPECT_EQ(count(content, trace), e.trace ? 1u : 0u) << e.file;
        EXPECT_EQ(count(content, debug), e.debug ? 1u : 0u) << e.file;
        EXPECT_EQ(count(content, warn), e.warn ? 1u : 0u) << e.file;
        EXPECT_EQ(count(content, err), e.err ? 1u : 0u) << e.file;
    }
}

TEST(LogServiceTest, LogTextKeepsBraces) {
    // If the text were used as a format string, its braces would be taken for arguments. It must
    // come out unchanged, and it is looked for in the err file.
    const std::string text = marker("{braces}") + " {} {0}";
    ResponseTools::LOG_INIT(text);
    EXPECT_EQ(count(readLog("err"), "- " + text + "\r\n"), 1u);
}

TEST(LogServiceTest, QualifiedFunctionNames) {
    EXPECT_EQ(LogService::functionName("void ResponseTools::ErrorBLE(char*&, const char*)"), "ResponseTools::ErrorBLE");
    EXPECT_EQ(LogService::functionName("static SerialPort::BleFactory* SerialPort::BleFactory::GetInstance()"),
              "SerialPort::BleFactory::GetInstance");
    // The return type has a comma and a space inside its angle brackets, so cutting at the first
    // space would give the wrong name.
    EXPECT_EQ(LogService::functionName("std::map<int, int> A::f(int)"), "A::f");
    EXPECT_EQ(LogService::functionName("int main()"), "main");
}

// A text of exactly the limit is logged whole; one byte more is cut at info and logged whole at debug.
TEST(ResponseLogTest, CutsAfterTheLimit) {
    for (size_t extra : {0u, 1u}) {
        const std::string head = marker("limit");
        // Pads the marker to exactly 1000 characters in the first round and 1001 in the second.
        const std::string text = head + std::string(1000 + extra - head.size(), 'x');
        ResponseTools::LOG(text, "tag");
        const std::string info = readLog("info");
        const std::string debug = readLog("debug");
        const std::string cut = "tag:" + text.substr(0, 1000) + ".........\r\n";
        const std::string whole = "tag:" + text + "\r\n";
        if (extra == 0) {
            EXPECT_EQ(count(info, whole), 1u);
            EXPECT_EQ(count(debug, whole), 1u);
            // A text at the limit must not be followed by the dots that mark a cut.
            EXPECT_EQ(count(info, head + std::string(text.size() - head.size(), 'x') + "."), 0u);
        } else {
            EXPECT_EQ(count(info, cut), 1u);
            EXPECT_EQ(count(info, whole), 0u);
            // The debug file also receives info lines, so it holds the shortened line as well as
            // the whole one.
            EXPECT_EQ(count(debug, cut), 1u);
            EXPECT_EQ(count(debug, whole), 1u);
        }
    }
}

TEST(ResponseLogTest, DeliverableLimitApplies) {
    // The limit applies to the whole process, so it is put back to 1000 below; the test above
    // counts on that value. With 501 characters the text is one over.
    ResponseTools::setLogLimit(500);
    const std::string head = marker("limit500");
    const std::string text = head + std::string(501 - head.size(), 'y');
    ResponseTools::LOG(text, "tag");
    ResponseTools::setLogLimit(1000);
    EXPECT_EQ(count(readLog("info"), "tag:" + text.substr(0, 500) + ".........\r\n"), 1u);
}

// Gives each test its own tree with a log folder to clean and an outside folder that must stay
// untouched. The process id and test name in the path keep parallel runs apart.
class LogCleanerTest : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() / ("cleaner-" + std::to_string(getpid()) + "-" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Removes what an earlier run with the same process id may have left behind.
        fs::remove_all(root_);
        fs::create_directories(root_ / "log" / "sub");
        fs::create_directories(root_ / "outside");
    }
    void TearDown() override { fs::remove_all(root_); }

    // Creates a small file and sets its modification time back by the given age.
    fs::path file(const std::string& relative, std::chrono::seconds age) {
        fs::path path = root_ / relative;
        std::ofstream(path) << "x";
        fs::last_write_time(path, fs::file_time_type::clock::now() - age);
        return path;
    }

    int clean() {
        // The folder is passed with a slash at its end.
        const std::string folder = (root_ / "log").string() + "/";
        return LogCleaner().cleanOldLogs(folder.c_str(), 7);
    }

    fs::path root_;
};

TEST_F(LogCleanerTest, RemovesOnlyOldLogFiles) {
    using std::chrono::hours;
    using std::chrono::seconds;
    const seconds week = hours(24 * 7);
    // The minute to spare keeps this file under seven days even if the test runs slowly.
    const auto young = file("log/young.log", week - seconds(60));
    const auto old = file("log/old.log", week + seconds(1));
    const auto notes = file("log/notes.txt", week * 3);
    // This one goes although its name ends in .bak: ".log" inside the name is enough. The older
    // notes.txt has no such part and stays.
    const auto backup = file("log/a.log.bak", week * 2);
    // Subfolders are searched too.
    const auto nested = file("log/sub/deep.log", week * 2);
    EXPECT_EQ(clean(), 0);
    EXPECT_TRUE(fs::exists(young));
    EXPECT_FALSE(fs::exists(old));
    EXPECT_TRUE(fs::exists(notes));
    EXPECT_FALSE(fs::exists(backup));
    EXPECT_FALSE(fs::exists(nested));
}

// Ages count in whole seconds: exactly seven days old stays, one second more is removed.
TEST_F(LogCleanerTest, SevenDaysToTheSecond) {
    const fs::path edge = root_ / "log" / "edge.log";
    const fs::path older = root_ / "log" / "older.log";
    std::string printed;
    // The result holds when the clock shows the same second before and after cleaning, so the test
    // tries up to five times. Each round creates both files again, as the one before has removed
    // the older.
    for (int attempt = 0; attempt < 5; ++attempt) {
        const std::time_t now = std::time(nullptr);
        for (const auto& [path, age] : {std::pair{edge, 7 * 86400}, std::pair{older, 7 * 86400 + 1}}) {
            std::ofstream(path) << "x";
            // Sets access and modification time to a whole second; a fraction would blur the
            // one-second difference being tested.
            const timespec times[2] = {{now - age, 0}, {now - age, 0}};
            ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
        }
        testing::internal::CaptureStdout();
        EXPECT_EQ(clean(), 0);
        printed = testing::internal::GetCapturedStdout();
        if (std::time(nullptr) == now) break; // else the files aged a second meanwhile: again
    }
    EXPECT_TRUE(fs::exists(edge));
    EXPECT_FALSE(fs::exists(older));
    // Just one line may be printed, for the file one second over the limit.
    EXPECT_EQ(printed, "remove file : " + older.string() + " \n");
}

TEST_F(LogCleanerTest, NeverFollowsLinks) {
    const auto target = file("outside/kept.log", std::chrono::hours(24 * 30));
    // The old file can be reached in two ways, through a linked folder and through a link to the
    // file itself. Neither may lead to its removal, and the file link stays as well.
    fs::create_directory_symlink(root_ / "outside", root_ / "log" / "linked");
    fs::create_symlink(target, root_ / "log" / "link.log");
    EXPECT_EQ(clean(), 0);
    EXPECT_TRUE(fs::exists(target));
    EXPECT_TRUE(fs::is_symlink(root_ / "log" / "link.log"));
}

TEST_F(LogCleanerTest, MissingFolderIsReported) {
    const std::string folder = (root_ / "absent").string() + "/";
    testing::internal::CaptureStdout();
    // A folder that cannot be listed gives -1 and a message on standard output, where a normal run
    // returns 0.
    EXPECT_EQ(LogCleaner().cleanOldLogs(folder.c_str(), 7), -1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Error when list " + folder + "\n");
}

} // namespace
