#pragma once
#include <cstdint>
#include <mutex>
#include <string>

// A small process-wide store of 64-bit integers by name, kept in "./conf/config.json" so
// that its values survive the process. Every read, change and save holds its lock; a
// change is saved before the lock is released.
class GlobalConfig {
public:
    static constexpr const char* fileName = "config.json";

    // Created and loaded on first use; never null.
    static GlobalConfig* getInstance();

    // Reads the file; false when it cannot be opened. A file that does not hold a JSON
    // object is replaced by an empty object.
    bool load();
    // The member's integer; -1 when there is none.
    int64_t getValue(const char* key);
    void setValue(const char* key, int64_t value);
    void removeValue(const char* key);
    // False when the file could not be written.
    bool save();

    virtual ~GlobalConfig();
    GlobalConfig(const GlobalConfig&) = delete;
    GlobalConfig& operator=(const GlobalConfig&) = delete;

private:
    GlobalConfig() = default;
    bool saveLocked();

    std::string text_;
    std::recursive_mutex mutex_;
};
