#pragma once
#include <atomic>
#include <cstdint>
#include <mutex>

namespace SerialPort {

// Request pacing: at least "RequestIntervalTime" between the end of one exchange and the
// start of the next. Concurrent callers queue behind the pacing lock.
class BleFactoryTime {
public:
    void waitInterval();
    void updateTime();

protected:
    BleFactoryTime() = default;
    ~BleFactoryTime() = default;

private:
    std::atomic<uint32_t> lastRequestTick_{0}; // 0: never stamped
    std::recursive_mutex pacingLock_;
};

} // namespace SerialPort
