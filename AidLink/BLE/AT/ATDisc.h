#pragma once
#include "AidLink/BLE/ATBase.h"

namespace SerialPort::AT {

// Disconnects: the first dialect's "AT" drops every link, and the dongle reports
// "OK+LOST"; both ears then count as disconnected, whichever channel asked.
class ATDisc : public ATBase {
public:
    ATDisc(SerialPortTools port, int channel);

    using ATBase::receiveHandle;
    int buildCmd() override;
    int getReceiveIntervalTime() override;
    int receiveHandle(const char* data, int len) override;
    void responseTimeOutHandle(char*& out) override;
};

} // namespace SerialPort::AT
