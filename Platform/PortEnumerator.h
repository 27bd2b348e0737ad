#pragma once
#include <functional>
#include <string>
#include <vector>

namespace Platform {

struct SerialPortInfo {
    std::string friendlyName; // "<USB product> (<tty name>)"
    std::string devicePath;   // what SerialPort::open takes
};

// The serial ports present on the machine, in a stable order: the USB serial devices (and
// real UARTs) of /sys/class/tty sorted by tty name, then the virtual ports of the
// environment variable VIRTUAL_SERIAL_PORTS ("<friendly name>=<device path>;...").
class PortEnumerator {
public:
    using Source = std::function<std::vector<SerialPortInfo>()>;

    // The installed source's list, else the system's.
    static std::vector<SerialPortInfo> presentPorts();
    static std::vector<SerialPortInfo> systemPorts();
    // The tty devices of <sysfsRoot>/class/tty ("/sys" on the machine itself), sorted by
    // device path, each named after its USB product string or, off USB, its driver.
    static std::vector<SerialPortInfo> sysfsPorts(const std::string& sysfsRoot);
    // Replaces the enumeration in this process; nullptr restores the system's.
    static void install(Source source);
};

} // namespace Platform
