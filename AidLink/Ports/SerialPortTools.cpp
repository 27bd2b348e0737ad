#include "AidLink/Ports/SerialPortTools.h"

#include "Platform/Clock.h"
#include "Tools/Tools/Log.h"
#include "Tools/Tools/StringTools.h"

#include <cstdlib>

namespace {

constexpr uint32_t kWriteWaitMs = 1000;
constexpr uint32_t kClearPauseMs = 1000;
constexpr uint32_t kFlushLimitMs = 100;

Platform::SerialPort::Status queryErrors(const std::shared_ptr<Platform::SerialPort>& port) {
    return port ? port->queryErrors() : Platform::SerialPort::Status{};
}

} // namespace

SerialPortTools::SerialPortTools(const SerialPortTools& other)
    : session_(other.session()), open_(other.open_.load()), synchronous_(other.synchronous_.load()) {}

SerialPortTools& SerialPortTools::operator=(const SerialPortTools& other) {
    if (this != &other) {
        std::atomic_store(&session_, other.session());
        open_.store(other.open_.load());
        synchronous_.store(other.synchronous_.load());
    }
    return *this;
}

std::shared_ptr<Platform::SerialPort> SerialPortTools::port() const {
    const std::shared_ptr<const Session> current = session();
    return current ? current->port : nullptr;
}

std::string SerialPortTools::portName() const {
    const std::shared_ptr<const Session> current = session();
    return current ? current->name : std::string();
}

bool SerialPortTools::open(const char* name, int baud, char parity, char dataBits, char stopBits, bool synchronous) {
    synchronous_ = synchronous;
    const std::string path = name ? name : "";
    Platform::SerialPort::Settings settings;
    settings.baudRate = baud;
    settings.parity = parity;
    settings.dataBits = dataBits;
    settings.stopBits = stopBits;
    int descriptor = -1;
    std::shared_ptr<Platform::SerialPort> opened = Platform::SerialPort::open(path, settings, descriptor);
    LOG_INFO("SerialPort Com stat:{}", descriptor);
    if (!opened) return false;
    std::atomic_store(&session_, std::shared_ptr<const Session>(new Session{std::move(opened), path}));
    open_.store(true);
    return true;
}

int SerialPortTools::sendByte(const void* data, int length) {
    const std::shared_ptr<Platform::SerialPort> port = this->port();
    // A closed or gone port fails its query; only reported line errors refuse the write.
    const Platform::SerialPort::Status status = queryErrors(port);
    if (status.errorFlags != 0) {
        LOG_ERROR("SerialPort Error:{}", status.errorFlags);
        return -1;
    }
    const int size = length > 0 && data ? length : 0;
    LOG_DEBUG("All Request:{}:{}", size, StringTools::toHexString(static_cast<const uint8_t*>(data), size));
    if (!port || size == 0) return 0;
    const Platform::SerialPort::WriteResult result = port->write(data, static_cast<size_t>(size), kWriteWaitMs);
    // A write cut short is a failed write: the reply to it would never come.
    if (!result.complete) {
        queryErrors(port);
        return 0;
    }
    return size;
}

int SerialPortTools::receiveByte(char*& out) {
    const std::shared_ptr<Platform::SerialPort> port = this->port();
    char* buffer = nullptr;
    try {
        const Platform::SerialPort::Status status = queryErrors(port);
        if (!status.ok || status.errorFlags != 0) {
            StringTools::allocBuffer(out, 1);
            LOG_ERROR("SerialPort Error:{}", status.errorFlags);
            return -1;
        }
        if (status.queued <= 0) {
            StringTools::allocBuffer(out, 1);
            return 0;
        }
        StringTools::allocBuffer(buffer, status.queued + 1);
        int stored = 0;
        if (buffer) stored = port->readQueued(reinterpret_cast<uint8_t*>(buffer), status.queued);
        out = buffer;
        return stored > 0 ? stored : 0;
    } catch (...) {
        std::free(buffer);
        StringTools::allocBuffer(out, 1);
        try {
            LOG_ERROR("#############SerialPorts receiveBytes error");
        } catch (...) {
        }
        return 0;
    }
}

void SerialPortTools::waitReceivable(uint32_t limitMs) {
    if (const std::shared_ptr<Platform::SerialPort> current = port()) current->waitReadable(limitMs);
}

void SerialPortTools::clearBuffers() {
    const std::shared_ptr<Platform::SerialPort> port = this->port();
    queryErrors(port);
    Platform::sleepMs(kClearPauseMs);
    if (port) {
        port->purge();
        port->flush(kFlushLimitMs);
    }
    Platform::sleepMs(kClearPauseMs);
    if (port) port->purge();
    queryErrors(port);
}

void SerialPortTools::close() {
    if (!open_.exchange(false)) return;
    if (const std::shared_ptr<Platform::SerialPort> current = port()) current->close();
}
