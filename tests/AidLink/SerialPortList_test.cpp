#include "AidLink/Ports/SerialPortList.h"

#include "LinkTestSupport.h"

#include <cstdlib>

namespace {

using namespace LinkTest;

const Platform::SerialPortInfo kAT1Port{"EMU-AT1 dongle (pts/31)", "/dev/pts/31"};
const Platform::SerialPortInfo kAT2Port{"EMU-AT2 dongle (pts/32)", "/dev/pts/32"};
const Platform::SerialPortInfo kWiredPort{"EMU-WIRED cable (ttyUSB3)", "/dev/ttyUSB3"};
const Platform::SerialPortInfo kOtherPort{"Some modem (ttyACM0)", "/dev/ttyACM0"};

class DiscoveryTest : public LinkFixture {
protected:
    PortSelection select() {
        PortSelection record;
        SerialPortList().selectPort(record);
        return record;
    }
    static int storedType() { return SerialPort::BleConnType::getInstance().get(); }

    void dictWithVersion(int version) {
        writeDict(R"([{"name":"BleVersionInfo","val":)" + std::to_string(version) +
                  R"(},{"name":"SerialPortName","val":[{"bleType":0,"name":"EMU-WIRED"},)"
                  R"({"bleType":1,"name":"EMU-AT1"},{"bleType":2,"name":"EMU-AT2"}]}])");
    }
};

TEST_F(DiscoveryTest, ExtractsTheTextOfTheLastParentheses) {
    struct Case {
        const char* filter;
        const char* friendlyName;
        const char* expected;
    };
    const Case cases[] = {
        {"EMU", "EMU dongle (pts/5)", "pts/5"},
        {"", "Anything (ttyUSB0)", "ttyUSB0"},
        {"EMU", "EMU (old) dongle (ttyUSB1)", "ttyUSB1"},
        {"EMU", "EMU dongle", "EMU dongle"},      // no parentheses: the whole name
        {"EMU", "EMU dongle ()", ""},             // nothing between them
        {"EMU", "EMU dongle )x(", ""},            // the ")" comes first
        {"EMU", "EMU ttyUSB0)", "EMU ttyUSB0"},   // no "(": from the start
        {"EMU", "EMU (ttyUSB0", "ttyUSB0"},       // no ")": to the end
        {"emu", "EMU dongle (pts/5)", ""},        // case-sensitive
        {"pts/5", "EMU dongle (pts/5)", "pts/5"}, // the filter may hit the port part
        {"", "", ""},
    };
    SerialPortList list;
    for (const Case& c : cases)
        EXPECT_EQ(list.extractPortName(c.filter, c.friendlyName), c.expected) << c.friendlyName;
}

TEST_F(DiscoveryTest, PortDeviceListTakesTheFirstMatchingPort) {
    setPorts({kOtherPort, {"EMU-AT2 first (pts/40)", "/dev/pts/40"}, {"EMU-AT2 second (pts/41)", "/dev/pts/41"}});
    SerialPortList list;
    char* out = reinterpret_cast<char*>(0x1); // ignored on entry
    list.getPortDeviceList("EMU-AT2", out);
    EXPECT_EQ(take(out), "pts/40");
    EXPECT_EQ(countLog("SerialPort was discovered:EMU-AT2-pts/40", spdlog::level::warn), 1u);
    list.getPortDeviceList("EMU-AT1", out);
    EXPECT_EQ(take(out), "");
}

TEST_F(DiscoveryTest, OnePortFoundWinsWhateverTheConfiguredType) {
    struct Case {
        Platform::SerialPortInfo port;
        int version;
        int expectedType;
    };
    const Case cases[] = {
        {kWiredPort, 2, 0},
        {kAT1Port, 2, 1},
        {kAT2Port, 1, 2},
        {kAT2Port, 0, 2},
    };
    for (const Case& c : cases) {
        dictWithVersion(c.version);
        setPorts({kOtherPort, c.port});
        SerialPort::BleConnType::getInstance().set(2);
        const PortSelection record = select();
        EXPECT_EQ(record.connType, c.expectedType) << c.port.friendlyName;
        EXPECT_EQ(record.portPath, c.port.devicePath);
        EXPECT_EQ(storedType(), c.expectedType);
    }
}

TEST_F(DiscoveryTest, SeveralPortsFollowBleVersionInfo) {
    struct Case {
        int version;
        int expectedType;
        std::string filter;
        std::string path;
    };
    const Case cases[] = {
        {1, 1, "EMU-AT1", kAT1Port.devicePath},
        {2, 2, "EMU-AT2", kAT2Port.devicePath},
        // None of the configured type: wired mode on the first entry's port.
        {0, 0, "EMU-WIRED", kWiredPort.devicePath},
        {7, 0, "", kAT1Port.devicePath},
    };
    for (const Case& c : cases) {
        dictWithVersion(c.version);
        setPorts({kAT2Port, kAT1Port, c.version == 0 ? kWiredPort : kOtherPort});
        const PortSelection record = select();
        EXPECT_EQ(record.connType, c.expectedType) << c.version;
        EXPECT_EQ(record.filter, c.filter) << c.version;
        EXPECT_EQ(record.portPath, c.path) << c.version;
        EXPECT_EQ(storedType(), c.expectedType) << c.version;
    }
}

TEST_F(DiscoveryTest, NoPortLeavesTheStoredTypeAndAnEmptyRecord) {
    dictWithVersion(1);
    setPorts({kOtherPort});
    SerialPort::BleConnType::getInstance().set(1);
    const PortSelection record = select();
    EXPECT_EQ(record.connType, 0);
    EXPECT_EQ(record.portPath, "");
    EXPECT_EQ(storedType(), 1);

    writeDict("[]"); // no filters at all
    setPorts({kAT1Port, kAT2Port});
    EXPECT_EQ(select().portPath, "");
}

TEST_F(DiscoveryTest, TheFactoryIsMadeForTheSelectedType) {
    std::vector<int> made;
    dictWithVersion(2);
    const std::vector<Platform::SerialPortInfo> lists[] = {{kWiredPort}, {kAT1Port}, {kAT2Port}, {}};
    for (const auto& ports : lists) {
        resetLink();
        SerialPort::BleFactoryMaker::install([&](int type) {
            made.push_back(type);
            return new ScriptedFactory(nullptr);
        });
        setPorts(ports);
        SerialPort::BleFactory* factory = SerialPort::BleFactory::GetInstance();
        ASSERT_NE(factory, nullptr);
        // The factory records the stored type, which a failed selection leaves at 2.
        EXPECT_EQ(factory->getConnType(), ports.empty() ? 2 : made.back());
        EXPECT_EQ(factory->isMadeWithoutPort(), ports.empty());
        EXPECT_EQ(SerialPort::BleFactory::GetInstance(), factory); // made once
    }
    EXPECT_EQ(made, (std::vector<int>{0, 1, 2, 0}));
    EXPECT_EQ(countLog("Current Ble Conn Type:AT2", spdlog::level::warn), 2u);
}

TEST(VirtualSerialPortsTest, TheEnvironmentAddsPortsAfterTheRealOnes) {
    setenv("VIRTUAL_SERIAL_PORTS", "EMU-AT2 dongle (pts/7)=/dev/pts/7;broken;=/dev/x;Name (COM9)=/dev/pts/8;Bad=rel",
           1);
    const std::vector<Platform::SerialPortInfo> ports = Platform::PortEnumerator::systemPorts();
    unsetenv("VIRTUAL_SERIAL_PORTS");
    ASSERT_GE(ports.size(), 2u);
    EXPECT_EQ(ports[ports.size() - 2].friendlyName, "EMU-AT2 dongle (pts/7)");
    EXPECT_EQ(ports[ports.size() - 2].devicePath, "/dev/pts/7");
    EXPECT_EQ(ports.back().friendlyName, "Name (COM9)");
    EXPECT_EQ(ports.back().devicePath, "/dev/pts/8");
    for (const auto& port : ports)
        EXPECT_EQ(port.devicePath.rfind("/dev/", 0), 0u) << port.devicePath;
}

} // namespace
