#pragma once
#include <spdlog/details/log_msg.h>
#include <spdlog/formatter.h>
#include <spdlog/sinks/sink.h>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// The logger's one sink: formats each line once, on the caller's thread, and hands it to a
// writer thread that passes it on to the console and file sinks whose level it reaches, in
// order. Lines of the flush level or above are flushed right after they are written; an
// explicit flush returns once every line queued before it is written and flushed.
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
        spdlog::details::log_msg msg;  // payload points into text
        std::string text;
    };

    void run();
    void write(const Line& line);
    void flushTargets();

    static constexpr size_t maxQueuedLines_ = 65536;

    std::unique_ptr<spdlog::formatter> formatter_;
    std::vector<spdlog::sink_ptr> targets_;
    spdlog::level::level_enum flushLevel_;

    std::mutex mutex_;
    std::condition_variable queued_, written_;
    std::deque<Line> queue_;
    uint64_t queuedCount_ = 0, writtenCount_ = 0;
    bool stopping_ = false, stopped_ = false;
    std::thread writer_;
};
