#pragma once
// A pseudo-terminal pair of a test's own, for the serial-port code without the emulator.
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <stdexcept>
#include <string>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

// A pty pair made by the test: the master, and a slave descriptor of the test's own that
// keeps the terminal alive and shows its settings and input queue.
class PtyPair {
public:
    PtyPair() {
        master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) throw std::runtime_error("posix_openpt");
        char name[128];
        if (ptsname_r(master_, name, sizeof name) != 0) throw std::runtime_error("ptsname_r");
        path_ = name;
        termios mode{};
        tcgetattr(master_, &mode);
        cfmakeraw(&mode);
        tcsetattr(master_, TCSANOW, &mode);
        slave_ = ::open(path_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
    }
    ~PtyPair() {
        if (slave_ >= 0) ::close(slave_);
        closeMaster();
    }
    PtyPair(const PtyPair&) = delete;
    PtyPair& operator=(const PtyPair&) = delete;

    const std::string& path() const { return path_; }
    int master() const { return master_; }

    void closeMaster() {
        if (master_ >= 0) ::close(master_);
        master_ = -1;
    }

    void write(const std::string& bytes) const { (void)!::write(master_, bytes.data(), bytes.size()); }

    // Bytes the library wrote, waiting up to a generous limit for count of them.
    std::string read(size_t count) const {
        std::string got;
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (got.size() < count && std::chrono::steady_clock::now() < end) {
            char chunk[256];
            const ssize_t n = ::read(master_, chunk, sizeof chunk);
            if (n > 0)
                got.append(chunk, static_cast<size_t>(n));
            else
                usleep(1000);
        }
        return got;
    }

    // Waits until count bytes written by the master are queued on the slave side.
    bool waitQueued(int count) const {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < end) {
            int queued = 0;
            if (ioctl(slave_, FIONREAD, &queued) == 0 && queued >= count) return true;
            usleep(1000);
        }
        return false;
    }

    termios slaveMode() const {
        termios mode{};
        tcgetattr(slave_, &mode);
        return mode;
    }

private:
    int master_ = -1;
    int slave_ = -1;
    std::string path_;
};
