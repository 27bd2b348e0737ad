#pragma once
#include <string>

namespace SerialPort {
class BleFactory;
}

namespace SerialPort::AT2 {

// What sets the second dongle dialect apart outside its command classes: the port speed,
// the length-framed data records and the scan time set before a scan.
//   data request: "AT+DATA" (or "AT+PCDA") + channel digit + ":" + length + ":" + frame
//   data reply:   "OK+DATA" (or "OK+PCDA") + channel digit + ":" + length + ":" + payload
class AT2Dialect {
public:
    static constexpr int baudRate = 115200;
    static constexpr const char* dataRequest = "AT+DATA";
    static constexpr const char* pcdaRequest = "AT+PCDA";
    static constexpr const char* dataReply = "OK+DATA";
    static constexpr const char* pcdaReply = "OK+PCDA";

    // The stored connection type is the second dialect's.
    static bool isCurrent();
    // The PCDA records carry the Zuna transfers above protocol type 3.
    static bool usesPcda(int chipType, int protocolType);
    static const char* requestPrefix(int chipType, int protocolType);
    static const char* replyPrefix(int chipType, int protocolType);
    // prefix + channel + ":" + length + ":".
    static std::string recordHead(const char* prefix, int channel, int length);
    // Sets "ATScanTime" on the dongle before a scan; its answer is dropped.
    static void setScanTime(BleFactory& factory);
};

} // namespace SerialPort::AT2
