#pragma once
#include <cstdint>
#include <vector>

namespace protocol {

// The in-memory form of a request frame; zero-filled.
struct FrameRecord {
    static constexpr int maxPayloadBytes = 56; // a Kesta mode block

    std::uint8_t control = 0;
    std::uint8_t length = 0; // DI0, DI1 and the payload
    std::uint8_t DI0 = 0;
    std::uint8_t DI1 = 0;
    std::uint8_t data[maxPayloadBytes] = {};
};

// Request frames of the Orvo and Kesta aids: FE 68 control L DI0 DI1 payload CS 16.
class DspFrame {
public:
    static constexpr std::uint8_t start = 0xFE;
    static constexpr std::uint8_t head = 0x68;
    static constexpr std::uint8_t end = 0x16;
    static constexpr std::uint8_t readControl = 0x11;
    static constexpr std::uint8_t writeControl = 0x14;
    static constexpr std::uint8_t commandControl = 0x1C;
    static constexpr int itemBytes = 2; // DI0 and DI1
    static constexpr int maxLength = itemBytes + FrameRecord::maxPayloadBytes;
    static constexpr int maxFrameBytes = 256; // room callers give buildFrame

    // Writes the frame into out (room for maxFrameBytes) and returns its length; 0 when the
    // record's length is beyond what it can hold.
    static int buildFrame(const FrameRecord& record, std::uint8_t* out);
    static std::vector<std::uint8_t> frameBytes(const FrameRecord& record);
    // The 8-bit sum of count bytes.
    static std::uint8_t checkSum(const std::uint8_t* bytes, int count);

    static FrameRecord readRequest(std::uint8_t DI0, std::uint8_t DI1);
    static FrameRecord commandRequest(std::uint8_t DI0, std::uint8_t DI1);
    // A payload longer than a record holds gives an empty record (length 0).
    static FrameRecord writeRequest(std::uint8_t DI0, std::uint8_t DI1, const std::uint8_t* payload, int payloadBytes);

    // True when bytes are exactly one well-formed request frame; out then holds it.
    static bool parseRequest(const std::uint8_t* bytes, int count, FrameRecord& out);
    // Length of the request frame the bytes start with, once they hold all of it; else 0.
    static int requestLength(const std::uint8_t* bytes, int count);
};

} // namespace protocol
