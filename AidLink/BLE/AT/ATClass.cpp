#include "AidLink/BLE/AT/ATClass.h"

namespace SerialPort::AT {

namespace {

constexpr size_t kMinReplyChars = 2;

} // namespace

ATClass::ATClass(SerialPortTools port) : ATBase(std::move(port)) {}

int ATClass::buildCmd() {
    setCmd("AT");
    return 0;
}

int ATClass::receiveHandle(const char* data, int len) {
    appendText(data, len);
    filterHandle();
    if (response_.size() < kMinReplyChars) return 0;
    done_ = true;
    if (response_.find("OK") != std::string::npos) status_ = handle_success;
    return 0;
}

} // namespace SerialPort::AT
