#include "Platform/SerialPort.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <fcntl.h>
#include <linux/serial.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace Platform {
namespace {

struct SpeedEntry {
    int baud;
    speed_t code;
};

constexpr SpeedEntry termiosSpeedsBaud[] = {
    {50, B50},           {75, B75},         {110, B110},         {134, B134},         {150, B150},
    {200, B200},         {300, B300},       {600, B600},         {1200, B1200},       {1800, B1800},
    {2400, B2400},       {4800, B4800},     {9600, B9600},       {19200, B19200},     {38400, B38400},
    {57600, B57600},     {115200, B115200}, {230400, B230400},   {460800, B460800},   {500000, B500000},
    {576000, B576000},   {921600, B921600}, {1000000, B1000000}, {1152000, B1152000}, {1500000, B1500000},
    {2000000, B2000000},
};

bool speedOf(int baud, speed_t& code) {
    for (const SpeedEntry& entry : termiosSpeedsBaud) {
        if (entry.baud == baud) {
            code = entry.code;
            return true;
        }
    }
    return false;
}

bool configure(int fd, const SerialPort::Settings& settings) {
    termios mode{};
    if (tcgetattr(fd, &mode) != 0) return false;
    cfmakeraw(&mode);
    mode.c_cflag &= ~(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS);
    mode.c_cflag |= CLOCAL | CREAD;
    mode.c_iflag &= ~(IXON | IXOFF | IXANY | INPCK);
    mode.c_cc[VMIN] = 0;
    mode.c_cc[VTIME] = 0;

    switch (settings.dataBits) {
    case 5:
        mode.c_cflag |= CS5;
        break;
    case 6:
        mode.c_cflag |= CS6;
        break;
    case 7:
        mode.c_cflag |= CS7;
        break;
    case 8:
        mode.c_cflag |= CS8;
        break;
    default:
        return false;
    }
    switch (settings.parity) {
    case 1:
        mode.c_cflag |= PARENB | PARODD;
        break;
    case 2:
        mode.c_cflag |= PARENB;
        break;
    case 3:
        mode.c_cflag |= PARENB | PARODD | CMSPAR;
        break;
    default:
        break;
    }
    // One and a half stop bits exist only with 5 data bits, where CSTOPB means exactly that.
    if (settings.stopBits == 2 || settings.stopBits == 3) mode.c_cflag |= CSTOPB;

    speed_t speed = B0;
    if (!speedOf(settings.baudRate, speed)) return false;
    if (cfsetispeed(&mode, speed) != 0 || cfsetospeed(&mode, speed) != 0) return false;
    return tcsetattr(fd, TCSANOW, &mode) == 0;
}

} // namespace

std::shared_ptr<SerialPort> SerialPort::open(const std::string& path, const Settings& settings, int& descriptor) {
    descriptor = -1;
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return nullptr;
    // No sharing: a second opener of the same device fails.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return nullptr;
    }
    descriptor = fd;
    if (!configure(fd, settings)) {
        ::close(fd);
        return nullptr;
    }
    // DTR and RTS low; pseudo-terminals have no modem lines and refuse, which is fine.
    int lines = TIOCM_DTR | TIOCM_RTS;
    ioctl(fd, TIOCMBIC, &lines);
    tcflush(fd, TCIOFLUSH);

    const int wakeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (wakeFd < 0) {
        ::close(fd);
        return nullptr;
    }
    std::shared_ptr<SerialPort> port(new SerialPort(fd, wakeFd));
    std::lock_guard<std::mutex> lock(port->mutex_);
    port->countersKnown_ = port->readCounters(port->counters_);
    return port;
}

SerialPort::SerialPort(int fd, int wakeFd) : fd_(fd), wakeFd_(wakeFd) {}

SerialPort::~SerialPort() {
    std::lock_guard<std::mutex> lock(mutex_);
    closed_ = true;
    releaseLocked();
}

bool SerialPort::enter() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (closed_) return false;
    ++users_;
    return true;
}

void SerialPort::leave() {
    std::lock_guard<std::mutex> lock(mutex_);
    --users_;
    if (closed_) releaseLocked();
}

void SerialPort::releaseLocked() {
    if (users_ != 0 || fd_ < 0) return;
    flock(fd_, LOCK_UN);
    ::close(fd_);
    ::close(wakeFd_);
    fd_ = -1;
    wakeFd_ = -1;
}

void SerialPort::close() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (closed_) return;
    closed_ = true;
    const uint64_t one = 1;
    if (wakeFd_ >= 0) (void)!::write(wakeFd_, &one, sizeof one);
    releaseLocked();
}

bool SerialPort::isClosed() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return closed_;
}

