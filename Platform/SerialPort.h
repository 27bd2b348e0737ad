#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace Platform {

// One open serial port, shared by every holder of the pointer. It is opened for exclusive,
// raw, non-blocking use. Closing it, from any thread, wakes a waiting write and fails every
// later operation of every holder; the descriptor itself is released only when no
// operation uses it any more, so a stale holder never touches a reused descriptor.
class SerialPort {
public:
    struct Settings {
        int baudRate = 9600;
        int parity = 0;   // 0 none, 1 odd, 2 even, 3 mark; anything else none
        int dataBits = 8; // 5 to 8
        int stopBits = 1; // 1 one, 2 two, 3 one and a half; anything else one
    };

    // Line errors seen since the previous query, as the bits below.
    static constexpr uint32_t errorRxOverflow = 0x01;
    static constexpr uint32_t errorOverrun = 0x02;
    static constexpr uint32_t errorParity = 0x04;
    static constexpr uint32_t errorFrame = 0x08;
    static constexpr uint32_t errorBreak = 0x10;

    struct Status {
        bool ok = false; // false: the port is closed, hung up or gone
        uint32_t errorFlags = 0;
        int queued = 0; // bytes waiting to be read
    };

    struct WriteResult {
        bool complete = false; // every byte was written
        std::size_t written = 0;
    };

    // The line's error counters, as the driver counts them since the device appeared.
    struct LineCounters {
        int frame = 0, overrun = 0, parity = 0, brk = 0, bufOverrun = 0;
    };
    // Reads the counters of an open descriptor; false when the device keeps none (a
    // pseudo-terminal). Tests install their own, since no pseudo-terminal raises line
    // errors; nullptr restores the driver's (TIOCGICOUNT).
    using CounterReader = std::function<bool(int descriptor, LineCounters& counters)>;
    static void installCounterReader(CounterReader reader);

    // Opens and configures the device; nullptr on any failure (nothing stays open then).
    // descriptor receives the descriptor obtained, or -1 when the device could not be had.
    static std::shared_ptr<SerialPort> open(const std::string& path, const Settings& settings, int& descriptor);

    ~SerialPort();
    SerialPort(const SerialPort&) = delete;
    SerialPort& operator=(const SerialPort&) = delete;

    Status queryErrors();
    // Reads what is queued without waiting: the bytes read, 0 when none, -1 on failure.
    int readQueued(uint8_t* data, int capacity);
    // Waits, at most limitMs, until bytes can be read; true when they can, or when the port
    // failed or was closed meanwhile (the next read tells which).
    bool waitReadable(uint32_t limitMs);
    WriteResult write(const void* data, std::size_t length, uint32_t timeoutMs);
    // Throws away what is queued in both directions.
    void purge();
    // Waits, at most limitMs, until the output has left.
    void flush(uint32_t limitMs);
    void close();
    bool isClosed() const;

private:
    using Counters = LineCounters;

    SerialPort(int fd, int wakeFd);
    // Marks one operation in progress; false when the port is closed.
    bool enter();
    void leave();
    void releaseLocked();
    bool readCounters(Counters& counters) const;

    mutable std::mutex mutex_;
    int fd_;
    int wakeFd_;
    bool closed_ = false;
    int users_ = 0;
    bool countersKnown_ = false;
    Counters counters_;
};

} // namespace Platform
