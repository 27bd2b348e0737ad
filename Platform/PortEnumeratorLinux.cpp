#include "Platform/PortEnumerator.h"

#include <algorithm>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <linux/serial.h>
#include <mutex>
#include <sys/ioctl.h>
#include <system_error>
#include <unistd.h>

namespace fs = std::filesystem;

namespace Platform {
namespace {

std::mutex sourceMutex;
PortEnumerator::Source installedSource;

std::string firstLine(const fs::path& file) {
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    while (!line.empty() && (line.back() == '\r' || line.back() == ' '))
        line.pop_back();
    return line;
}

// The product string of the USB device above a tty's device folder, or empty.
std::string usbProduct(const fs::path& device) {
    std::error_code error;
    fs::path folder = fs::canonical(device, error);
    if (error) return {};
    for (; !folder.empty() && folder != folder.root_path(); folder = folder.parent_path()) {
        if (fs::exists(folder / "idVendor", error)) return firstLine(folder / "product");
    }
    return {};
}

std::string driverName(const fs::path& device) {
    std::error_code error;
    const fs::path driver = fs::read_symlink(device / "driver", error);
    return error ? std::string() : driver.filename().string();
}

// Built-in UART slots exist whether or not a chip is behind them; only real ones count.
bool isRealUart(const std::string& devicePath) {
    const int fd = ::open(devicePath.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    serial_struct info{};
    const bool real = ioctl(fd, TIOCGSERIAL, &info) == 0 && info.type != PORT_UNKNOWN;
    ::close(fd);
    return real;
}

} // namespace

std::vector<SerialPortInfo> PortEnumerator::sysfsPorts(const std::string& sysfsRoot) {
    std::vector<SerialPortInfo> ports;
    std::error_code error;
    fs::directory_iterator entries(fs::path(sysfsRoot) / "class" / "tty", error);
    if (error) return ports;
    for (const auto& entry : entries) {
        const std::string tty = entry.path().filename().string();
        const fs::path device = entry.path() / "device";
        if (!fs::exists(device, error)) continue;
        const std::string path = "/dev/" + tty;
        std::string product = usbProduct(device);
        if (product.empty()) {
            if (tty.rfind("ttyS", 0) == 0 && !isRealUart(path)) continue;
            product = driverName(device);
            if (product.empty()) continue;
        }
        ports.push_back({product + " (" + tty + ")", path});
    }
    std::sort(ports.begin(), ports.end(),
              [](const SerialPortInfo& a, const SerialPortInfo& b) { return a.devicePath < b.devicePath; });
    return ports;
}

namespace {

std::vector<SerialPortInfo> virtualPorts() {
    std::vector<SerialPortInfo> ports;
    const char* text = std::getenv("VIRTUAL_SERIAL_PORTS");
    if (!text) return ports;
    const std::string all(text);
    size_t start = 0;
    while (start <= all.size()) {
        size_t end = all.find(';', start);
        if (end == std::string::npos) end = all.size();
        const std::string entry = all.substr(start, end - start);
        const size_t equals = entry.rfind('=');
        if (equals != std::string::npos && equals > 0 && equals + 1 < entry.size() && entry[equals + 1] == '/') {
            ports.push_back({entry.substr(0, equals), entry.substr(equals + 1)});
        }
        start = end + 1;
    }
    return ports;
}

} // namespace

std::vector<SerialPortInfo> PortEnumerator::systemPorts() {
    std::vector<SerialPortInfo> ports = sysfsPorts("/sys");
    std::vector<SerialPortInfo> extra = virtualPorts();
    ports.insert(ports.end(), extra.begin(), extra.end());
    return ports;
}

std::vector<SerialPortInfo> PortEnumerator::presentPorts() {
    Source source;
    {
        std::lock_guard<std::mutex> lock(sourceMutex);
        source = installedSource;
    }
    return source ? source() : systemPorts();
}

void PortEnumerator::install(Source source) {
    std::lock_guard<std::mutex> lock(sourceMutex);
    installedSource = std::move(source);
}

} // namespace Platform
