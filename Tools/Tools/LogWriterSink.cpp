#include "Tools/Tools/LogWriterSink.h"

#include <spdlog/pattern_formatter.h>

#include <cstdio>

namespace {

// Set while the logger that called log() is about to flush because of the line's level;
// that flush is the writer thread's job and must not make the caller write.
thread_local bool levelFlushPending = false;

// As the logger reports its own failures: on standard error, never to the caller.
void reportError(const std::exception& e) { std::fprintf(stderr, "[*** LOG ERROR ***] %s\n", e.what()); }

} // namespace

LogWriterSink::LogWriterSink(std::unique_ptr<spdlog::formatter> formatter, std::vector<spdlog::sink_ptr> targets,
                             spdlog::level::level_enum flushLevel)
    : formatter_(std::move(formatter)), targets_(std::move(targets)), flushLevel_(flushLevel) {
    // The targets receive whole lines: their own pattern only copies the text.
    for (auto& target : targets_)
        target->set_formatter(
            std::make_unique<spdlog::pattern_formatter>("%v", spdlog::pattern_time_type::local, std::string()));
    writer_ = std::thread([this] { run(); });
}

LogWriterSink::~LogWriterSink() { stop(); }

void LogWriterSink::log(const spdlog::details::log_msg& msg) {
    Line line{msg, {}};
    spdlog::memory_buf_t formatted;
    bool full = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        formatter_->format(msg, formatted);
        line.text.assign(formatted.data(), formatted.size());
        queue_.push_back(std::move(line));
        queue_.back().msg.payload = spdlog::string_view_t(queue_.back().text);
        levelFlushPending = msg.level >= flushLevel_;
        full = queue_.size() >= maxQueuedLines_;
        if (levelFlushPending && !signalled_ && !stopped_) {
            signalled_ = true;
            wake_.notify_one();
        }
        if (!stopped_ && !full) return;
    }
    // No writer thread any more, or a writer that cannot keep up: the caller writes.
    writeQueued(levelFlushPending);
    levelFlushPending = false;
}

void LogWriterSink::flush() {
    if (levelFlushPending) {
        levelFlushPending = false;
        return;
    }
    writeQueued(true);
}

void LogWriterSink::set_pattern(const std::string& pattern) {
    set_formatter(std::make_unique<spdlog::pattern_formatter>(pattern));
}

void LogWriterSink::set_formatter(std::unique_ptr<spdlog::formatter> formatter) {
    std::lock_guard<std::mutex> lock(mutex_);
    formatter_ = std::move(formatter);
}

void LogWriterSink::stop() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (stopping_) return;
        stopping_ = true;
        wake_.notify_one();
    }
    if (writer_.joinable()) writer_.join();
    writeQueued(true);
}

void LogWriterSink::run() {
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(mutex_);
            wake_.wait(lock, [this] { return signalled_ || stopping_; });
            // A moment's grace: the lines of a call that is still logging join the batch, and
            // a call that ends in the meantime writes them itself.
            wake_.wait_for(lock, batchDelay_, [this] { return stopping_; });
            signalled_ = false;
            if (stopping_) {
                stopped_ = true;
                return;
            }
        }
        writeQueued(false);
    }
}

void LogWriterSink::writeQueued(bool flushAlways) {
    std::lock_guard<std::mutex> order(writeMutex_);
    std::deque<Line> batch;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        batch.swap(queue_);
    }
    bool flushNeeded = flushAlways;
    for (const Line& line : batch) {
        flushNeeded = flushNeeded || line.msg.level >= flushLevel_;
        for (auto& target : targets_) {
            if (!target->should_log(line.msg.level)) continue;
            try {
                target->log(line.msg);
            } catch (const std::exception& e) {
                reportError(e);
            }
        }
    }
    if (!flushNeeded) return;
    for (auto& target : targets_) {
        try {
            target->flush();
        } catch (const std::exception& e) {
            reportError(e);
        }
    }
}
