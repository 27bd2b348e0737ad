#pragma once
#include <spdlog/details/log_msg.h>
#include <spdlog/formatter.h>
#include <spdlog/sinks/sink.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// The logger's one sink: formats each line once, on the caller's thread, and queues it for the
// console and file sinks whose level it reaches. A line of the flush level or above wakes a
// writer thread that writes what is queued, in order, and flushes. An explicit flush writes what
// is queued on the calling thread, so it returns with every earlier line in its files.
// Each target receives the queued lines of its levels as one message (one write), split only
// where the wall clock crosses a minute, so that a daily file rotating at a minute still
// takes each line by the line's own time. On a thread inside an export call the lines wait
// for the call's return, which writes them, unless they have waited heldInCall_: a long call
// writes in a few large pieces instead of one per pause.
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

    // Marks the calling thread as inside an export call (calls may nest).
    static void enterCall() noexcept;
    static void leaveCall() noexcept;

private:
    struct Line {
        size_t begin, end; // within Batch::text
        spdlog::level::level_enum level;
        spdlog::log_clock::time_point time;
    };
    // Formatted lines back to back; kept between batches so that its memory is reused.
    struct Batch {
        std::string text;
        std::vector<Line> lines;
        void clear() {
            text.clear();
            lines.clear();
        }
    };

    void run();
    // Writes every queued line, in order, and flushes the targets when asked to or when a line
    // of the flush level was among them.
    void writeQueued(bool flushAlways);
    // The lines of one target's levels, as few messages as the minute rule allows.
    void writeTo(spdlog::sinks::sink& target, const Batch& batch);
    void writeChunk(spdlog::sinks::sink& target, const char* data, size_t size, const Line& first);

    static constexpr size_t maxQueuedLines_ = 65536;
    static constexpr std::chrono::milliseconds batchDelay_{2};
    static constexpr std::chrono::milliseconds heldInCall_{1000};

    std::unique_ptr<spdlog::formatter> formatter_;
    std::vector<spdlog::sink_ptr> targets_;
    spdlog::level::level_enum flushLevel_;

    std::mutex writeMutex_; // held from taking a batch until it is written: keeps the order
    Batch writing_;         // under writeMutex_
    std::string selected_;  // under writeMutex_: one target's share of the batch

    std::mutex mutex_; // the queue, the formatter and the flags
    Batch queued_;
    spdlog::log_clock::time_point oldestQueued_{}; // of the first line in queued_
    spdlog::memory_buf_t formatted_;
    std::condition_variable wake_;
    bool signalled_ = false, stopping_ = false, stopped_ = false;
    std::thread writer_;
};
