#pragma once
#include "AidLink/BLE/ATBase.h"

namespace SerialPort::AT2 {

// Asks the dongle whether an ear's link is up: "AT+CON?" + channel, answered
// "OK+CON<ch>:1:" + address when it is, "OK+CON<ch>:0" when it is not (code 202).
class AT2ConnStat : public ATBase {
public:
    AT2ConnStat(SerialPortTools port, int channel);

    using ATBase::receiveHandle;
    bool isUploadFilter() override { return true; }
    int buildCmd() override;
    int receiveHandle(const char* data, int len) override;
    // 202 only when the dongle said the ear is down; any other failure keeps the base answer.
    void responseErrorHandle(char*& out) override;

private:
    bool reportedDown_ = false;
};

} // namespace SerialPort::AT2
