#include "AidLink/BLE/AT2/AT2Receive.h"

#include "AidLink/BLE/AT2/AT2Dialect.h"
#include "AidLink/BLE/BleFactoryChannel.h"
#include "AidLink/BLE/LostNotice.h"
#include "AidLink/Protocol/ProtocolChipFactory.h"
#include "Tools/Tools/Log.h"
#include "Tools/Tools/StringTools.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace SerialPort::AT2 {

namespace {

constexpr char kLostHead[] = "OK+LOST";
constexpr size_t kLostHeadBytes = sizeof kLostHead - 1;
constexpr size_t kLostRecordBytes = 21;
constexpr int kMinHeldBytes = 11;
constexpr int kDecodeComplete = 0;

} // namespace

AT2Receive::AT2Receive(SerialPortTools port) : ATReceive(std::move(port)) {}

void AT2Receive::dropHeld(size_t bytes) {
    const size_t held = static_cast<size_t>(received_);
    bytes = std::min(bytes, held);
    std::memmove(raw_, raw_ + bytes, held - bytes);
    std::memset(raw_ + held - bytes, 0, bytes);
    received_ = static_cast<int>(held - bytes);
}

bool AT2Receive::takeRecord() {
    const size_t held = static_cast<size_t>(received_);
    if (held >= kLostHeadBytes && std::memcmp(raw_, kLostHead, kLostHeadBytes) == 0) {
        if (held < kLostRecordBytes) return false;
        const int channel = raw_[kLostHeadBytes] - '0';
        dropHeld(kLostRecordBytes);
        if (channel != 0 && channel != 1) return true;
        BleFactoryChannel::getInstance().setChannel(channel, 0);
        LostNotice::post(channel);
        lost_.insert(channel);
        recognised_ = true;
        return true;
    }
    AT2Dialect::Record record;
    try {
        if (!AT2Dialect::parseReply(raw_, held, record)) return false;
    } catch (const std::invalid_argument&) {
        LOG_WARN("Upload record without a length:{}", StringTools::toHexString(raw_, static_cast<int>(held)));
        dropHeld(kLostHeadBytes);
        return true;
    }
    const uint8_t* payload = raw_ + record.payloadAt;
    const int length = static_cast<int>(record.length);
    LOG_DEBUG(" DSP receive:{}", StringTools::toHexString(payload, length));
    char* text = nullptr;
    if (factory_->responseHandle(payload, length, text, 0) == kDecodeComplete) {
        uploaded_ = text ? text : "";
        recognised_ = true;
    }
    std::free(text);
    dropHeld(record.total);
    return true;
}

int AT2Receive::receiveHandle(const char* data, int len) {
    LOG_DEBUG("receive length:{}", len);
    const int limit = std::min(factory_->getMaxLength(), kRawAreaBytes);
    const int kept = std::clamp(len, 0, std::max(limit - received_, 0));
    if (kept > 0) {
        std::memcpy(raw_ + received_, data, static_cast<size_t>(kept));
        received_ += kept;
    }
    if (received_ < kMinHeldBytes) return 0;
    for (;;) {
        const size_t held = static_cast<size_t>(received_);
        const size_t start = AT2Dialect::findRecord(raw_, held, true);
        if (start == held) {
            // Unrecognised bytes are dropped.
            dropHeld(held);
            break;
        }
        dropHeld(start);
        if (!takeRecord()) break;
    }
    if (!recognised_) return 0;
    if (!lost_.empty()) {
        std::string channels;
        for (int channel : lost_)
            channels += (channels.empty() ? "" : ",") + std::to_string(channel);
        response_ = R"({"channel":[)" + channels + R"(],"busiType":"Lost"})";
    } else {
        response_ = uploaded_;
    }
    done_ = true;
    status_ = handle_success;
    return 0;
}

} // namespace SerialPort::AT2
