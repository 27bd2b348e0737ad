#pragma once
#include "AidLink/BLE/AT/ATSetting.h"

namespace SerialPort::AT2 {

// One of the five dongle settings (codes 4-8) + the host's text; the dongle answers
// "OK+Set:" + the text, or "OK+Get:" + the value when no text was given.
class AT2Setting : public AT::ATSetting {
public:
    AT2Setting(SerialPortTools port, int code, const char* text);

    using ATBase::receiveHandle;
    int buildCmd() override;
    int receiveHandle(const char* data, int len) override;
};

} // namespace SerialPort::AT2
