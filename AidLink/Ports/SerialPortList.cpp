#include "AidLink/Ports/SerialPortList.h"

#include "AidLink/Data/DataHelper.h"
#include "AidLink/Ports/BleConnType.h"
#include "Platform/PortEnumerator.h"
#include "Tools/Tools/Log.h"
#include "Tools/Tools/StringTools.h"

std::string SerialPortList::extractPortName(std::string filter, const std::string& friendlyName) {
    // A missing "(" acts as position -1 and a missing ")" as the end of the name.
    const size_t open = friendlyName.rfind('(');
    const size_t close = friendlyName.rfind(')');
    const size_t first = open + 1; // wraps to 0 when there is no "("
    if (!(close > first)) return {};
    if (!filter.empty() && friendlyName.find(filter) == std::string::npos) return {};
    return friendlyName.substr(first, close - first);
}

bool SerialPortList::findDevice(const std::string& filter, PortEntry& entry) {
    for (const Platform::SerialPortInfo& port : Platform::PortEnumerator::presentPorts()) {
        const std::string comName = extractPortName(filter, port.friendlyName);
        if (comName.empty()) continue;
        LOG_WARN("SerialPort was discovered:{}-{}", filter, comName);
        entry.comName = comName;
        entry.devicePath = port.devicePath;
        return true;
    }
    return false;
}

void SerialPortList::getPortDeviceList(const std::string& filter, char*& out) {
    PortEntry entry;
    findDevice(filter, entry);
    StringTools::copyToBuffer(entry.comName.c_str(), out);
}

std::vector<PortEntry> SerialPortList::findPorts() {
    std::vector<PortEntry> entries;
    for (const auto& [type, filter] : DataHelper::getInstance().getSerialPortNames()) {
        PortEntry entry;
        entry.connType = type;
        entry.filter = filter;
        if (findDevice(filter, entry)) entries.push_back(entry);
    }
    return entries;
}

void SerialPortList::selectPort(PortSelection& record) {
    const std::vector<PortEntry> entries = findPorts();
    if (entries.empty()) return;
    const PortEntry* chosen = nullptr;
    if (entries.size() == 1) {
        chosen = &entries.front();
    } else {
        const int wanted = DataHelper::getInstance().getBleVersionInfo();
        for (const PortEntry& entry : entries) {
            if (entry.connType == wanted) chosen = &entry;
        }
    }
    if (chosen) {
        record.connType = chosen->connType;
        record.filter = chosen->filter;
    }
    SerialPort::BleConnType::getInstance().set(record.connType);
    // Several ports and none of the configured type: the first one, in wired mode.
    record.portPath = chosen ? chosen->devicePath : entries.front().devicePath;
}
