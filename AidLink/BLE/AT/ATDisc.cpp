#include "AidLink/BLE/AT/ATDisc.h"

#include "AidLink/BLE/BleFactoryChannel.h"
#include "Tools/Tools/ResponseTools.h"

namespace SerialPort::AT {

namespace {

constexpr int kMinPauseMs = 100;
constexpr size_t kMinReplyChars = 7;

} // namespace

ATDisc::ATDisc(SerialPortTools port, int channel) : ATBase(std::move(port), channel, "") {}

int ATDisc::buildCmd() {
    setCmd("AT");
    return 0;
}

int ATDisc::getReceiveIntervalTime() { return receiveIntervalAtLeast(kMinPauseMs); }

int ATDisc::receiveHandle(const char* data, int len) {
    appendText(data, len);
    filterHandle();
    if (response_.size() < kMinReplyChars) return 0;
    if (response_.find("OK+LOST") == std::string::npos) return 0;
    done_ = true;
    status_ = handle_success;
    BleFactoryChannel& channels = BleFactoryChannel::getInstance();
    channels.setChannel(0, 0);
    channels.setChannel(1, 0);
    return 0;
}

void ATDisc::responseTimeOutHandle(char*& out) {
    ResponseTools::ErrorBLE(out, "No feedback is received from the serial port.");
}

} // namespace SerialPort::AT
