/*
 * Builds the text-framed records the second dialect sends and finds and decodes those that come
 * back. A receiver works on a growing byte buffer: findRecord locates a head, parseReply decodes
 * it once it is complete, and unfinishedHeadAt tells which tail to keep when no head is found. The
 * functions hold no state, so the buffer and the dropping of consumed bytes belong to the caller.
 */
#include "AidLink/BLE/AT2/AT2Dialect.h"

#include "AidLink/BLE/BleFactory.h"
#include "AidLink/BLE/BleFactoryChannel.h"
#include "AidLink/BLE/BusinessType.h"
#include "AidLink/Data/DataHelper.h"
#include "AidLink/Ports/BleConnType.h"
#include "AidLink/Protocol/ProtocolFamilyTable.h"
#include "Tools/Tools/Log.h"
#include "Tools/Tools/ResponseText.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace SerialPort::AT2 {

namespace {

constexpr int kLastDataProtocolType = 3;
// 7 + 2 = 9: in "OK+DATA0:12:" the channel digit is at 7, the colon at 8 and the length starts at
// 9.
constexpr size_t kLengthAt = AT2Dialect::prefixBytes + 2; // behind prefix, channel digit and ":"

bool startsWith(const uint8_t* bytes, size_t size, const char* text) {
    const size_t n = std::strlen(text);
    return size >= n && std::memcmp(bytes, text, n) == 0;
}

// std::search returns end on no match, so the result is then size; callers can take the minimum of
// several searches without a special case.
size_t find(const uint8_t* bytes, size_t size, const char* text) {
    const uint8_t* end = bytes + size;
    const uint8_t* at = std::search(bytes, end, text, text + std::strlen(text));
    return static_cast<size_t>(at - bytes);
}

} // namespace

bool AT2Dialect::isCurrent() { return BleConnType::getInstance().get() == BleConnType::at2; }

bool AT2Dialect::familyUsesPcda(int chipType) {
    const protocol::ProtocolFamilyTable::Row* row = protocol::ProtocolFamilyTable::rowOf(chipType);
    return row && row->usesPcda;
}

// Both conditions must hold: protocol type 3 stays with the DATA prefix even for a PCDA family,
// type 4 switches.
bool AT2Dialect::usesPcda(int chipType, int protocolType) {
    return protocolType > kLastDataProtocolType && familyUsesPcda(chipType);
}

const char* AT2Dialect::requestPrefix(int chipType, int protocolType) {
    return usesPcda(chipType, protocolType) ? pcdaRequest : dataRequest;
}

const char* AT2Dialect::replyPrefix(int chipType, int protocolType) {
    return usesPcda(chipType, protocolType) ? pcdaReply : dataReply;
}

std::string AT2Dialect::recordHead(const char* prefix, int channel, size_t length) {
    return std::string(prefix) + std::to_string(channel) + ":" + std::to_string(length) + ":";
}

// A null body gives the head alone, with the given length still written in it.
std::vector<uint8_t> AT2Dialect::record(const char* prefix, int channel, const uint8_t* body, size_t length) {
    const std::string head = recordHead(prefix, channel, length);
    std::vector<uint8_t> bytes(head.begin(), head.end());
    if (body && length > 0) bytes.insert(bytes.end(), body, body + length);
    return bytes;
}

