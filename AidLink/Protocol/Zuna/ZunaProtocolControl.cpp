#include "AidLink/Protocol/Zuna/ZunaProtocolControl.h"

#include "Platform/Clock.h"
#include "Tools/Tools/StringTools.h"

#include <string>

namespace protocol {
namespace Zuna {

namespace {

constexpr std::uint32_t kCommandPauseMs = 100;
constexpr std::uint8_t kNoCommand = 0xFF;

// Two upper-case digits per byte, no separators.
std::string upperHex(const std::uint8_t* bytes, int count) {
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    for (int i = 0; i < count; ++i) {
        text.push_back(digits[bytes[i] >> 4]);
        text.push_back(digits[bytes[i] & 0x0F]);
    }
    return text;
}

} // namespace

ZunaProtocolControl::ZunaProtocolControl(const char* request) : ZunaProtocolBase(request) {}

int ZunaProtocolControl::load() {
    rapidjson::Document doc;
    if (parseRequest(doc)) command_ = hexByte(doc, "DI0", kNoCommand);
    return 0;
}

int ZunaProtocolControl::coreHandle(std::uint8_t* out) {
    Platform::sleepMs(kCommandPauseMs);
    ZunaFrameRecord record;
    record.count = 1;
    record.payload[0] = command_;
    return buildFrame(record, out);
}

int ZunaProtocolControl::dspDecode(const std::uint8_t* data, int length) {
    ZunaFrameRecord reply;
    // The identifier, then the status byte.
    if (checkFrame(command_, data, length, reply) != frameGood || reply.count < 2 || reply.payload[1] != 0) {
        status_ = SerialPort::handle_none;
        return 1;
    }
    if (command_ == infoCommand) response_ = upperHex(reply.payload + 2, static_cast<int>(reply.count) - 2);
    status_ = SerialPort::handle_success;
    return 0;
}

void ZunaProtocolControl::responseHandle(char*& text) {
    StringTools::copyToBuffer(response_.c_str(), text);
    Platform::sleepMs(kCommandPauseMs);
}

} // namespace Zuna
} // namespace protocol
