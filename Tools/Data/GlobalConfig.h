#pragma once
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>

// A small process-wide store of 64-bit integers by name, kept in "./conf/config.json" so
// that its values survive the process. Every read, change and save holds its lock. A
// change rewrites that one key in the file as it is now, under the file's lock, so that
// another process's keys are kept; nothing unchanged is ever written back.
class GlobalConfig {
public:
    static constexpr const char* fileName = "config.json";

    // Created and loaded on first use; never null.
    static GlobalConfig* getInstance();

    // Reads the file; false when it is missing or refused. A file that does not hold a
    // JSON object is replaced by an empty object.
    bool load();
    // The member's integer; -1 when there is none.
    int64_t getValue(const char* key);
    void setValue(const char* key, int64_t value);
    void removeValue(const char* key);
    // Writes the changes that could not be written yet; false when they still cannot be.
    bool save();

    virtual ~GlobalConfig();
    GlobalConfig(const GlobalConfig&) = delete;
    GlobalConfig& operator=(const GlobalConfig&) = delete;

private:
    GlobalConfig() = default;
    bool writePending();

    std::string text_;
    // Changes not yet in the file, by key: a value to set, or none to remove.
    std::map<std::string, std::optional<int64_t>> pending_;
    std::recursive_mutex mutex_;
};
