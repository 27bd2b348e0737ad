// The port enumeration over a small tree laid out as sysfs lays out tty devices.
#include "Platform/PortEnumerator.h"
#include "tests/support/TestFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

class SysfsTree {
public:
    explicit SysfsTree(const fs::path& root) : root_(root) { fs::create_directories(root_ / "class" / "tty"); }

    // A USB serial adapter: the tty's device folder lies under the USB device that names
    // its product; interface folders stand between them as on a real bus.
    void usbPort(const std::string& tty, const std::string& usbDevice, const std::string& product) {
        const fs::path device = root_ / "devices" / "pci0000:00" / "usb1" / usbDevice;
        fs::create_directories(device / (usbDevice + ":1.0") / tty);
        std::ofstream(device / "idVendor") << "10c4\n";
        std::ofstream(device / "product") << product << "\n";
        link(tty, device / (usbDevice + ":1.0") / tty);
    }

    // A port on a platform bus: named after its driver.
    void platformPort(const std::string& tty, const std::string& driver) {
        const fs::path device = root_ / "devices" / "platform" / (tty + "-uart");
        fs::create_directories(device);
        fs::create_directories(root_ / "bus" / "platform" / "drivers" / driver);
        fs::create_directory_symlink(root_ / "bus" / "platform" / "drivers" / driver, device / "driver");
        link(tty, device);
    }

    // A tty without a device (a console): never a serial port.
    void virtualTty(const std::string& tty) { fs::create_directories(root_ / "class" / "tty" / tty); }

private:
    void link(const std::string& tty, const fs::path& device) {
        const fs::path entry = root_ / "class" / "tty" / tty;
        fs::create_directories(entry);
        fs::create_directory_symlink(device, entry / "device");
    }

    fs::path root_;
};

std::vector<std::string> names(const std::vector<Platform::SerialPortInfo>& ports) {
    std::vector<std::string> out;
    for (const auto& port : ports)
        out.push_back(port.friendlyName + "=" + port.devicePath);
    return out;
}

TEST(SysfsPortsTest, NamesUsbPortsByProductOthersByDriverInDevicePathOrder) {
    TestFolder folder("sysfs");
    SysfsTree tree(folder.path());
    tree.usbPort("ttyUSB1", "1-2", "Dongle Emulator AT2");
    tree.platformPort("ttyAMA0", "uart-pl011");
    tree.usbPort("ttyACM0", "1-1", "CP2102 USB to UART Bridge Controller");
    tree.virtualTty("tty0");
    tree.virtualTty("ptmx");

    EXPECT_EQ(
        names(Platform::PortEnumerator::sysfsPorts(folder.path().string())),
        (std::vector<std::string>{"CP2102 USB to UART Bridge Controller (ttyACM0)=/dev/ttyACM0",
                                  "uart-pl011 (ttyAMA0)=/dev/ttyAMA0", "Dongle Emulator AT2 (ttyUSB1)=/dev/ttyUSB1"}));
}

TEST(SysfsPortsTest, AMissingTreeHasNoPorts) {
    TestFolder folder("sysfs");
    EXPECT_TRUE(Platform::PortEnumerator::sysfsPorts((folder.path() / "none").string()).empty());
}

TEST(SysfsPortsTest, VirtualPortsFollowTheRealOnes) {
    setenv("VIRTUAL_SERIAL_PORTS", "EMU-AT2 dongle (pts/4)=/dev/pts/4;broken;=/dev/x;Other (pts/5)=/dev/pts/5", 1);
    const auto ports = Platform::PortEnumerator::systemPorts();
    unsetenv("VIRTUAL_SERIAL_PORTS");
    ASSERT_GE(ports.size(), 2u);
    EXPECT_EQ(names({ports.end() - 2, ports.end()}),
              (std::vector<std::string>{"EMU-AT2 dongle (pts/4)=/dev/pts/4", "Other (pts/5)=/dev/pts/5"}));
}

} // namespace
