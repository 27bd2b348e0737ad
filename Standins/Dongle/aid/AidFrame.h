#pragma once
#include "Standins/Dongle/Reply.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace Standins {

// One request frame as the aid receives it.
struct AidRequest {
    std::uint8_t control = 0;
    std::uint8_t DI0 = 0;
    std::uint8_t DI1 = 0;
    Bytes payload;
};

// The aid's side of the Orvo/Kesta frames. Requests: FE 68 control L DI0 DI1 payload CS 16,
// CS the 8-bit sum from 68 through the last payload byte. Replies: a lead byte, then FE 68
// control L data CS 16, CS the 8-bit sum from 68 through the last data byte.
class AidFrame {
public:
    static constexpr std::uint8_t start = 0xFE;
    static constexpr std::uint8_t head = 0x68;
    static constexpr std::uint8_t end = 0x16;
    static constexpr std::uint8_t lead = 0x00;

    static constexpr std::uint8_t readControl = 0x11;
    static constexpr std::uint8_t writeControl = 0x14;
    static constexpr std::uint8_t commandControl = 0x1C;
    static constexpr std::uint8_t itemReplyControl = 0x91;
    static constexpr std::uint8_t modeReportControl = 0x9F;

    // The largest payload the aid takes: a Kesta mode block.
    static constexpr std::size_t maxPayloadBytes = 56;
    // A reply carries at most 255 data bytes: DI0, DI1 and 253 payload bytes.
    static constexpr std::size_t maxReplyPayloadBytes = 253;

    // True when bytes are exactly one well-formed request frame; out then holds it.
    static bool parseRequest(const Bytes& bytes, AidRequest& out);
    // Length of the request frame that pending starts with, once all of it is there; else 0.
    static std::size_t requestLength(const Bytes& pending);
    // True when bytes start the way a request frame does.
    static bool startsRequest(const Bytes& bytes);

    // The reply naming the request's item with the payload; empty when it does not fit.
    static Bytes itemReply(std::uint8_t control, const AidRequest& request, const Bytes& payload);
    // The unasked mode report: lead FE 68 9F 05 mode levels CS 16.
    static Bytes modeReport(std::uint8_t mode, const std::array<std::uint8_t, 4>& levels);

    // The success (9_) and error (D_) controls answering a request control.
    static std::uint8_t successControl(std::uint8_t requestControl);
    static std::uint8_t errorControl(std::uint8_t requestControl);

    // The 8-bit sum of bytes[first, last).
    static std::uint8_t checkSum(const Bytes& bytes, std::size_t first, std::size_t last);
    // The reply's checksum made to fit its bytes again (after a test changed them).
    static void resum(Bytes& reply);
};

} // namespace Standins
