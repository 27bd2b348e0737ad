#include "AidLink/BLE/AT/ATSetting.h"

#include "Tools/Tools/Log.h"

namespace SerialPort::AT {

namespace {

constexpr int kMinPauseMs = 100;
constexpr size_t kMinReplyChars = 10;

// The command text of setting codes 0 to 3.
constexpr const char* kSettingCommands[] = {
    "AT+SET_WAYWN0006",
    "AT+NOTIFY_ON0008",
    "AT+SET_WAYWN000B",
    "AT+NOTIFY_ON000D",
};
constexpr int kSettingCount = sizeof kSettingCommands / sizeof kSettingCommands[0];

bool has(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

} // namespace

ATSetting::ATSetting(SerialPortTools port, int code, const char* text) : ATBase(std::move(port), text), code_(code) {}

int ATSetting::buildCmd() {
    setCmd(code_ >= 0 && code_ < kSettingCount ? kSettingCommands[code_] : "");
    return 0;
}

int ATSetting::getReceiveIntervalTime() { return receiveIntervalAtLeast(kMinPauseMs); }

int ATSetting::receiveHandle(const char* data, int len) {
    appendText(data, len);
    filterHandle();
    if (response_.size() < kMinReplyChars) return 0;
    LOG_DEBUG("receive length:{}:{}", response_.size(), response_);
    if (has(response_, "OK+DATA-OK") || has(response_, "OK+SEND-OK")) {
        done_ = true;
        status_ = handle_success;
    } else if (has(response_, "OK+DATA-ER") || has(response_, "OK+SEND-ER")) {
        done_ = true;
    }
    return 0;
}

} // namespace SerialPort::AT
