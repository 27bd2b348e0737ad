#pragma once
// The program-under-test side of the emulator's pty, opened with plain POSIX calls.
#include "Standins/Dongle/Reply.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <string>
#include <string_view>
#include <termios.h>
#include <unistd.h>

namespace StandinsTest {

using namespace std::chrono_literals;

// Long enough never to fire on a loaded machine; tests wait for events, not for time.
constexpr std::chrono::milliseconds patience = 10s;

class SlavePort {
public:
    explicit SlavePort(const std::string& path, speed_t speed = B9600) {
        fd_ = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (fd_ < 0) throw std::runtime_error("cannot open " + path);
        termios mode{};
        tcgetattr(fd_, &mode);
        cfmakeraw(&mode);
        mode.c_cflag |= CLOCAL | CREAD;
        cfsetispeed(&mode, speed);
        cfsetospeed(&mode, speed);
        tcsetattr(fd_, TCSANOW, &mode);
    }
    ~SlavePort() { ::close(fd_); }
    SlavePort(const SlavePort&) = delete;
    SlavePort& operator=(const SlavePort&) = delete;

    int fd() const { return fd_; }

    void write(const Standins::Bytes& bytes) const {
        if (::write(fd_, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
            throw std::runtime_error("short write to the slave");
    }
    void write(std::string_view text) const { write(Standins::bytesOf(text)); }

    // Reads until `count` bytes have arrived or `timeout` has passed.
    Standins::Bytes read(std::size_t count, std::chrono::milliseconds timeout = patience) const {
        Standins::Bytes got;
        const auto end = std::chrono::steady_clock::now() + timeout;
        while (got.size() < count && std::chrono::steady_clock::now() < end) {
            pollfd fds{fd_, POLLIN, 0};
            if (::poll(&fds, 1, 10) <= 0 || (fds.revents & POLLIN) == 0) continue;
            std::uint8_t chunk[256];
            const ssize_t n = ::read(fd_, chunk, std::min(sizeof chunk, count - got.size()));
            if (n <= 0) break;
            got.insert(got.end(), chunk, chunk + n);
        }
        return got;
    }
    std::string readText(std::size_t count, std::chrono::milliseconds timeout = patience) const {
        const Standins::Bytes got = read(count, timeout);
        return std::string(got.begin(), got.end());
    }

    // Reads until the text ends with `end`; returns what came before it ("" and no end: failure).
    std::string readUntil(std::string_view end) const {
        std::string got;
        while (got.size() < end.size() || got.compare(got.size() - end.size(), end.size(), end) != 0) {
            const std::string more = readText(1);
            if (more.empty()) return got + "<no " + std::string(end) + ">";
            got += more;
        }
        return got.substr(0, got.size() - end.size());
    }

    // True when the port reports failure (end of file or an error other than "try again").
    bool fails() const {
        pollfd fds{fd_, POLLIN, 0};
        if (::poll(&fds, 1, static_cast<int>(patience.count())) <= 0) return false;
        std::uint8_t byte = 0;
        const ssize_t n = ::read(fd_, &byte, 1);
        return n == 0 || (n < 0 && errno != EAGAIN);
    }

private:
    int fd_ = -1;
};

} // namespace StandinsTest
