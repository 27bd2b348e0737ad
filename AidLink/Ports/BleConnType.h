#pragma once
#include <atomic>

namespace SerialPort {

// The process-wide connection type: 0 wired, 1 first dongle dialect, 2 second dongle
// dialect. 2 when the library is loaded; every port selection that finds a port sets it.
class BleConnType {
public:
    static constexpr int wired = 0;
    static constexpr int at1 = 1;
    static constexpr int at2 = 2;

    static BleConnType& getInstance();

    int get() const { return type_.load(); }
    void set(int type) { type_.store(type); }

    BleConnType(const BleConnType&) = delete;
    BleConnType& operator=(const BleConnType&) = delete;

private:
    BleConnType() = default;
    std::atomic<int> type_{at2};
};

} // namespace SerialPort
