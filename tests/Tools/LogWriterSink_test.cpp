/*
 * Tests a log sink that queues lines and passes them to several targets in batches, from a writer
 * thread or on an explicit flush. Most tests build a Writer, which joins a logger, the sink under
 * test and two recording targets, then compare the lines, writes and flushes those targets saw.
 * Because the writer thread works on its own, a test either flushes, stops the sink or polls up to
 * a deadline before it reads the results. The last test starts this program a second time to check
 * that the real log service loses nothing at process exit.
 */
#include "Tools/Tools/Log.h"
#include "Tools/Tools/LogWriterSink.h"

#include <gtest/gtest.h>

#include <spdlog/pattern_formatter.h>
#include <spdlog/sinks/base_sink.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A target that keeps the lines it receives, counts the writes that bring them and its flushes.
class RecordingSink : public spdlog::sinks::base_sink<std::mutex> {
public:
    // Returns a copy made under the base class's lock, since the writer thread may be adding lines
    // at the same time.
    std::vector<std::string> lines() {
        std::lock_guard<std::mutex> lock(mutex_);
        return lines_;
    }
    // The time of each write, that of its first line.
    std::vector<spdlog::log_clock::time_point> writes() {
        std::lock_guard<std::mutex> lock(mutex_);
        return writes_;
    }
    // Tells lines that were flushed from lines that merely arrived, which lets a test wait for the
    // flush itself.
    size_t linesAtLastFlush() {
        std::lock_guard<std::mutex> lock(mutex_);
        return linesAtLastFlush_;
    }

protected:
    // The base class calls this with its mutex held, so it must not lock again. One message may
    // carry many lines: it counts as one write and is split into its lines.
    void sink_it_(const spdlog::details::log_msg& msg) override {
        spdlog::memory_buf_t formatted;
        formatter_->format(msg, formatted);
        writes_.push_back(msg.time);
        const std::string text(formatted.data(), formatted.size());
        for (size_t begin = 0; begin < text.size();) {
            // When no newline is left, find returns npos and the minimum falls back to the last
            // character. For "a\nb" the ends are 2 and 3, so the unfinished "b" is kept as a line
            // too.
            const size_t end = std::min(text.find('\n', begin), text.size() - 1) + 1;
            lines_.push_back(text.substr(begin, end - begin));
            begin = end;
        }
    }
    void flush_() override { linesAtLastFlush_ = lines_.size(); }

private:
    std::vector<std::string> lines_;
    std::vector<spdlog::log_clock::time_point> writes_;
    size_t linesAtLastFlush_ = 0;
};

// A logger in front of the sink under test, with two targets behind it: one takes all levels, the
// other warnings and above. Tests read the targets directly.
struct Writer {
    std::shared_ptr<RecordingSink> all = std::make_shared<RecordingSink>();
    std::shared_ptr<RecordingSink> warnOnly = std::make_shared<RecordingSink>();
    std::shared_ptr<LogWriterSink> sink;
    std::shared_ptr<spdlog::logger> logger;

    // flushLevel off: only an explicit flush writes, never the writer thread.
    explicit Writer(spdlog::level::level_enum flushLevel = spdlog::level::info) {
        warnOnly->set_level(spdlog::level::warn);
        sink = std::make_shared<LogWriterSink>(
            std::make_unique<spdlog::pattern_formatter>("[%L] %v", spdlog::pattern_time_type::local, "\n"),
            std::vector<spdlog::sink_ptr>{all, warnOnly}, flushLevel);
        logger = std::make_shared<spdlog::logger>("writer-test", sink);
        logger->set_level(spdlog::level::debug);
        // Logger and sink get the same flush level, so a line of that level asks for a flush on
        // both sides.
        logger->flush_on(flushLevel);
    }
};

TEST(LogWriterSinkTest, EachTargetGetsTheWholeLinesOfItsLevelsInOrderAfterAFlush) {
    Writer writer;
    for (int i = 0; i < 500; ++i)
        writer.logger->log(i % 5 == 0 ? spdlog::level::warn : spdlog::level::debug, "line {}", i);
    writer.logger->flush();

    const auto all = writer.all->lines();
    // Stops the test on a wrong count, because the loop below indexes up to 499.
    ASSERT_EQ(all.size(), 500u);
    for (int i = 0; i < 500; ++i)
        EXPECT_EQ(all[i], std::string(i % 5 == 0 ? "[W]" : "[D]") + " line " + std::to_string(i) + "\n");
    const auto warned = writer.warnOnly->lines();
    ASSERT_EQ(warned.size(), 100u);
    EXPECT_EQ(warned.front(), "[W] line 0\n");
    EXPECT_EQ(warned.back(), "[W] line 495\n");
    EXPECT_EQ(writer.all->linesAtLastFlush(), 500u);
}

