#include "AidLink/BLE/AT/ATConn.h"

#include "AidLink/BLE/BleFactoryChannel.h"
#include "AidLink/Data/DataHelper.h"
#include "Tools/Tools/Log.h"
#include "Tools/Tools/StringTools.h"

namespace SerialPort::AT {

namespace {

constexpr int kMinPauseMs = 1000;
constexpr size_t kMinReplyChars = 8;
constexpr size_t kMinConnectedChars = 20;
constexpr const char* kAcceptedHead = "OK+CONNA";
constexpr const char* kConnectedHead = "OK+CONN:";
constexpr const char* kErrorHead = "OK+CONNE";
constexpr const char* kFailedHead = "OK+CONNF";

bool has(const std::string& text, const char* head) { return text.find(head) != std::string::npos; }

} // namespace

ATConn::ATConn(SerialPortTools port, int channel, const char* text) : ATBase(std::move(port), channel, text) {
    timeOut_ = DataHelper::getInstance().getATConnTimeOut();
}

int ATConn::buildCmd() {
    setCmd(("AT+CO" + std::to_string(channel_)).c_str());
    return 0;
}

int ATConn::getReceiveIntervalTime() { return receiveIntervalAtLeast(kMinPauseMs); }

int ATConn::receiveHandle(const char* data, int len) {
    appendText(data, len);
    filterHandle();
    if (response_.size() < kMinReplyChars) return 0;
    LOG_DEBUG("receive length:{}:{}", response_.size(), response_);
    if (has(response_, kAcceptedHead)) response_ = StringTools::replaceAll(response_, kAcceptedHead, "");
    if (has(response_, kConnectedHead)) {
        if (response_.size() < kMinConnectedChars) return 0;
        BleFactoryChannel::getInstance().setChannel(channel_, 1);
        done_ = true;
        status_ = handle_success;
    } else if (has(response_, kErrorHead) || has(response_, kFailedHead)) {
        done_ = true;
    }
    return 0;
}

} // namespace SerialPort::AT
