#pragma once
#include "AidLink/BLE/AT/ATDisc.h"

namespace SerialPort::AT2 {

// Disconnects one ear: "AT+DISC" + channel. The dongle may echo "OK+DISC<ch>" and then
// reports the 21-byte link-lost record of that ear, which is the answer.
class AT2Disc : public AT::ATDisc {
public:
    AT2Disc(SerialPortTools port, int channel);

    using ATBase::receiveHandle;
    int buildCmd() override;
    int receiveHandle(const char* data, int len) override;
};

} // namespace SerialPort::AT2