namespace {

std::mutex counterReaderMutex;
SerialPort::CounterReader installedCounterReader;

} // namespace

void SerialPort::installCounterReader(CounterReader reader) {
    std::lock_guard<std::mutex> lock(counterReaderMutex);
    installedCounterReader = std::move(reader);
}

bool SerialPort::readCounters(Counters& counters) const {
    CounterReader reader;
    {
        std::lock_guard<std::mutex> lock(counterReaderMutex);
        reader = installedCounterReader;
    }
    if (reader) return reader(fd_, counters);
    serial_icounter_struct icount{};
    if (ioctl(fd_, TIOCGICOUNT, &icount) != 0) return false;
    counters.frame = icount.frame;
    counters.overrun = icount.overrun;
    counters.parity = icount.parity;
    counters.brk = icount.brk;
    counters.bufOverrun = icount.buf_overrun;
    return true;
}

SerialPort::Status SerialPort::queryErrors() {
    Status status;
    if (!enter()) return status;
    pollfd fds{fd_, POLLIN, 0};
    const bool gone = ::poll(&fds, 1, 0) < 0 || (fds.revents & (POLLERR | POLLHUP | POLLNVAL)) != 0;
    int queued = 0;
    if (!gone && ioctl(fd_, TIOCINQ, &queued) == 0) {
        status.ok = true;
        status.queued = queued;
        Counters now;
        std::lock_guard<std::mutex> lock(mutex_);
        if (countersKnown_ && readCounters(now)) {
            if (now.bufOverrun != counters_.bufOverrun) status.errorFlags |= errorRxOverflow;
            if (now.overrun != counters_.overrun) status.errorFlags |= errorOverrun;
            if (now.parity != counters_.parity) status.errorFlags |= errorParity;
            if (now.frame != counters_.frame) status.errorFlags |= errorFrame;
            if (now.brk != counters_.brk) status.errorFlags |= errorBreak;
            counters_ = now;
        }
    }
    leave();
    return status;
}

int SerialPort::readQueued(uint8_t* data, int capacity) {
    if (!data || capacity <= 0) return 0;
    if (!enter()) return -1;
    ssize_t n;
    do {
        n = ::read(fd_, data, static_cast<std::size_t>(capacity));
    } while (n < 0 && errno == EINTR);
    leave();
    if (n >= 0) return static_cast<int>(n);
    return errno == EAGAIN ? 0 : -1;
}

bool SerialPort::waitReadable(uint32_t limitMs) {
    if (!enter()) return true;
    pollfd fds[2] = {{fd_, POLLIN, 0}, {wakeFd_, POLLIN, 0}};
    int ready;
    do {
        ready = ::poll(fds, 2, static_cast<int>(std::min<uint32_t>(limitMs, INT32_MAX)));
    } while (ready < 0 && errno == EINTR);
    leave();
    return ready != 0;
}

SerialPort::WriteResult SerialPort::write(const void* data, std::size_t length, uint32_t timeoutMs) {
    WriteResult result;
    if (!enter()) return result;
    using SteadyClock = std::chrono::steady_clock;
    const auto deadline = SteadyClock::now() + std::chrono::milliseconds(timeoutMs);
    const auto* bytes = static_cast<const uint8_t*>(data);
    bool failed = false;
    while (result.written < length && !failed) {
        const ssize_t n = ::write(fd_, bytes + result.written, length - result.written);
        if (n > 0) {
            result.written += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno != EAGAIN) break;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - SteadyClock::now());
        if (left.count() <= 0) break;
        pollfd fds[2] = {{fd_, POLLOUT, 0}, {wakeFd_, POLLIN, 0}};
        const int ready = ::poll(fds, 2, static_cast<int>(left.count()));
        if (ready < 0 && errno != EINTR) failed = true;
        if (fds[1].revents != 0) failed = true; // closed meanwhile
        if ((fds[0].revents & (POLLERR | POLLHUP | POLLNVAL)) != 0) failed = true;
    }
    result.complete = !failed && result.written == length;
    leave();
    return result;
}

void SerialPort::purge() {
    if (!enter()) return;
    tcflush(fd_, TCIOFLUSH);
    leave();
}

void SerialPort::flush(uint32_t limitMs) {
    if (!enter()) return;
    for (uint32_t waited = 0; waited < limitMs; ++waited) {
        int pending = 0;
        if (ioctl(fd_, TIOCOUTQ, &pending) != 0 || pending <= 0) break;
        pollfd wake{wakeFd_, POLLIN, 0};
        if (::poll(&wake, 1, 1) != 0) break;
    }
    leave();
}

} // namespace Platform
