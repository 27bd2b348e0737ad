/*
 * Maps a setting code to its command text and waits for the dongle's confirmation. Text is
 * gathered over several reads, and either reply marker completes the exchange.
 */
#include "AidLink/BLE/AT2/AT2Setting.h"

#include "Tools/Tools/Log.h"

namespace SerialPort::AT2 {

namespace {

constexpr size_t kMinReplyChars = 7;
constexpr int kFirstCode = 4;

// The command text of setting codes 4 to 8.
constexpr const char* kSettingCommands[] = {"AT+COMI", "AT+COMA", "AT+COLA", "AT+COSU", "AT+SCNT"};
constexpr int kSettingCount = sizeof kSettingCommands / sizeof kSettingCommands[0];

} // namespace

AT2Setting::AT2Setting(SerialPortTools port, int code, const char* text) : ATSetting(std::move(port), code, text) {}

int AT2Setting::buildCmd() {
    const int index = code_ - kFirstCode;
    // The table is indexed by code - 4, so its order matters: 4 gives "AT+COMI", 8 gives
    // "AT+SCNT". Other codes leave the command text empty.
    setCmd(index >= 0 && index < kSettingCount ? kSettingCommands[index] : "");
    return 0;
}

int AT2Setting::receiveHandle(const char* data, int len) {
    appendText(data, len);
    filterHandle();
    if (response_.size() < kMinReplyChars) return 0;
    LOG_DEBUG("receive :{}", response_);
    // The marker is only looked for, not removed, so it stays in response_.
    if (response_.find("OK+Get:") != std::string::npos || response_.find("OK+Set:") != std::string::npos) {
        done_ = true;
        status_ = handle_success;
    }
    return 0;
}

} // namespace SerialPort::AT2
