#pragma once
// Captures the deliverable logger's lines as "level|function|text" while it lives.
#include "Tools/Tools/LogService.h"

#include <spdlog/sinks/ostream_sink.h>

#include <algorithm>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

class LogCapture {
public:
    LogCapture() : sink_(std::make_shared<spdlog::sinks::ostream_sink_mt>(lines_)) {
        sink_->set_pattern("%l|%!|%v");
        LogService::getInstance().getLogger()->sinks().push_back(sink_);
    }
    ~LogCapture() {
        auto& sinks = LogService::getInstance().getLogger()->sinks();
        sinks.erase(std::remove(sinks.begin(), sinks.end(), sink_), sinks.end());
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // Lines of one level ("info", "error", ...) as "function|text".
    std::vector<std::string> lines(const std::string& level) const {
        std::vector<std::string> found;
        std::istringstream in(lines_.str());
        for (std::string line; std::getline(in, line);) {
            if (line.rfind(level + "|", 0) == 0) found.push_back(line.substr(level.size() + 1));
        }
        return found;
    }
    std::string text() const { return lines_.str(); }
    void clear() { lines_.str(""); }

private:
    std::ostringstream lines_;
    std::shared_ptr<spdlog::sinks::ostream_sink_mt> sink_;
};
