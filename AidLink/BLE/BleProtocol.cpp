#include "AidLink/BLE/BleProtocol.h"

#include "Tools/Tools/JsonParser.h"
#include "Tools/Tools/JsonTools.h"

#include <algorithm>
#include <cstring>

namespace SerialPort {

namespace {

constexpr uint8_t kAbsentKey = 0xFF;

// A request that parses but is not an object reads as one without keys.
bool parseRequest(rapidjson::Document& doc, const std::string& request) {
    return JsonParser::parse(doc, request.c_str(), request.size());
}

} // namespace

BleProtocol::BleProtocol() = default;

BleProtocol::~BleProtocol() = default;

int BleProtocol::getStatus() { return status_; }

uint8_t BleProtocol::getChannel() { return channel_; }

void BleProtocol::setChannel(int channel) { channel_ = static_cast<uint8_t>(channel); }

void BleProtocol::setRequest(const char* text) {
    request_ = text ? text : "";
    keys_ = RequestKeys{};
}

// The chip and protocol types are read once per request: the receive loop asks for them at
// every read.
const BleProtocol::RequestKeys& BleProtocol::requestKeys() {
    if (keys_.read) return keys_;
    keys_.read = true;
    rapidjson::Document doc;
    if (!parseRequest(doc, request_)) return keys_;
    keys_.parsed = true;
    keys_.chipType = JsonTools::getIntValue(doc, "chipType");
    keys_.hasProtocolType = JsonTools::findMember(doc, "protocolType") != nullptr;
    if (keys_.hasProtocolType) keys_.protocolType = JsonTools::getIntValue(doc, "protocolType");
    return keys_;
}

int BleProtocol::getMaxLength() { return maxLength_; }

void BleProtocol::setMaxLength(int length) { maxLength_ = std::clamp(length, 0, kRawAreaBytes); }

bool BleProtocol::isProtocolSend() { return protocolSend_; }

int BleProtocol::getChipType() { return requestKeys().chipType; }

int BleProtocol::getProtocolType() {
    const RequestKeys& keys = requestKeys();
    if (!keys.parsed) return 0;
    if (keys.hasProtocolType) protocolType_ = keys.protocolType;
    return protocolType_;
}

uint8_t BleProtocol::readHexKey(const char* key) {
    rapidjson::Document doc;
    if (!parseRequest(doc, request_) || !JsonTools::findMember(doc, key)) return kAbsentKey;
    return static_cast<uint8_t>(JsonTools::getHexValue(doc, key) & 0xFF);
}

uint8_t BleProtocol::getDI0() { return readHexKey("DI0"); }

uint8_t BleProtocol::getDI1() { return readHexKey("DI1"); }

void BleProtocol::setCmd(const char* text) { cmd_ = text ? text : ""; }

bool BleProtocol::isDone() { return done_; }

bool BleProtocol::isIdleEnd() { return false; }

bool BleProtocol::isUploadFilter() { return false; }

bool BleProtocol::isLostListen() { return false; }

int BleProtocol::getReceiveTime() { return elapsed_; }

int BleProtocol::appendRaw(const char* data, int len, int limit) {
    const int room = std::min(limit, kRawAreaBytes) - received_;
    const int kept = std::clamp(len, 0, std::max(room, 0));
    if (data && kept > 0) {
        std::memcpy(raw_ + received_, data, static_cast<size_t>(kept));
        received_ += kept;
        return kept;
    }
    return 0;
}

void BleProtocol::dropHeld(size_t bytes) {
    const size_t held = static_cast<size_t>(received_);
    bytes = std::min(bytes, held);
    std::memmove(raw_, raw_ + bytes, held - bytes);
    std::memset(raw_ + held - bytes, 0, bytes);
    received_ = static_cast<int>(held - bytes);
}

void BleProtocol::reset() {
    std::memset(frame_, 0, sizeof frame_);
    std::memset(raw_, 0, sizeof raw_);
    received_ = 0;
    status_ = handle_none;
    elapsed_ = 0;
    done_ = false;
    response_.clear();
}

} // namespace SerialPort
