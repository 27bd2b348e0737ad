#pragma once
#include "Standins/Dongle/Reply.h"

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace Standins {

class DongleEmulator;

// A data record of the second dialect: prefix, channel digit, ":", length in decimal, ":",
// then that many bytes. The host sends "AT+DATA" (or "AT+PCDA") with a DSP frame; the dongle
// answers "OK+DATA" (or "OK+PCDA") with what the aid sent.
struct SecondDialectRecord {
    static constexpr std::string_view dataRequest = "AT+DATA";
    static constexpr std::string_view pcdaRequest = "AT+PCDA";
    static constexpr std::string_view dataReply = "OK+DATA";
    static constexpr std::string_view pcdaReply = "OK+PCDA";
    static constexpr int maxLengthDigits = 3;

    std::string prefix;
    int channel = 0;
    Bytes body;

    // Length of the request record for `channel` at the start of pending, once all of it is
    // there; 0 otherwise (also for a record whose length field is not 1-3 digits without a
    // leading zero).
    static std::size_t requestLength(const Bytes& pending, int channel);
    // True when bytes start like a request record for `channel` ("AT+DATA" or "AT+PCDA" and
    // the channel digit), well-formed or not: such bytes are that ear's aid's.
    static bool startsRequestFor(const Bytes& bytes, int channel);
    // True when bytes are exactly one request record for `channel`.
    static bool parseRequest(const Bytes& bytes, int channel, SecondDialectRecord& out);
    // The dongle's answer to a request record: the reply prefix that mirrors its own.
    static Bytes replyTo(const SecondDialectRecord& request, const Bytes& body);
    static Bytes wrap(std::string_view prefix, int channel, const Bytes& body);

    // Serves `channel`'s request records on the emulator: each one that parses goes to answer;
    // one that does not is counted by refused and dropped.
    static void serve(DongleEmulator& emulator, int channel, std::function<void()> refused,
                      std::function<Reply(const SecondDialectRecord&)> answer);
};

} // namespace Standins
