#pragma once
#include "AidLink/BLE/ATBase.h"

namespace SerialPort::AT {

// The dongle's version: "AT+VERS?", answered "OK+Get:" + version + CR LF.
class ATVer : public ATBase {
public:
    // The longest version text kept.
    static constexpr size_t kMaxVersionChars = 127;

    explicit ATVer(SerialPortTools port);

    using ATBase::receiveHandle;
    int buildCmd() override;
    int getReceiveIntervalTime() override;
    int receiveHandle(const char* data, int len) override;
};

} // namespace SerialPort::AT
