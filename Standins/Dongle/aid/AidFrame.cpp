/*
 * Checks and takes apart request frames, and builds the replies and mode reports that go back. A
 * stream is first cut to length with requestLength, then parseRequest verifies the whole frame,
 * and itemReply answers with the request's own DI0 and DI1. The functions keep no state, and both
 * directions share checkSum, though its first index differs because a reply has a lead byte in
 * front.
 */
#include "Standins/Dongle/aid/AidFrame.h"

namespace Standins {

namespace {

// Request: start, head, control, L, then L bytes, checksum, end.
constexpr std::size_t requestLengthAt = 3;
constexpr std::size_t requestItemAt = 4;
constexpr std::size_t requestFramingBytes = 6;
constexpr std::size_t itemBytes = 2;
// Reply: lead, start, head, control, L, then L bytes, checksum, end.
constexpr std::size_t replySumFrom = 2;
constexpr std::size_t replyFramingBytes = 7;

// The length goes into one byte, so data must not exceed 255 bytes; itemReply ensures this with
// its limit of 253 plus the two item bytes.
Bytes reply(std::uint8_t control, const Bytes& data) {
    Bytes out{AidFrame::lead, AidFrame::start, AidFrame::head, control, static_cast<std::uint8_t>(data.size())};
    out.insert(out.end(), data.begin(), data.end());
    // Must run before the end byte is added, as the sum covers everything in out from head
    // onwards.
    out.push_back(AidFrame::checkSum(out, replySumFrom, out.size()));
    out.push_back(AidFrame::end);
    return out;
}

} // namespace

// Example: FE 68 11 02 00 04 7F 16 has L = 2, so 8 bytes in all and the checksum at index 6: 68 +
// 11 + 02 + 00 + 04 = 7F. On failure out is left untouched.
bool AidFrame::parseRequest(const Bytes& bytes, AidRequest& out) {
    if (bytes.size() < requestFramingBytes + itemBytes || !startsRequest(bytes)) return false;
    const std::size_t length = bytes[requestLengthAt];
    // L counts DI0 and DI1 too, so it runs from 2 to 58. The size must match exactly; trailing
    // bytes make the frame invalid.
    if (length < itemBytes || length > itemBytes + maxPayloadBytes || bytes.size() != length + requestFramingBytes)
        return false;
    const std::size_t sumAt = requestItemAt + length;
    if (bytes[sumAt + 1] != end || bytes[sumAt] != checkSum(bytes, 1, sumAt)) return false;
    out.control = bytes[2];
    out.DI0 = bytes[requestItemAt];
    out.DI1 = bytes[requestItemAt + 1];
    out.payload.assign(bytes.begin() + static_cast<std::ptrdiff_t>(requestItemAt + itemBytes),
                       bytes.begin() + static_cast<std::ptrdiff_t>(sumAt));
    return true;
}

std::size_t AidFrame::requestLength(const Bytes& pending) {
    // Four bytes are needed before L can be read. Neither L's limit nor the checksum is tested
    // here; a bad frame is still measured by its L and left for parseRequest to reject.
    if (pending.size() <= requestLengthAt || !startsRequest(pending)) return 0;
    const std::size_t length = pending[requestLengthAt] + requestFramingBytes;
    return pending.size() >= length ? length : 0;
}

bool AidFrame::startsRequest(const Bytes& bytes) { return bytes.size() >= 2 && bytes[0] == start && bytes[1] == head; }

Bytes AidFrame::itemReply(std::uint8_t control, const AidRequest& request, const Bytes& payload) {
    if (payload.size() > maxReplyPayloadBytes) return {};
    Bytes data{request.DI0, request.DI1};
    data.insert(data.end(), payload.begin(), payload.end());
    return reply(control, data);
}

Bytes AidFrame::modeReport(std::uint8_t mode, const std::array<std::uint8_t, 4>& levels) {
    return reply(modeReportControl, {mode, levels[0], levels[1], levels[2], levels[3]});
}

// Keeps the low four bits of the request control: 11 gives 91, 14 gives 94, and errorControl turns
// 11 into D1.
std::uint8_t AidFrame::successControl(std::uint8_t requestControl) {
    return static_cast<std::uint8_t>(0x90 | (requestControl & 0x0F));
}

std::uint8_t AidFrame::errorControl(std::uint8_t requestControl) {
    return static_cast<std::uint8_t>(0xD0 | (requestControl & 0x0F));
}

std::uint8_t AidFrame::checkSum(const Bytes& bytes, std::size_t first, std::size_t last) {
    unsigned sum = 0;
    for (std::size_t i = first; i < last && i < bytes.size(); ++i)
        sum += bytes[i];
    return static_cast<std::uint8_t>(sum & 0xFF);
}

void AidFrame::resum(Bytes& reply) {
    // Also protects the subtraction below from wrapping on an empty reply.
    if (reply.size() < replyFramingBytes) return;
    reply[reply.size() - 2] = checkSum(reply, replySumFrom, reply.size() - 2);
}

} // namespace Standins
