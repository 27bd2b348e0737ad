#include "Standins/Dongle/PseudoTerminal.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <system_error>
#include <termios.h>
#include <unistd.h>

namespace Standins {

namespace {

struct SpeedEntry {
    speed_t code;
    int baud;
};

constexpr SpeedEntry termiosSpeedsBaud[] = {
    {B50, 50},       {B75, 75},         {B110, 110},       {B134, 134},       {B150, 150},
    {B200, 200},     {B300, 300},       {B600, 600},       {B1200, 1200},     {B1800, 1800},
    {B2400, 2400},   {B4800, 4800},     {B9600, 9600},     {B19200, 19200},   {B38400, 38400},
    {B57600, 57600}, {B115200, 115200}, {B230400, 230400}, {B460800, 460800}, {B921600, 921600},
};

int baudOf(speed_t code) {
    for (const SpeedEntry& entry : termiosSpeedsBaud)
        if (entry.code == code) return entry.baud;
    return 0;
}

int dataBitsOf(tcflag_t cflag) {
    switch (cflag & CSIZE) {
    case CS5:
        return 5;
    case CS6:
        return 6;
    case CS7:
        return 7;
    default:
        return 8;
    }
}

[[noreturn]] void fail(const char* what) { throw std::system_error(errno, std::generic_category(), what); }

} // namespace

PseudoTerminal::PseudoTerminal() {
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0) fail("posix_openpt");
    try {
        if (grantpt(master_) != 0 || unlockpt(master_) != 0) fail("grantpt/unlockpt");
        char name[128];
        if (ptsname_r(master_, name, sizeof name) != 0) fail("ptsname_r");
        slavePath_ = name;
        // On Linux termios calls on the master act on the slave: the pair starts raw at the
        // tty's default speed (38400), so any speed seen later was set by the program.
        termios mode{};
        if (tcgetattr(master_, &mode) != 0) fail("tcgetattr");
        cfmakeraw(&mode);
        if (tcsetattr(master_, TCSANOW, &mode) != 0) fail("tcsetattr");
        const int flags = fcntl(master_, F_GETFL);
        if (flags < 0 || fcntl(master_, F_SETFL, flags | O_NONBLOCK) != 0) fail("fcntl");
        slave_ = ::open(slavePath_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (slave_ < 0) fail("open slave");
    } catch (...) {
        ::close(master_);
        throw;
    }
}

PseudoTerminal::~PseudoTerminal() {
    ::close(slave_);
    ::close(master_);
}

SlaveSettings PseudoTerminal::slaveSettings() const {
    termios mode{};
    if (tcgetattr(slave_, &mode) != 0) fail("tcgetattr");
    SlaveSettings settings;
    settings.baudRate = baudOf(cfgetospeed(&mode));
    settings.dataBits = dataBitsOf(mode.c_cflag);
    settings.parity = (mode.c_cflag & PARENB) == 0 ? 'N' : ((mode.c_cflag & PARODD) != 0 ? 'O' : 'E');
    settings.stopBits = (mode.c_cflag & CSTOPB) != 0 ? 2 : 1;
    settings.raw = (mode.c_lflag & (ICANON | ECHO | ISIG)) == 0 &&
                   (mode.c_iflag & (ICRNL | INLCR | IGNCR | ISTRIP)) == 0 && (mode.c_oflag & OPOST) == 0;
    settings.hardwareFlowControl = (mode.c_cflag & CRTSCTS) != 0;
    settings.softwareFlowControl = (mode.c_iflag & (IXON | IXOFF)) != 0;
    return settings;
}

} // namespace Standins
