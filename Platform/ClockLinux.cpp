#include "Platform/Clock.h"

#include <atomic>
#include <chrono>
#include <ctime>
#include <thread>

namespace Platform {
namespace {

class SystemClock : public Clock {
public:
    uint32_t tickCount() override {
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        uint64_t ms = static_cast<uint64_t>(now.tv_sec) * 1000u + static_cast<uint64_t>(now.tv_nsec) / 1000000u;
        return static_cast<uint32_t>(ms);
    }
    void sleep(uint32_t milliseconds) override { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }
};

SystemClock& systemClock() {
    static SystemClock clock;
    return clock;
}

std::atomic<Clock*> installed{nullptr};

} // namespace

Clock& Clock::current() {
    Clock* clock = installed.load(std::memory_order_acquire);
    return clock ? *clock : systemClock();
}

void Clock::install(Clock* clock) { installed.store(clock, std::memory_order_release); }

uint32_t tickCount() { return Clock::current().tickCount(); }
void sleepMs(uint32_t milliseconds) { Clock::current().sleep(milliseconds); }

} // namespace Platform
