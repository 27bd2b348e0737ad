/*
 * Builds the spdlog logger on first use and sends its lines through one LogWriterSink to a console
 * and four daily files. getInstance constructs the service, which sets up the logger, clears old
 * logs and only then publishes itself in built_. awaitWritten and WrittenOnReturn go through that
 * pointer to get queued lines written, and the destructor clears it before stopping the writer
 * thread.
 */
#include "Tools/Tools/LogService.h"

#include "Tools/Tools/LogCleaner.h"
#include "Tools/Tools/LogWriterSink.h"

#include <spdlog/sinks/daily_file_sink.h>
#include <spdlog/sinks/stdout_color_sinks.h>

#include <chrono>
#include <cstring>
#include <unistd.h>

namespace {

// "%P" with the process id read once: the stock flag asks the system on every line and sink.
class ProcessIdFlag : public spdlog::custom_flag_formatter {
public:
    void format(const spdlog::details::log_msg&, const std::tm&, spdlog::memory_buf_t& dest) override {
        dest.append(text_.data(), text_.data() + text_.size());
    }
    std::unique_ptr<custom_flag_formatter> clone() const override { return std::make_unique<ProcessIdFlag>(); }

private:
    std::string text_ = std::to_string(::getpid());
};

} // namespace

std::atomic<LogService*> LogService::built_{nullptr};

LogService& LogService::getInstance() {
    static LogService instance;
    return instance;
}

LogService::LogService() {
    // Nothing called from this constructor may use the LOG_ macros: they call getInstance, which
    // would re-enter the initialisation of its own static.
    initLogger();
    LogCleaner cleaner;
    cleaner.cleanOldLogs(folder_.c_str(), 7);
    built_ = this;
}

void LogService::awaitWritten() noexcept {
    // Reads built_ instead of calling getInstance, so that waiting never creates the logger and
    // its files.
    LogService* service = built_.load();
    if (!service) return;
    try {
        service->logger_->flush();
    } catch (...) {
    }
}

LogService::WrittenOnReturn::WrittenOnReturn() noexcept { LogWriterSink::enterCall(); }

LogService::WrittenOnReturn::~WrittenOnReturn() {
    LogWriterSink::leaveCall();
    awaitWritten();
}

LogService::~LogService() {
    // Every queued line reaches its files before the process ends or the library is unloaded.
    built_ = nullptr;
    if (writer_) writer_->stop();
    spdlog::drop_all();
}

void LogService::initLogger() {
    auto daily = [this](const std::string& name) {
        // Each file rotates at 05:59, is appended to on reopening (false) and has no limit on old
        // files (0), which leaves their removal to LogCleaner.
        return std::make_shared<spdlog::sinks::daily_file_sink_mt>(folder_ + name, rotationHour_, rotationMinute_,
                                                                   false, 0);
    };
    debugSink_ = daily(debugName_);
    infoSink_ = daily(infoName_);
    errSink_ = daily(errName_);
    warnSink_ = daily(warnName_);
    consoleSink_ = std::make_shared<spdlog::sinks::stdout_color_sink_mt>();

    // These are lower bounds, so an error line reaches all five sinks and an info line the
    // console, debug and info ones. Trace lines reach none, as the logger itself starts at debug.
    warnSink_->set_level(spdlog::level::warn);
    debugSink_->set_level(spdlog::level::debug);
    infoSink_->set_level(spdlog::level::info);
    errSink_->set_level(spdlog::level::err);
    consoleSink_->set_level(spdlog::level::trace);
    sinks_ = {consoleSink_, debugSink_, infoSink_, warnSink_, errSink_};

    // Each line is formatted once for all five sinks, which a writer thread feeds in order.
    auto formatter = std::make_unique<spdlog::pattern_formatter>(spdlog::pattern_time_type::local, "\r\n");
    // The flag must be added before set_pattern, which compiles the pattern with the flags known
    // by then.
    formatter->add_flag<ProcessIdFlag>('P').set_pattern("[%P-%t] [%L] [%H:%M:%S,%e] [%s-%#] - %v");
    auto writer = std::make_shared<LogWriterSink>(std::move(formatter), sinks_, spdlog::level::info);
    auto logger = std::make_shared<spdlog::logger>("multi_sink", writer);
    logger->set_level(spdlog::level::debug);
    // Must equal the flush level given to LogWriterSink: the sink expects the logger's own flush
    // after such a line and skips the next one, so with a higher level here an explicit flush
    // could return without writing.
    logger->flush_on(spdlog::level::info);
    spdlog::register_logger(logger);
    // Debug lines do not wake the writer thread, so this periodic flush gets them written; it
    // finds the logger through the registry.
    spdlog::flush_every(std::chrono::seconds(2));
    logger_ = logger;
    writer_ = writer;
}

void LogService::logText(const spdlog::source_loc& where, spdlog::level::level_enum level, const std::string& text) {
    getInstance().getLogger()->log(where, level, spdlog::string_view_t(text));
}

std::string LogService::cut(const std::string& text, size_t limit, const char* mark) {
    if (text.size() <= limit) return text;
    std::string shown(text, 0, limit);
    shown += mark;
    return shown;
}

// For "std::vector<int> Ns::C::m(int)" the first pass leaves "std::vector<int> Ns::C::m" and the
// second "Ns::C::m". Without a blank outside brackets, as for a constructor, begin stays 0 and the
// whole name is kept.
std::string LogService::functionName(const char* prettyFunction) {
    if (!prettyFunction) return {};
    std::string text(prettyFunction);
    // Cut the argument list at the first '(' outside of template brackets.
    int depth = 0;
    size_t end = text.size();
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '<')
            ++depth;
        else if (c == '>')
            --depth;
        else if (c == '(' && depth == 0 && i > 0) {
            end = i;
            break;
        }
    }
    text.resize(end);
    // Drop the return type: the name starts after the last blank outside brackets.
    depth = 0;
    size_t begin = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '<')
            ++depth;
        else if (c == '>')
            --depth;
        else if (c == ' ' && depth == 0)
            begin = i + 1;
    }
    return text.substr(begin);
}
