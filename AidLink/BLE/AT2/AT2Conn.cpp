#include "AidLink/BLE/AT2/AT2Conn.h"

#include "AidLink/BLE/BleFactoryChannel.h"
#include "Tools/Tools/Log.h"
#include "Tools/Tools/StringTools.h"

namespace SerialPort::AT2 {

namespace {

constexpr size_t kMinReplyChars = 8;
constexpr const char* kRefusals[] = {"E", "F", "N"};

} // namespace

AT2Conn::AT2Conn(SerialPortTools port, int channel, const char* text) : ATConn(std::move(port), channel, text) {}

int AT2Conn::buildCmd() {
    setCmd(("AT+CONN" + std::to_string(channel_) + ":").c_str());
    return 0;
}

int AT2Conn::receiveHandle(const char* data, int len) {
    appendText(data, len);
    filterHandle();
    if (response_.size() < kMinReplyChars) return 0;
    LOG_DEBUG("receive :{}", response_);
    const std::string head = "OK+CONN" + std::to_string(channel_);
    const std::string accepted = head + "A";
    if (response_.find(accepted) != std::string::npos) response_ = StringTools::replaceAll(response_, accepted, "");
    if (response_.find(head + "S") != std::string::npos) {
        done_ = true;
        status_ = handle_success;
        BleFactoryChannel::getInstance().setChannel(channel_, 1);
        return 0;
    }
    for (const char* refusal : kRefusals) {
        if (response_.find(head + refusal) == std::string::npos) continue;
        response_ = head + refusal;
        done_ = true;
        return 0;
    }
    return 0;
}

} // namespace SerialPort::AT2
