#pragma once
#include "AidLink/Ports/SerialPortTools.h"

#include <atomic>

namespace SerialPort {

// The process-wide interrupt flag: set when the host aborts a running exchange; the
// receive loop stops on it and the command answers "The SerialPort Interrupt". The time of
// the interruption is kept as "interruptTime" in "config.json", so that the next open
// first drains what the dongle still sends for the aborted exchange.
class BleInterrupt {
public:
    static constexpr const char* timeKey = "interruptTime";
    static constexpr int drainRounds = 11;
    static constexpr int drainWindowMs = 11000;

    static BleInterrupt& getInstance();

    bool isInterrupt() const { return interrupt_.load(); }
    // Setting the flag also stores the interruption's time.
    void setInterrupt(bool value);
    // Clears the flag and drains the port of a pending interruption's output. On a port
    // that is not open nothing can be drained: the pending time is kept for the next open.
    void clearData(SerialPortTools& port);

    BleInterrupt(const BleInterrupt&) = delete;
    BleInterrupt& operator=(const BleInterrupt&) = delete;

private:
    BleInterrupt() = default;
    void drain(SerialPortTools& port, int64_t stamp);

    std::atomic<bool> interrupt_{false};
};

} // namespace SerialPort
