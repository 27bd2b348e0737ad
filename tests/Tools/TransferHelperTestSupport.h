/*
 * Lets a test load a request, convert it, and compare the JSON text, the record's bytes and the
 * logged lines with what it expects.
 */
#pragma once
// Shared by the TransferHelper tests: fixtures, JSON text and a capture of err log lines.
#include "Tools/Tools/JsonParser.h"
#include "Tools/Tools/JsonTools.h"
#include "Tools/Tools/Log.h"

#include <gtest/gtest.h>
#include <spdlog/sinks/ringbuffer_sink.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace transfer_test {

// Binary mode keeps line endings as they are. A file that can't be opened gives an empty string,
// not an error.
inline std::string fixtureText(const std::string& name) {
    std::ifstream in(std::string(VARNELO_FIXTURES) + "/transfer/" + name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A parse failure is recorded but doesn't end the test, since the ASSERT macros can't be used in a
// function that returns a value.
inline rapidjson::Document parse(const std::string& text) {
    rapidjson::Document doc;
    EXPECT_TRUE(JsonParser::parse(doc, text.c_str())) << text;
    return doc;
}

inline std::string cfgText(const rapidjson::Value& request) {
    const rapidjson::Value* cfg = JsonTools::findMember(request, "cfg");
    return cfg ? JsonTools::toJsonText(*cfg) : std::string();
}

// Compares the whole object, padding included, so it suits a record and its earlier copy.
template <typename Record>
bool sameBytes(const Record& a, const Record& b) {
    return std::memcmp(&a, &b, sizeof(Record)) == 0;
}

// Collects the err lines as "<function> <text>" while it lives.
class ErrLog {
public:
    // Keeps the latest 32 messages; older ones drop out.
    ErrLog() : sink_(std::make_shared<spdlog::sinks::ringbuffer_sink_mt>(32)) {
        sink_->set_pattern("%! %v");
        sink_->set_level(spdlog::level::err);
        LogService::getInstance().getLogger()->sinks().push_back(sink_);
    }
    ~ErrLog() {
        auto& sinks = LogService::getInstance().getLogger()->sinks();
        // Removes only this object's sink from the shared logger; otherwise each capture would
        // leave one behind.
        sinks.erase(std::remove(sinks.begin(), sinks.end(), sink_), sinks.end());
    }
    std::vector<std::string> lines() const {
        std::vector<std::string> lines = sink_->last_formatted();
        for (std::string& line : lines) {
            // spdlog ends a formatted message with the platform's line ending, which would spoil
            // comparison with plain text.
            while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
                line.pop_back();
        }
        return lines;
    }

private:
    std::shared_ptr<spdlog::sinks::ringbuffer_sink_mt> sink_;
};

} // namespace transfer_test
