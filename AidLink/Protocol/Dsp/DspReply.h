#pragma once
#include "AidLink/Protocol/Dsp/DspFrame.h"

#include <cstdint>
#include <vector>

namespace protocol {

// Results of judging the reply bytes; only Good and DspError end an exchange.
namespace DspResult {
constexpr int Good = 0;
constexpr int Unexpected = 1; // not a reply to act on (also: not the request's reply)
constexpr int DspError = 2;
constexpr int BadHead = 3;
constexpr int TooShort = 4;
constexpr int BadEnd = 5;
constexpr int BadChecksum = 6;
} // namespace DspResult

// A decoded reply: its control byte and its L data bytes (DI0, DI1, payload). The area
// holds any L a frame can carry; bytes past L are 0.
struct ReplyItem {
    std::uint8_t control = 0;
    std::uint8_t length = 0;
    std::uint8_t data[256] = {};

    std::uint8_t DI0() const { return data[0]; }
    std::uint8_t DI1() const { return data[1]; }
    const std::uint8_t* payload() const { return data + DspFrame::itemBytes; }
    int payloadLength() const { return length > DspFrame::itemBytes ? length - DspFrame::itemBytes : 0; }
    // Mode report (control 0x9F): the mode, then the four levels.
    std::uint8_t reportedMode() const { return data[0]; }
    std::uint8_t reportedLevel(int i) const { return i >= 0 && i < 4 ? data[1 + i] : 0; }
};

// Replies of the Orvo and Kesta aids: LEAD FE 68 control L data CS 16, where the checksum
// sums 68, control, L and the data.
class DspReply {
public:
    static constexpr std::uint8_t lead = 0x00;
    static constexpr std::uint8_t modeReportControl = 0x9F;
    static constexpr int modeReportLength = 5;
    static constexpr int framingBytes = 7;
    static constexpr int maxReplyBytes = framingBytes + 255;

    static bool isSuccess(std::uint8_t control) { return (control & 0xF0) == 0x90; }
    static bool isItemReply(std::uint8_t control) { return control == 0x91; }
    static bool isModeReport(std::uint8_t control) { return control == modeReportControl; }
    static bool isAcknowledgement(std::uint8_t control) {
        return isSuccess(control) && !isItemReply(control) && !isModeReport(control);
    }
    static bool isDspError(std::uint8_t control) { return (control & 0xF0) == 0xD0; }

    // Checks all bytes received in the exchange so far as one reply. On Good, DspError and
    // Unexpected the item holds the reply.
    static int decode(const std::uint8_t* data, int count, ReplyItem& item);
    // True when the item answers the request: a read takes its item reply (a mode-selection
    // read also a mode report), a write or command an acknowledgement; the item, where the
    // reply names one, is the request's.
    static bool answers(const ReplyItem& item, const FrameRecord& request);
    // decode, then a good or error reply that does not answer the request is Unexpected.
    static int decodeFor(const FrameRecord& request, const std::uint8_t* data, int count, ReplyItem& item);

    // The reply bytes with control and data (DI0, DI1, payload); empty above 255 data bytes.
    static std::vector<std::uint8_t> replyBytes(std::uint8_t control, const std::vector<std::uint8_t>& data);
    static std::vector<std::uint8_t> modeReport(std::uint8_t mode, const std::uint8_t (&levels)[4]);
};

} // namespace protocol
