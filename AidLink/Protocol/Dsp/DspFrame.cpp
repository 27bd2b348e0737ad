#include "AidLink/Protocol/Dsp/DspFrame.h"

#include <cstring>

namespace protocol {

namespace {

// Offsets of a request frame.
constexpr int controlAt = 2;
constexpr int lengthAt = 3;
constexpr int DI0At = 4;
constexpr int DI1At = 5;
constexpr int payloadAt = 6;
// Start, head, control and length before the item; checksum and end after it.
constexpr int framingBytes = 6;

} // namespace

int DspFrame::buildFrame(const FrameRecord& record, std::uint8_t* out) {
    if (record.length > maxLength) return 0;
    out[0] = start;
    out[1] = head;
    out[controlAt] = record.control;
    out[lengthAt] = record.length;
    out[DI0At] = record.DI0;
    out[DI1At] = record.DI1;
    int sumAt = payloadAt;
    if (record.length >= 3) {
        std::memcpy(out + payloadAt, record.data, static_cast<std::size_t>(record.length - itemBytes));
        sumAt = record.length + 4;
    }
    out[sumAt] = checkSum(out + 1, sumAt - 1);
    out[sumAt + 1] = end;
    return sumAt + 2;
}

std::vector<std::uint8_t> DspFrame::frameBytes(const FrameRecord& record) {
    std::uint8_t out[maxFrameBytes] = {};
    const int length = buildFrame(record, out);
    return std::vector<std::uint8_t>(out, out + length);
}

std::uint8_t DspFrame::checkSum(const std::uint8_t* bytes, int count) {
    unsigned sum = 0;
    for (int i = 0; i < count; ++i)
        sum += bytes[i];
    return static_cast<std::uint8_t>(sum & 0xFF);
}

FrameRecord DspFrame::readRequest(std::uint8_t DI0, std::uint8_t DI1) {
    FrameRecord record;
    record.control = readControl;
    record.length = itemBytes;
    record.DI0 = DI0;
    record.DI1 = DI1;
    return record;
}

FrameRecord DspFrame::commandRequest(std::uint8_t DI0, std::uint8_t DI1) {
    FrameRecord record = readRequest(DI0, DI1);
    record.control = commandControl;
    return record;
}

FrameRecord DspFrame::writeRequest(std::uint8_t DI0, std::uint8_t DI1, const std::uint8_t* payload, int payloadBytes) {
    FrameRecord record;
    if (payloadBytes < 0 || payloadBytes > FrameRecord::maxPayloadBytes) return record;
    record.control = writeControl;
    record.length = static_cast<std::uint8_t>(itemBytes + payloadBytes);
    record.DI0 = DI0;
    record.DI1 = DI1;
    if (payloadBytes > 0) std::memcpy(record.data, payload, static_cast<std::size_t>(payloadBytes));
    return record;
}

bool DspFrame::parseRequest(const std::uint8_t* bytes, int count, FrameRecord& out) {
    if (bytes == nullptr || count < framingBytes + itemBytes || bytes[0] != start || bytes[1] != head) return false;
    const int length = bytes[lengthAt];
    if (length < itemBytes || length > maxLength || count != length + framingBytes) return false;
    if (bytes[length + 5] != end || bytes[length + 4] != checkSum(bytes + 1, length + 3)) return false;
    out = FrameRecord();
    out.control = bytes[controlAt];
    out.length = static_cast<std::uint8_t>(length);
    out.DI0 = bytes[DI0At];
    out.DI1 = bytes[DI1At];
    std::memcpy(out.data, bytes + payloadAt, static_cast<std::size_t>(length - itemBytes));
    return true;
}

int DspFrame::requestLength(const std::uint8_t* bytes, int count) {
    if (bytes == nullptr || count <= lengthAt || bytes[0] != start || bytes[1] != head) return 0;
    const int length = bytes[lengthAt] + framingBytes;
    return count >= length ? length : 0;
}

} // namespace protocol
