#pragma once
#include "Platform/Clock.h"

#include <condition_variable>
#include <mutex>
#include <vector>

namespace Platform {

// A clock for tests. By default a sleep advances time at once, so single-threaded waits
// run instantly and are recorded. With manual advance, sleepers block until advance()
// moves time past their wake-up point.
class VirtualClock : public Clock {
public:
    explicit VirtualClock(uint32_t start = 0, bool manualAdvance = false) : now_(start), manual_(manualAdvance) {}

    uint32_t tickCount() override {
        std::lock_guard<std::mutex> lock(mutex_);
        return now_;
    }

    void sleep(uint32_t milliseconds) override {
        std::unique_lock<std::mutex> lock(mutex_);
        sleeps_.push_back(milliseconds);
        if (!manual_) {
            now_ += milliseconds;
            changed_.notify_all();
            return;
        }
        const uint32_t wake = now_ + milliseconds;
        ++sleepers_;
        changed_.notify_all();
        changed_.wait(lock, [&] { return static_cast<int32_t>(now_ - wake) >= 0; });
        --sleepers_;
    }

    void advance(uint32_t milliseconds) {
        std::lock_guard<std::mutex> lock(mutex_);
        now_ += milliseconds;
        changed_.notify_all();
    }

    void set(uint32_t now) {
        std::lock_guard<std::mutex> lock(mutex_);
        now_ = now;
        changed_.notify_all();
    }

    // Blocks until at least count threads sleep (manual mode).
    void waitForSleepers(int count) {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [&] { return sleepers_ >= count; });
    }

    std::vector<uint32_t> sleeps() {
        std::lock_guard<std::mutex> lock(mutex_);
        return sleeps_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    uint32_t now_;
    bool manual_;
    int sleepers_ = 0;
    std::vector<uint32_t> sleeps_;
};

// Installs a clock for the lifetime of a scope.
class ScopedClock {
public:
    explicit ScopedClock(Clock& clock) { Clock::install(&clock); }
    ~ScopedClock() { Clock::install(nullptr); }
    ScopedClock(const ScopedClock&) = delete;
    ScopedClock& operator=(const ScopedClock&) = delete;
};

} // namespace Platform
