#include "Tools/Tools/LogWriterSink.h"

#include <spdlog/pattern_formatter.h>

#include <cstdio>
#include <utility>

namespace {

// Set while the logger that called log() is about to flush because of the line's level;
// that flush is the writer thread's job and must not make the caller write.
thread_local bool levelFlushPending = false;

// Export calls the thread is inside of.
thread_local int callDepth = 0;

// A batch larger than this gives its memory back once written.
constexpr size_t keptBatchBytes = 1 << 20;

// As the logger reports its own failures: on standard error, never to the caller.
void reportError(const std::exception& e) { std::fprintf(stderr, "[*** LOG ERROR ***] %s\n", e.what()); }

long long minuteOf(spdlog::log_clock::time_point time) {
    return std::chrono::duration_cast<std::chrono::minutes>(time.time_since_epoch()).count();
}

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
    bool full = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        formatted_.clear();
        formatter_->format(msg, formatted_);
        if (queued_.lines.empty()) oldestQueued_ = msg.time;
        const size_t begin = queued_.text.size();
        queued_.text.append(formatted_.data(), formatted_.size());
        queued_.lines.push_back(Line{begin, queued_.text.size(), msg.level, msg.time});
        levelFlushPending = msg.level >= flushLevel_;
        full = queued_.lines.size() >= maxQueuedLines_;
        const bool held = callDepth > 0 && msg.time - oldestQueued_ < heldInCall_;
        if (levelFlushPending && !held && !signalled_ && !stopped_) {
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

void LogWriterSink::enterCall() noexcept { ++callDepth; }

void LogWriterSink::leaveCall() noexcept { --callDepth; }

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
    {
        std::lock_guard<std::mutex> lock(mutex_);
        std::swap(queued_, writing_);
    }
    bool flushNeeded = flushAlways;
    for (const Line& line : writing_.lines)
        flushNeeded = flushNeeded || line.level >= flushLevel_;
    if (!writing_.lines.empty())
        for (auto& target : targets_)
            writeTo(*target, writing_);
    writing_.clear();
    if (writing_.text.capacity() > keptBatchBytes) {
        writing_.text.shrink_to_fit();
        writing_.lines.shrink_to_fit();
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

void LogWriterSink::writeTo(spdlog::sinks::sink& target, const Batch& batch) {
    selected_.clear();
    const Line* first = nullptr;
    for (const Line& line : batch.lines) {
        if (!target.should_log(line.level)) continue;
        if (first && minuteOf(line.time) != minuteOf(first->time)) {
            writeChunk(target, selected_.data(), selected_.size(), *first);
            selected_.clear();
            first = nullptr;
        }
        if (!first) first = &line;
        selected_.append(batch.text, line.begin, line.end - line.begin);
    }
    if (first) writeChunk(target, selected_.data(), selected_.size(), *first);
    if (selected_.capacity() > keptBatchBytes) selected_.shrink_to_fit();
}

void LogWriterSink::writeChunk(spdlog::sinks::sink& target, const char* data, size_t size, const Line& first) {
    const spdlog::details::log_msg chunk(first.time, spdlog::source_loc{}, spdlog::string_view_t(), first.level,
                                         spdlog::string_view_t(data, size));
    try {
        target.log(chunk);
    } catch (const std::exception& e) {
        reportError(e);
    }
}
