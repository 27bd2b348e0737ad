#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace SerialPort {
class BleFactory;
}

namespace SerialPort::AT2 {

// What sets the second dongle dialect apart outside its command classes: the port speed,
// the length-framed data records and the scan time set before a scan.
//   data request: "AT+DATA" (or "AT+PCDA") + channel digit + ":" + length + ":" + frame
//   data reply:   "OK+DATA" (or "OK+PCDA") + channel digit + ":" + length + ":" + payload
//   link lost:    "OK+LOST" + channel digit + ":" + 12-character address (21 bytes)
// Every record is built and parsed here.
class AT2Dialect {
public:
    static constexpr int baudRate = 115200;
    static constexpr const char* dataRequest = "AT+DATA";
    static constexpr const char* pcdaRequest = "AT+PCDA";
    static constexpr const char* dataReply = "OK+DATA";
    static constexpr const char* pcdaReply = "OK+PCDA";
    static constexpr const char* lostReply = "OK+LOST";
    static constexpr size_t prefixBytes = 7;
    static constexpr size_t lostRecordBytes = 21;
    // An upload: a data reply of 12 bytes, the mode report 00 FE 68 9F ...
    static constexpr size_t uploadRecordBytes = 24;
    // The longest record either way is a Zuna frame of 255 payload bytes (259 bytes).
    static constexpr size_t maxLengthDigits = 3;

    // The stored connection type is the second dialect's.
    static bool isCurrent();
    // The family's own port I/O goes in PCDA records.
    static bool familyUsesPcda(int chipType);
    // The PCDA records carry that family's transfers above protocol type 3.
    static bool usesPcda(int chipType, int protocolType);
    static const char* requestPrefix(int chipType, int protocolType);
    static const char* replyPrefix(int chipType, int protocolType);
    // prefix + channel + ":" + length + ":".
    static std::string recordHead(const char* prefix, int channel, size_t length);
    // The head followed by the body.
    static std::vector<uint8_t> record(const char* prefix, int channel, const uint8_t* body, size_t length);
    // A data reply at the start of a byte area.
    struct Record {
        std::string prefix; // "OK+DATA" or "OK+PCDA"
        int channel = -1;   // the channel digit; -1 when it is not a digit
        size_t payloadAt = 0;
        size_t length = 0;
        size_t total = 0; // bytes of the whole record
    };
    // True when bytes begin with a complete data reply. A length field that is not a
    // decimal number of 1-3 digits throws std::invalid_argument.
    static bool parseReply(const uint8_t* bytes, size_t size, Record& out);
    // Offset of the first data reply prefix (or link-lost head); size when there is none.
    static size_t findRecord(const uint8_t* bytes, size_t size, bool withLost);
    // Offset of a head that the next read may complete: the longest tail of the bytes that
    // begins a prefix; size when there is none.
    static size_t unfinishedHeadAt(const uint8_t* bytes, size_t size, bool withLost);
    // The channel digit of a complete link-lost record at the start of bytes; -1 when it
    // names no ear.
    static int lostChannel(const uint8_t* bytes);

    // True when bytes begin with an upload record of an ear under this prefix.
    static bool isUploadRecord(const uint8_t* bytes, size_t size, const char* prefix);

    // Sets "ATScanTime" on the dongle before a scan; its answer is dropped.
    static void setScanTime(BleFactory& factory);
};

} // namespace SerialPort::AT2
