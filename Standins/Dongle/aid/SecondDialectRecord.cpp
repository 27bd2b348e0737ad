/*
 * Cuts, checks and builds the text-headed records that carry one channel's traffic between host
 * and dongle. serve ties the parts together: the framer asks requestLength how many pending bytes
 * form a record, startsRequestFor claims the bytes for the channel, and parseRequest checks them
 * in full before the answer callback sees them. Replies are built by replyTo, which picks the
 * prefix and leaves the head to wrap. Nothing is kept between calls apart from the channel and the
 * callbacks that the registered handlers hold.
 */
#include "Standins/Dongle/aid/SecondDialectRecord.h"

#include "Standins/Dongle/DongleEmulator.h"

#include <algorithm>

namespace Standins {

namespace {

// "AT+DATA" and the channel digit, then ":".
constexpr std::size_t headBytes = 9;

bool startsWithHead(const Bytes& bytes, std::string_view prefix, int channel) {
    const std::string head = std::string(prefix) + std::to_string(channel) + ":";
    return bytes.size() >= head.size() && std::equal(head.begin(), head.end(), bytes.begin());
}

std::string_view requestPrefix(const Bytes& bytes, int channel) {
    for (std::string_view prefix : {SecondDialectRecord::dataRequest, SecondDialectRecord::pcdaRequest})
        if (startsWithHead(bytes, prefix, channel)) return prefix;
    return {};
}

// Reads the length field behind the head: its value and where the body starts; false while
// the field is incomplete or not a canonical decimal number.
bool readLength(const Bytes& bytes, std::size_t& value, std::size_t& bodyAt) {
    value = 0;
    for (std::size_t at = headBytes; at < bytes.size(); ++at) {
        const std::size_t digits = at - headBytes;
        if (bytes[at] == ':') {
            bodyAt = at + 1;
            return digits > 0 && value > 0;
        }
        // A fourth digit ends the scan, so the value stays at or below 999. A digit after a zero
        // is refused too: "05" fails here, "0:" at the colon above. "AT+DATA0:128:" gives value
        // 128 and bodyAt 13.
        if (bytes[at] < '0' || bytes[at] > '9' || digits == SecondDialectRecord::maxLengthDigits ||
            (digits > 0 && value == 0))
            return false;
        value = value * 10 + static_cast<std::size_t>(bytes[at] - '0');
    }
    return false;
}

} // namespace

std::size_t SecondDialectRecord::requestLength(const Bytes& pending, int channel) {
    std::size_t length = 0;
    std::size_t bodyAt = 0;
    if (requestPrefix(pending, channel).empty() || !readLength(pending, length, bodyAt)) return 0;
    // Missing body bytes give 0 just as a bad head does, so the caller can't tell the two apart. A
    // 5-byte body behind "AT+DATA0:5:" needs 11 + 5 = 16 bytes.
    return pending.size() >= bodyAt + length ? bodyAt + length : 0;
}

bool SecondDialectRecord::parseRequest(const Bytes& bytes, int channel, SecondDialectRecord& out) {
    const std::string_view prefix = requestPrefix(bytes, channel);
    std::size_t length = 0;
    std::size_t bodyAt = 0;
    // The size must match exactly, so trailing bytes fail as well. out is written only after this
    // check and keeps its old content on failure.
    if (prefix.empty() || !readLength(bytes, length, bodyAt) || bytes.size() != bodyAt + length) return false;
    out.prefix = std::string(prefix);
    out.channel = channel;
    out.body.assign(bytes.begin() + static_cast<std::ptrdiff_t>(bodyAt), bytes.end());
    return true;
}

Bytes SecondDialectRecord::replyTo(const SecondDialectRecord& request, const Bytes& body) {
    return wrap(request.prefix == pcdaRequest ? pcdaReply : dataReply, request.channel, body);
}

Bytes SecondDialectRecord::wrap(std::string_view prefix, int channel, const Bytes& body) {
    Bytes out = bytesOf(std::string(prefix) + std::to_string(channel) + ":" + std::to_string(body.size()) + ":");
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

bool SecondDialectRecord::startsRequestFor(const Bytes& bytes, int channel) {
    for (std::string_view prefix : {dataRequest, pcdaRequest}) {
        // The ":" is left out on purpose of the match: a record with a damaged length is still
        // claimed here and then turned down by parseRequest.
        const std::string head = std::string(prefix) + std::to_string(channel);
        if (bytes.size() >= head.size() && std::equal(head.begin(), head.end(), bytes.begin())) return true;
    }
    return false;
}

void SecondDialectRecord::serve(DongleEmulator& emulator, int channel, std::function<void()> refused,
                                std::function<Reply(const SecondDialectRecord&)> answer) {
    emulator.addFramer([channel](const Bytes& pending) { return requestLength(pending, channel); });
    emulator.onCompute([channel](const Bytes& bytes) { return startsRequestFor(bytes, channel); },
                       [channel, refused = std::move(refused), answer = std::move(answer)](const Bytes& bytes) {
                           SecondDialectRecord record;
                           if (!parseRequest(bytes, channel, record)) {
                               refused();
                               return Reply::drop();
                           }
                           return answer(record);
                       });
}

} // namespace Standins
