#pragma once
#include "AidLink/BLE/ATBase.h"

namespace SerialPort::AT {

// One of the four dongle settings (codes 0-3) + the host's text; the dongle answers
// "OK+DATA-OK" / "OK+SEND-OK", or refuses with "OK+DATA-ER" / "OK+SEND-ER".
class ATSetting : public ATBase {
public:
    ATSetting(SerialPortTools port, int code, const char* text);

    using ATBase::receiveHandle;
    int buildCmd() override;
    int getReceiveIntervalTime() override;
    int receiveHandle(const char* data, int len) override;

protected:
    int code_;
};

} // namespace SerialPort::AT
