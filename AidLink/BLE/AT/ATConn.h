#pragma once
#include "AidLink/BLE/ATBase.h"

namespace SerialPort::AT {

// Connects an ear: "AT+CO" + channel + the host's text (the aid's address). The dongle
// answers "OK+CONNA" (any number of times) and then "OK+CONN:" + address, or refuses with
// "OK+CONNE" / "OK+CONNF".
class ATConn : public ATBase {
public:
    ATConn(SerialPortTools port, int channel, const char* text);

    using ATBase::receiveHandle;
    int buildCmd() override;
    int getReceiveIntervalTime() override;
    int receiveHandle(const char* data, int len) override;
};

} // namespace SerialPort::AT