// A false return means "wait for more bytes" or "not a data reply" and leaves out untouched; the
// exception means that more bytes cannot help.
bool AT2Dialect::parseReply(const uint8_t* bytes, size_t size, Record& out) {
    if (size <= kLengthAt) return false;
    const char* prefix = startsWith(bytes, size, dataReply)   ? dataReply
                         : startsWith(bytes, size, pcdaReply) ? pcdaReply
                                                              : nullptr;
    if (!prefix || bytes[kLengthAt - 1] != ':') return false;
    const uint8_t* colon = std::find(bytes + kLengthAt, bytes + size, ':');
    if (colon == bytes + size) {
        // Without a colon, up to three bytes may still be an unfinished length. A fourth rules
        // that out, and waiting on would block the records behind it.
        if (size - kLengthAt > maxLengthDigits) throw std::invalid_argument("record length");
        return false;
    }
    const size_t digits = static_cast<size_t>(colon - bytes) - kLengthAt;
    // The digit limit also keeps the sum below small: length cannot exceed 999.
    if (digits == 0 || digits > maxLengthDigits) throw std::invalid_argument("record length");
    size_t length = 0;
    for (size_t i = kLengthAt; i < kLengthAt + digits; ++i) {
        if (bytes[i] < '0' || bytes[i] > '9') throw std::invalid_argument("record length");
        length = length * 10 + (bytes[i] - '0');
    }
    // For "OK+DATA0:12:" this is 9 + 2 + 1 + 12 = 24 bytes, with the payload at 12. Bytes beyond
    // total belong to the next record.
    const size_t total = kLengthAt + digits + 1 + length;
    if (size < total) return false;
    const uint8_t digit = bytes[prefixBytes];
    out.prefix = prefix;
    out.channel = digit >= '0' && digit <= '9' ? digit - '0' : -1;
    out.payloadAt = kLengthAt + digits + 1;
    out.length = length;
    out.total = total;
    return true;
}

size_t AT2Dialect::findRecord(const uint8_t* bytes, size_t size, bool withLost) {
    // The earliest head wins whatever its kind, which keeps records in the order they arrived.
    size_t at = std::min(find(bytes, size, dataReply), find(bytes, size, pcdaReply));
    if (withLost) at = std::min(at, find(bytes, size, lostReply));
    return at;
}

size_t AT2Dialect::unfinishedHeadAt(const uint8_t* bytes, size_t size, bool withLost) {
    // Meant for bytes in which findRecord found nothing, so at most 6 of a prefix's 7 bytes can be
    // there. The longest tail is tried first: 20 bytes ending in "OK+DA" give 15, and a shorter
    // match would cut the head.
    for (size_t tail = std::min(size, prefixBytes - 1); tail > 0; --tail) {
        const uint8_t* at = bytes + size - tail;
        // Without lost records the third entry repeats dataReply, which changes nothing.
        for (const char* prefix : {dataReply, pcdaReply, withLost ? lostReply : dataReply}) {
            if (std::memcmp(at, prefix, tail) == 0) return size - tail;
        }
    }
    return size;
}

bool AT2Dialect::isUploadRecord(const uint8_t* bytes, size_t size, const char* prefix) {
    static constexpr char kUploadLength[] = ":12:";
    static constexpr uint8_t kModeReportHead[] = {0x00, 0xFE, 0x68, 0x9F};
    // This check covers all the fixed offsets read below, up to the four payload bytes at 12 to
    // 15.
    if (size < uploadRecordBytes) return false;
    const uint8_t channel = bytes[prefixBytes];
    return std::memcmp(bytes, prefix, prefixBytes) == 0 && (channel == '0' || channel == '1') &&
           std::memcmp(bytes + prefixBytes + 1, kUploadLength, sizeof kUploadLength - 1) == 0 &&
           std::memcmp(bytes + kLengthAt + 3, kModeReportHead, sizeof kModeReportHead) == 0;
}

// Reads the byte at offset 7 without a size check, so the caller must already hold the complete
// record.
int AT2Dialect::lostChannel(const uint8_t* bytes) {
    const int channel = bytes[prefixBytes] - '0';
    return channel == 0 || channel == 1 ? channel : -1;
}

void AT2Dialect::setScanTime(BleFactory& factory) {
    // A failure here is only logged, so the scan that follows is not stopped by it.
    try {
        const std::string duration = std::to_string(DataHelper::getInstance().getATScanTime());
        ResponseText scratch;
        factory.businessHandle(enum_at2_setting_scnt, BleFactoryChannel::dongleChannel, scratch.text, duration.c_str(),
                               false);
    } catch (...) {
        LOG_ERROR("AT2 is supported");
    }
}

} // namespace SerialPort::AT2