// A log_msg as the logger makes it, at a given time.
void logAt(LogWriterSink& sink, spdlog::log_clock::time_point time, spdlog::level::level_enum level,
           const std::string& text) {
    // Goes past the logger, so that the test sets the line's time itself and no flush by the
    // logger interferes.
    sink.log(spdlog::details::log_msg(time, spdlog::source_loc{}, "writer-test", level, text));
}

TEST(LogWriterSinkTest, EachTargetGetsAFlushesLinesInOneWrite) {
    // With the writer thread kept out, the number of writes depends on the one flush below and not
    // on timing.
    Writer writer(spdlog::level::off);
    for (int i = 0; i < 80; ++i)
        writer.logger->log(i % 8 == 0 ? spdlog::level::warn : spdlog::level::debug, "line {}", i);
    writer.logger->flush();
    EXPECT_EQ(writer.all->lines().size(), 80u);
    EXPECT_EQ(writer.all->writes().size(), 1u);
    // 80 lines with a warning at each multiple of 8 make 10 warnings.
    EXPECT_EQ(writer.warnOnly->lines().size(), 10u);
    EXPECT_EQ(writer.warnOnly->writes().size(), 1u);
}

// A daily file rotates at a whole minute: a write never holds lines of two minutes, and it
// carries the time of its first line.
TEST(LogWriterSinkTest, AWriteNeverSpansTwoMinutes) {
    Writer writer(spdlog::level::off);
    // A whole number of minutes since the epoch, so this point lies exactly on a minute boundary.
    const spdlog::log_clock::time_point minute{std::chrono::minutes(29000000)};
    const std::chrono::milliseconds offsets[] = {std::chrono::milliseconds(-1500), std::chrono::milliseconds(-1),
                                                 std::chrono::milliseconds(0), std::chrono::milliseconds(59999),
                                                 std::chrono::milliseconds(60000)};
    for (const auto offset : offsets)
        logAt(*writer.sink, minute + offset, spdlog::level::warn, "at " + std::to_string(offset.count()));
    writer.sink->flush();
    const auto lines = writer.all->lines();
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[2], "[W] at 0\n");
    for (const auto& sink : {writer.all, writer.warnOnly}) {
        // The offsets -1500 and -1 fall in the minute before, 0 and 59999 in the next and 60000 in
        // the one after. That makes three writes, stamped with the times of the first, third and
        // fifth line.
        const std::vector<spdlog::log_clock::time_point> expected = {minute + offsets[0], minute + offsets[2],
                                                                     minute + offsets[4]};
        EXPECT_EQ(sink->writes(), expected);
    }
}

TEST(LogWriterSinkTest, ALineOfTheFlushLevelIsFlushedWithoutAnExplicitFlush) {
    Writer writer;
    // Below the flush level, so this line does not wake the writer. It must go out ahead of the
    // line that does, which makes two flushed lines.
    writer.logger->debug("queued");
    writer.logger->info("flushed");
    // The flush happens on another thread, so the test polls for it. The deadline turns a flush
    // that never comes into a failure instead of a hang.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (writer.all->linesAtLastFlush() < 2 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(writer.all->linesAtLastFlush(), 2u);
}

