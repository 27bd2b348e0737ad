#pragma once
// Log calls of the whole system: each carries its source file, line and the
// qualified name of the calling function.
#include "Tools/Tools/LogService.h"

// The arguments are evaluated only when the level is written.
#define VARNELO_LOG_AT(level, ...)                                                                                     \
    do {                                                                                                               \
        if (LogService::enabled(level)) {                                                                              \
            static const std::string varneloFunction_ = LogService::functionName(__PRETTY_FUNCTION__);                 \
            LogService::log(spdlog::source_loc{__FILE__, __LINE__, varneloFunction_.c_str()}, level, __VA_ARGS__);     \
        }                                                                                                              \
    } while (0)

#define VARNELO_LOG_TEXT(level, text)                                                                                  \
    do {                                                                                                               \
        if (LogService::enabled(level)) {                                                                              \
            static const std::string varneloFunction_ = LogService::functionName(__PRETTY_FUNCTION__);                 \
            LogService::logText(spdlog::source_loc{__FILE__, __LINE__, varneloFunction_.c_str()}, level, text);        \
        }                                                                                                              \
    } while (0)

#define LOG_TRACE(...) VARNELO_LOG_AT(spdlog::level::trace, __VA_ARGS__)
#define LOG_DEBUG(...) VARNELO_LOG_AT(spdlog::level::debug, __VA_ARGS__)
#define LOG_INFO(...) VARNELO_LOG_AT(spdlog::level::info, __VA_ARGS__)
#define LOG_WARN(...) VARNELO_LOG_AT(spdlog::level::warn, __VA_ARGS__)
#define LOG_ERROR(...) VARNELO_LOG_AT(spdlog::level::err, __VA_ARGS__)

// A text that may be long, as the format's last argument: whole at info when it has at most
// `limit` bytes; else cut there and marked at info, then whole at debug.
#define LOG_INFO_CUT(limit, mark, text, format, ...)                                                                   \
    do {                                                                                                               \
        const std::string& varneloText_ = (text);                                                                      \
        if (varneloText_.size() <= (limit)) {                                                                          \
            LOG_INFO(format, __VA_ARGS__, varneloText_);                                                               \
        } else {                                                                                                       \
            LOG_INFO(format, __VA_ARGS__, LogService::cut(varneloText_, (limit), (mark)));                             \
            LOG_DEBUG(format, __VA_ARGS__, varneloText_);                                                              \
        }                                                                                                              \
    } while (0)
