#pragma once
#include "AidLink/BLE/AT/ATConn.h"

namespace SerialPort::AT2 {

// Connects an ear: "AT+CONN" + channel + ":" + the host's text (the aid's address). The
// dongle answers "OK+CONN<ch>A" (any number of times), then "OK+CONN<ch>S" when the link
// is up, or refuses with "OK+CONN<ch>E", "...F" or "...N".
class AT2Conn : public AT::ATConn {
public:
    AT2Conn(SerialPortTools port, int channel, const char* text);

    using ATBase::receiveHandle;
    int buildCmd() override;
    int receiveHandle(const char* data, int len) override;
};

} // namespace SerialPort::AT2
