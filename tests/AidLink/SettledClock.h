#pragma once
// A clock for the link against the emulated dongle. It runs with real time and skips ahead
// while the emulator has settled with nothing to do: a sleep lasts until then (at most as
// long as on the system clock) and skips its rest; a look at the clock while the emulator
// stays idle skips a step, so that a wait that polls the port without sleeping reaches its
// time-out soon too. The emulator's own pauses keep their real length.
#include "Platform/Clock.h"
#include "Standins/Dongle/DongleEmulator.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <set>

namespace LinkTest {

class SettledClock : public Platform::Clock {
public:
    // Long enough for bytes just written to show on the other side of the pty.
    static constexpr std::chrono::milliseconds defaultSettle{2};
    // What one look at the settled clock skips: a few of them end a receive step's time-out.
    static constexpr std::chrono::milliseconds idleStep{50};

    explicit SettledClock(const Standins::DongleEmulator& dongle, uint32_t start,
                          std::chrono::milliseconds settle = defaultSettle)
        : dongle_(dongle), settle_(settle), start_(start), base_(Real::now()) {}

    // Real time since the start plus every skip: never slower than the system clock. A look
    // skips a step when the emulator has stayed idle since the previous look, at least a
    // settle earlier; the step stops at the first sleeper's wake-up.
    uint32_t tickCount() override {
        const Real::time_point now = Real::now();
        std::unique_lock<std::mutex> lock(mutex_);
        const Real::time_point previous = lastLook_;
        lastLook_ = now;
        lock.unlock();
        const bool settled = now - previous >= settle_ && dongle_.idleSince(previous);
        lock.lock();
        if (settled) {
            Span step = idleStep;
            if (!wakes_.empty()) step = std::min(step, *wakes_.begin() - nowLocked());
            if (step > Span::zero()) {
                skipped_ += step;
                changed_.notify_all();
            }
        }
        return start_ +
               static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(nowLocked()).count());
    }

    // Only the sleeper that wakes first skips, and only up to its own wake-up, so that a
    // long sleep on one thread never runs past the short sleeps of another.
    void sleep(uint32_t milliseconds) override {
        std::unique_lock<std::mutex> lock(mutex_);
        const Span wake = nowLocked() + std::chrono::milliseconds(milliseconds);
        const auto mine = wakes_.insert(wake);
        while (nowLocked() < wake) {
            if (*wakes_.begin() < wake) {
                changed_.wait_until(lock, base_ + (wake - skipped_));
                continue;
            }
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(wake - nowLocked());
            lock.unlock();
            dongle_.waitIdle(settle_, left);
            lock.lock();
            if (*wakes_.begin() == wake && nowLocked() < wake) skipped_ += wake - nowLocked();
            changed_.notify_all();
        }
        wakes_.erase(mine);
        changed_.notify_all();
    }

private:
    using Real = std::chrono::steady_clock;
    using Span = Real::duration;

    Span nowLocked() const { return Real::now() - base_ + skipped_; }

    const Standins::DongleEmulator& dongle_;
    const std::chrono::milliseconds settle_;
    const uint32_t start_;
    const Real::time_point base_;
    std::mutex mutex_;
    std::condition_variable changed_;
    Span skipped_{0};
    Real::time_point lastLook_;
    std::multiset<Span> wakes_;
};

} // namespace LinkTest
