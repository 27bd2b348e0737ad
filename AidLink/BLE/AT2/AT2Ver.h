#pragma once
#include "AidLink/BLE/AT/ATVer.h"

namespace SerialPort::AT2 {

// The dongle's version: "AT+VER?", answered "OK+Get:" + version + CR LF.
class AT2Ver : public AT::ATVer {
public:
    explicit AT2Ver(SerialPortTools port);

    int buildCmd() override;
};

} // namespace SerialPort::AT2