// Inside an export call the writer thread leaves the lines to the call's return, until the
// oldest has waited a second.
TEST(LogWriterSinkTest, ACallsLinesWaitForItsReturnUnlessTheyHaveWaitedLong) {
    Writer writer;
    const auto start = spdlog::log_clock::now();
    LogWriterSink::enterCall();
    logAt(*writer.sink, start, spdlog::level::info, "first");
    // Still one millisecond short of a second after the oldest line. Even an error line does not
    // cut the wait short.
    logAt(*writer.sink, start + std::chrono::milliseconds(999), spdlog::level::err, "second");
    // Gives the writer thread time to write too early, if it were going to.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_TRUE(writer.all->writes().empty());
    // Only about 50 ms have really passed. The lines go out because this one is stamped a full
    // second after the first, so the age is taken from the lines' own times.
    logAt(*writer.sink, start + std::chrono::milliseconds(1000), spdlog::level::info, "third");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (writer.all->linesAtLastFlush() < 3 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(writer.all->linesAtLastFlush(), 3u);
    EXPECT_EQ(writer.all->writes().size(), 1u);
    LogWriterSink::leaveCall();
    // Outside a call a line of the flush level wakes the writer at once.
    writer.logger->info("fourth");
    while (writer.all->linesAtLastFlush() < 4 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(writer.all->linesAtLastFlush(), 4u);
}

TEST(LogWriterSinkTest, StopWritesWhatIsQueuedAndLaterLinesGoStraightThrough) {
    Writer writer;
    for (int i = 0; i < 1000; ++i)
        writer.logger->debug("before {}", i);
    writer.sink->stop();
    // No flush is needed before reading: stop returns after the queue has been written.
    EXPECT_EQ(writer.all->lines().size(), 1000u);
    // The line is written within this call, so it can be read back at once without a flush or a
    // wait.
    writer.logger->warn("after");
    const auto all = writer.all->lines();
    ASSERT_EQ(all.size(), 1001u);
    EXPECT_EQ(all.back(), "[W] after\n");
    EXPECT_EQ(writer.warnOnly->lines().size(), 1u);
}

TEST(LogWriterSinkConcurrencyTest, LinesOfSeveralThreadsKeepTheirOrderAndNoneIsLost) {
    Writer writer;
    constexpr int threads = 6, perThread = 2000;
    std::vector<std::thread> loggers;
    for (int t = 0; t < threads; ++t)
        loggers.emplace_back([&writer, t] {
            // Every hundredth line has the flush level, so the writer thread empties the queue
            // while the other threads are still adding to it.
            for (int i = 0; i < perThread; ++i)
                writer.logger->log(i % 100 == 0 ? spdlog::level::info : spdlog::level::debug, "{} {}", t, i);
        });
    for (auto& thread : loggers)
        thread.join();
    writer.logger->flush();

    const auto all = writer.all->lines();
    ASSERT_EQ(all.size(), size_t(threads * perThread));
    // The next number expected from each thread. Lines of different threads may mix freely, but
    // each thread's own must count up without a gap.
    std::vector<int> next(threads, 0);
    for (const std::string& line : all) {
        // Skips the level mark, "[D] " or "[I] ", which is four characters long.
        std::istringstream in(line.substr(4));
        int t = -1, i = -1;
        in >> t >> i;
        ASSERT_GE(t, 0);
        ASSERT_LT(t, threads);
        EXPECT_EQ(i, next[t]) << line;
        // Continues from the number found, so one lost line is reported once and not again for
        // each line after it.
        next[t] = i + 1;
    }
}

// The deliverable's logger at process exit: every line reaches its file.
constexpr const char* exitChildVariable = "VARNELO_LOG_EXIT_CHILD";

TEST(LogServiceExitTest, NoLineIsLostWhenTheProcessEnds) {
    // This test plays two parts. With the variable set it is the child, which logs into the given
    // folder and exits; otherwise it is the parent, which starts that child and reads its files.
    if (const char* folder = std::getenv(exitChildVariable)) {
        fs::current_path(folder);
        for (int i = 0; i < 3000; ++i)
            LOG_DEBUG("exit line {}", i);
        // exit runs the exit-time work that has to save the queued lines, and keeps the child from
        // going on into the parent's part.
        std::exit(0);
    }
    const fs::path folder = fs::temp_directory_path() / ("log-exit-" + std::to_string(getpid()));
    fs::create_directories(folder);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        setenv(exitChildVariable, folder.c_str(), 1);
        const std::string filter = "--gtest_filter=LogServiceExitTest.NoLineIsLostWhenTheProcessEnds";
        // Running the program anew gives the child its own logger and threads. A plain fork would
        // copy the logger's memory but not its writer thread.
        execl("/proc/self/exe", "/proc/self/exe", filter.c_str(), static_cast<char*>(nullptr));
        // Reached when exec fails. _exit skips the exit-time work copied from the parent, and 127
        // makes the parent's status check fail.
        _exit(127);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);

    std::string debug;
    for (const auto& entry : fs::directory_iterator(folder / "log")) {
        // Keeps names that begin with "debug_". A run across midnight can leave two such files, so
        // their texts are joined.
        if (entry.path().filename().string().rfind("debug_", 0) != 0) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        debug += text.str();
    }
    fs::remove_all(folder);
    size_t lines = 0, at = 0;
    for (int i = 0; i < 3000; ++i) {
        const std::string expected = "- exit line " + std::to_string(i) + "\r\n";
        at = debug.find(expected, at);
        ASSERT_NE(at, std::string::npos) << "line " << i << " missing or out of order";
        ++lines;
    }
    EXPECT_EQ(lines, 3000u);
}

} // namespace
