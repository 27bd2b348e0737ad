#pragma once
#include <spdlog/spdlog.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

class LogWriterSink;

// The deliverable's process-wide logger "multi_sink": a colour console and four daily
// files by level under "./log/". Built on the first log call.
class LogService {
public:
    static LogService& getInstance();

    std::shared_ptr<spdlog::logger> getLogger() const { return logger_; }

    // Whether a message of this level is written at all.
    static bool enabled(spdlog::level::level_enum level) { return getInstance().logger_->should_log(level); }

    // "void Ns::Class::method(args)" -> "Ns::Class::method"; used once per call site.
    static std::string functionName(const char* prettyFunction);

    template <typename... Args>
    static void log(const spdlog::source_loc& where, spdlog::level::level_enum level,
                    spdlog::format_string_t<Args...> format, Args&&... args) {
        getInstance().getLogger()->log(where, level, format, std::forward<Args>(args)...);
    }

    // The first `limit` bytes of text followed by mark; text itself when it is no longer.
    static std::string cut(const std::string& text, size_t limit, const char* mark);

    // A text logged as it stands: braces in it are not placeholders.
    static void logText(const spdlog::source_loc& where, spdlog::level::level_enum level, const std::string& text);

    // Returns once every line logged so far is written and flushed; nothing when no line was
    // ever logged. Never throws.
    static void awaitWritten() noexcept;

    // Held by an export for its whole call: when the call returns, its lines are in their files.
    // Until then its lines are written together, not one batch per pause of the call.
    struct WrittenOnReturn {
        WrittenOnReturn() noexcept;
        WrittenOnReturn(const WrittenOnReturn&) = delete;
        WrittenOnReturn& operator=(const WrittenOnReturn&) = delete;
        ~WrittenOnReturn();
    };

    LogService(const LogService&) = delete;
    LogService& operator=(const LogService&) = delete;

private:
    LogService();
    ~LogService();
    void initLogger();

    std::shared_ptr<spdlog::logger> logger_;
    spdlog::sink_ptr debugSink_, infoSink_, warnSink_, errSink_, consoleSink_;
    std::vector<spdlog::sink_ptr> sinks_;
    std::shared_ptr<LogWriterSink> writer_;
    static std::atomic<LogService*> built_;
    std::string folder_ = "./log/";
    std::string debugName_ = "debug.log";
    std::string errName_ = "err.log";
    std::string warnName_ = "warn.log";
    std::string infoName_ = "info.log";
    int16_t rotationHour_ = 5;
    int16_t rotationMinute_ = 59;
};
