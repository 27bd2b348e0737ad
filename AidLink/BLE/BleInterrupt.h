#pragma once
#include <atomic>

namespace SerialPort {

// The process-wide interrupt flag: set when the host aborts a running exchange; the
// receive loop stops on it and the command answers "The SerialPort Interrupt".
class BleInterrupt {
public:
    static BleInterrupt& getInstance();

    bool isInterrupt() const { return interrupt_.load(); }
    void setInterrupt(bool value) { interrupt_.store(value); }

    BleInterrupt(const BleInterrupt&) = delete;
    BleInterrupt& operator=(const BleInterrupt&) = delete;

private:
    BleInterrupt() = default;
    std::atomic<bool> interrupt_{false};
};

} // namespace SerialPort
