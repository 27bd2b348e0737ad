#pragma once
#include <spdlog/details/log_msg.h>
#include <spdlog/formatter.h>
#include <spdlog/sinks/sink.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// The logger's one sink: formats each line once, on the caller's thread, and queues it for the
// console and file sinks whose level it reaches. A line of the flush level or above wakes a
// writer thread that writes what is queued, in order, and flushes. An explicit flush writes what
// is queued on the calling thread, so it returns with every earlier line in its files.
class LogWriterSink : public spdlog::sinks::sink {
public:
    LogWriterSink(std::unique_ptr<spdlog::formatter> formatter, std::vector<spdlog::sink_ptr> targets,
                  spdlog::level::level_enum flushLevel);
    ~LogWriterSink() override;

    void log(const spdlog::details::log_msg& msg) override;
    void flush() override;
    void set_pattern(const std::string& pattern) override;
    void set_formatter(std::unique_ptr<spdlog::formatter> formatter) override;

    // Writes what is queued and ends the writer thread; later lines are written directly.
    void stop();

private:
    struct Line {
        spdlog::details::log_msg msg; // payload points into text
        std::string text;
    };

    void run();
    // Writes every queued line, in order, and flushes the targets when asked to or when a line
    // of the flush level was among them.
    void writeQueued(bool flushAlways);

    static constexpr size_t maxQueuedLines_ = 65536;
    static constexpr std::chrono::milliseconds batchDelay_{2};

    std::unique_ptr<spdlog::formatter> formatter_;
    std::vector<spdlog::sink_ptr> targets_;
    spdlog::level::level_enum flushLevel_;

    std::mutex writeMutex_; // held from taking a batch until it is written: keeps the order
    std::mutex mutex_;      // the queue and the flags
    std::condition_variable wake_;
    std::deque<Line> queue_;
    bool signalled_ = false, stopping_ = false, stopped_ = false;
    std::thread writer_;
};
