#pragma once
#include <cstdint>

namespace Platform {

// Tick counter and sleep; tests install a virtual clock so that waits are deterministic.
class Clock {
public:
    virtual ~Clock() = default;
    // Milliseconds since an arbitrary start, wrapping at 32 bits.
    virtual uint32_t tickCount() = 0;
    virtual void sleep(uint32_t milliseconds) = 0;

    // The clock in use: the system clock unless a test installed another.
    static Clock& current();
    // Installs a clock (not owned); nullptr restores the system clock.
    static void install(Clock* clock);
};

uint32_t tickCount();
void sleepMs(uint32_t milliseconds);

} // namespace Platform
