#pragma once
#include "Platform/SerialPort.h"

#include <atomic>
#include <memory>
#include <string>

// The dongle's serial port as a small value: copies share the open port, and closing it
// through any copy makes the reads and writes of every copy fail. A copy's own open flag
// stays as it was; destruction never closes the port. One object may be copied on one
// thread while another opens or closes it.
class SerialPortTools {
public:
    SerialPortTools() = default;
    SerialPortTools(const SerialPortTools& other);
    SerialPortTools& operator=(const SerialPortTools& other);

    bool open(const char* name, int baud, char parity, char dataBits, char stopBits, bool synchronous);
    // The length on success, -1 when the port reports line errors, 0 when the write failed.
    int sendByte(const void* data, int length);
    // Bytes read into a new zero-terminated buffer that the caller frees (0 when none),
    // -1 when the port reports errors or is gone.
    int receiveByte(char*& out);
    // Returns when bytes can be read, the port failed or limitMs have passed.
    void waitReceivable(uint32_t limitMs);
    // Throws away everything pending, with a pause of a second before and after.
    void clearBuffers();
    void close();
    bool isOpen() const { return open_.load(); }
    std::string portName() const;

private:
    struct Session {
        std::shared_ptr<Platform::SerialPort> port;
        std::string name;
    };

    std::shared_ptr<const Session> session() const { return std::atomic_load(&session_); }
    std::shared_ptr<Platform::SerialPort> port() const;

    std::shared_ptr<const Session> session_;
    std::atomic<bool> open_{false};
    std::atomic<bool> synchronous_{false};
};
