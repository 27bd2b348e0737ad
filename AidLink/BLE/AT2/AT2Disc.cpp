/*
 * Sends the disconnect command for one ear and collects text over several reads until that ear's
 * link-lost record is complete. Only then is the channel marked as disconnected and the exchange
 * ended.
 */
#include "AidLink/BLE/AT2/AT2Disc.h"

#include "AidLink/BLE/BleFactoryChannel.h"
#include "Tools/Tools/Log.h"
#include "Tools/Tools/StringTools.h"

namespace SerialPort::AT2 {

namespace {

constexpr size_t kMinReplyChars = 8;
constexpr size_t kLostRecordChars = 21;

} // namespace

AT2Disc::AT2Disc(SerialPortTools port, int channel) : ATDisc(std::move(port), channel) {}

int AT2Disc::buildCmd() {
    setCmd(("AT+DISC" + std::to_string(channel_)).c_str());
    return 0;
}

// Returning 0 with done_ unset keeps the text gathered so far, so a record split between reads is
// joined here.
int AT2Disc::receiveHandle(const char* data, int len) {
    appendText(data, len);
    filterHandle();
    LOG_DEBUG("receive length:{}:{}", response_.size(), response_);
    if (response_.size() < kMinReplyChars) return 0;
    const std::string echo = "OK+DISC" + std::to_string(channel_);
    if (response_.find(echo) != std::string::npos) response_ = StringTools::replaceAll(response_, echo, "");
    // The channel digit is part of the search text, so the other ear's record does not end this
    // exchange. With 5 stray characters in front, 26 are needed.
    const size_t at = response_.find("OK+LOST" + std::to_string(channel_));
    // The whole record from its own start, not 21 characters in all.
    if (at == std::string::npos || response_.size() - at < kLostRecordChars) return 0;
    BleFactoryChannel::getInstance().setChannel(channel_, 0);
    // The answer is cut to the record itself, without text before or behind it.
    response_ = response_.substr(at, kLostRecordChars);
    done_ = true;
    status_ = handle_success;
    return 0;
}

} // namespace SerialPort::AT2
