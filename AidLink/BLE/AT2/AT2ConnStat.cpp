#include "AidLink/BLE/AT2/AT2ConnStat.h"

#include "AidLink/BLE/BleFactoryChannel.h"
#include "Tools/Tools/Log.h"
#include "Tools/Tools/ResponseTools.h"

namespace SerialPort::AT2 {

namespace {

constexpr size_t kMinReplyChars = 9;
constexpr size_t kMinConnectedChars = 22;

} // namespace

AT2ConnStat::AT2ConnStat(SerialPortTools port, int channel) : ATBase(std::move(port), channel, "") {}

int AT2ConnStat::buildCmd() {
    setCmd(("AT+CON?" + std::to_string(channel_)).c_str());
    return 0;
}

int AT2ConnStat::receiveHandle(const char* data, int len) {
    appendText(data, len);
    filterHandle();
    if (response_.size() < kMinReplyChars) return 0;
    LOG_DEBUG("receive :{}", response_);
    const std::string head = "OK+CON" + std::to_string(channel_);
    if (response_.find(head + ":1") != std::string::npos) {
        if (response_.size() < kMinConnectedChars) return 0;
        done_ = true;
        BleFactoryChannel::getInstance().setChannel(channel_, 1);
        status_ = handle_success;
    } else if (response_.find(head + ":0") != std::string::npos) {
        done_ = true;
        reportedDown_ = true;
        BleFactoryChannel::getInstance().setChannel(channel_, 0);
    }
    return 0;
}

void AT2ConnStat::responseErrorHandle(char*& out) {
    if (reportedDown_) {
        ResponseTools::BleDisc(out, "The channel is disconnected. ");
    } else {
        ATBase::responseErrorHandle(out);
    }
}

} // namespace SerialPort::AT2
