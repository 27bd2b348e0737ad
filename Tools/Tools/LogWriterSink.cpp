#include "Tools/Tools/LogWriterSink.h"

#include <spdlog/pattern_formatter.h>

#include <cstdio>

namespace {

// Set while the logger that called log() is about to flush because of the line's level;
// that flush is the writer's job and must not make the caller wait.
thread_local bool levelFlushPending = false;

// As the logger reports its own failures: on standard error, never to the caller.
void reportError(const std::exception& e) { std::fprintf(stderr, "[*** LOG ERROR ***] %s\n", e.what()); }

} // namespace

LogWriterSink::LogWriterSink(std::unique_ptr<spdlog::formatter> formatter,
                             std::vector<spdlog::sink_ptr> targets, spdlog::level::level_enum flushLevel)
    : formatter_(std::move(formatter)), targets_(std::move(targets)), flushLevel_(flushLevel) {
    // The targets receive whole lines: their own pattern only copies the text.
    for (auto& target : targets_)
        target->set_formatter(std::make_unique<spdlog::pattern_formatter>(
            "%v", spdlog::pattern_time_type::local, std::string()));
    writer_ = std::thread([this] { run(); });
}

LogWriterSink::~LogWriterSink() { stop(); }

void LogWriterSink::log(const spdlog::details::log_msg& msg) {
    Line line{msg, {}};
    spdlog::memory_buf_t formatted;
    std::unique_lock<std::mutex> lock(mutex_);
    formatter_->format(msg, formatted);
    line.text.assign(formatted.data(), formatted.size());
    levelFlushPending = msg.level >= flushLevel_;
    if (stopped_) {
        line.msg.payload = spdlog::string_view_t(line.text);
        write(line);
        if (levelFlushPending) flushTargets();
        return;
    }
    written_.wait(lock, [this] { return queue_.size() < maxQueuedLines_; });
    queue_.push_back(std::move(line));
    queue_.back().msg.payload = spdlog::string_view_t(queue_.back().text);
    ++queuedCount_;
    lock.unlock();
    queued_.notify_one();
}

void LogWriterSink::flush() {
    if (levelFlushPending) {
        levelFlushPending = false;
        return;
    }
    std::unique_lock<std::mutex> lock(mutex_);
    if (stopped_) {
        flushTargets();
        return;
    }
    const uint64_t target = queuedCount_;
    written_.wait(lock, [&] { return writtenCount_ >= target || stopped_; });
    lock.unlock();
    flushTargets();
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
    }
    queued_.notify_one();
    if (writer_.joinable()) writer_.join();
    flushTargets();
}

void LogWriterSink::run() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        queued_.wait(lock, [this] { return !queue_.empty() || stopping_; });
        if (queue_.empty()) break;
        std::deque<Line> batch;
        batch.swap(queue_);
        written_.notify_all();  // room in the queue again
        lock.unlock();
        bool flushNeeded = false;
        for (const Line& line : batch) {
            write(line);
            flushNeeded = flushNeeded || line.msg.level >= flushLevel_;
        }
        if (flushNeeded) flushTargets();
        lock.lock();
        writtenCount_ += batch.size();
        written_.notify_all();
    }
    stopped_ = true;
    written_.notify_all();
}

void LogWriterSink::write(const Line& line) {
    for (auto& target : targets_) {
        if (!target->should_log(line.msg.level)) continue;
        try {
            target->log(line.msg);
        } catch (const std::exception& e) {
            reportError(e);
        }
    }
}

void LogWriterSink::flushTargets() {
    for (auto& target : targets_) {
        try {
            target->flush();
        } catch (const std::exception& e) {
            reportError(e);
        }
    }
}
