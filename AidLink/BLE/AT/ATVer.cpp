#include "AidLink/BLE/AT/ATVer.h"

#include "Tools/Tools/Log.h"

#include <algorithm>

namespace SerialPort::AT {

namespace {

constexpr int kMinPauseMs = 100;
constexpr char kVersionHead[] = "OK+Get:";
constexpr size_t kVersionHeadChars = sizeof kVersionHead - 1;

} // namespace

ATVer::ATVer(SerialPortTools port) : ATBase(std::move(port)) {}

int ATVer::buildCmd() {
    setCmd("AT+VERS?");
    return 0;
}

int ATVer::getReceiveIntervalTime() { return receiveIntervalAtLeast(kMinPauseMs); }

int ATVer::receiveHandle(const char* data, int len) {
    appendText(data, len);
    const size_t head = response_.find(kVersionHead);
    if (head == std::string::npos) return 0;
    const size_t start = head + kVersionHeadChars;
    const size_t end = response_.find("\r\n", start);
    if (end == std::string::npos) return 0;
    LOG_INFO(" DSP receive Str:{}", response_.substr(start));
    done_ = true;
    response_ = response_.substr(start, std::min(end - start, kMaxVersionChars));
    status_ = handle_success;
    return 0;
}

} // namespace SerialPort::AT
