#pragma once
#include <spdlog/spdlog.h>

#include <memory>
#include <string>
#include <vector>

// The deliverable's process-wide logger "multi_sink": a colour console and four daily
// files by level under "./log/". Built on the first log call.
class LogService {
public:
    static LogService& getInstance();

    std::shared_ptr<spdlog::logger> getLogger() const { return logger_; }

    // "void Ns::Class::method(args)" -> "Ns::Class::method"; used once per call site.
    static std::string functionName(const char* prettyFunction);

    template <typename... Args>
    static void log(const spdlog::source_loc& where, spdlog::level::level_enum level,
                    spdlog::format_string_t<Args...> format, Args&&... args) {
        getInstance().getLogger()->log(where, level, format, std::forward<Args>(args)...);
    }

    // A text logged as it stands: braces in it are not placeholders.
    static void logText(const spdlog::source_loc& where, spdlog::level::level_enum level,
                        const std::string& text);

    LogService(const LogService&) = delete;
    LogService& operator=(const LogService&) = delete;

private:
    LogService();
    ~LogService();
    void initLogger();

    std::shared_ptr<spdlog::logger> logger_;
    spdlog::sink_ptr debugSink_, infoSink_, warnSink_, errSink_, consoleSink_;
    std::vector<spdlog::sink_ptr> sinks_;
    std::string folder_ = "./log/";
    std::string debugName_ = "debug.log";
    std::string errName_ = "err.log";
    std::string warnName_ = "warn.log";
    std::string infoName_ = "info.log";
    int16_t rotationHour_ = 5;
    int16_t rotationMinute_ = 59;
};
