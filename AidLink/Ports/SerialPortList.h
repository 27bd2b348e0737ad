#pragma once
#include <string>
#include <vector>

// One configured filter that matched a present port.
struct PortEntry {
    int connType = 0;
    std::string filter;
    std::string comName;    // the text in the friendly name's last parentheses
    std::string devicePath; // where the port opens
};

// What a selection chose; empty texts when nothing was.
struct PortSelection {
    int connType = 0;
    std::string filter;
    std::string portPath;
};

// Finds the dongle's port among the present serial ports by the friendly-name filters of
// "SerialPortName" and decides the connection type.
class SerialPortList {
public:
    // out: a new buffer with the COM name of the first present port whose friendly name
    // contains the filter, or an empty text.
    void getPortDeviceList(const std::string& filter, char*& out);
    std::string extractPortName(std::string filter, const std::string& friendlyName);
    // One entry per configured filter that matched, in ascending connection type.
    std::vector<PortEntry> findPorts();
    // Fills the record and stores its connection type when a port was found.
    void selectPort(PortSelection& record);

private:
    bool findDevice(const std::string& filter, PortEntry& entry);
};
