#pragma once
#include <cstddef>
#include <cstdint>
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
    // A data reply at the start of a byte area.
    struct Record {
        std::string prefix; // "OK+DATA" or "OK+PCDA"
        int channel = -1;   // the channel digit; -1 when it is not a digit
        size_t payloadAt = 0;
        size_t length = 0;
        size_t total = 0; // bytes of the whole record
    };
    // True when bytes begin with a complete data reply. A length field that is not a
    // decimal number throws std::invalid_argument.
    static bool parseReply(const uint8_t* bytes, size_t size, Record& out);
    // Offset of the first data reply prefix (or link-lost head); size when there is none.
    static size_t findRecord(const uint8_t* bytes, size_t size, bool withLost);

    // Sets "ATScanTime" on the dongle before a scan; its answer is dropped.
    static void setScanTime(BleFactory& factory);
};

} // namespace SerialPort::AT2
