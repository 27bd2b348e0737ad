#pragma once
#include "AidLink/BLE/ATBase.h"

namespace SerialPort::AT {

// The probe "AT": any reply of two characters or more ends it; "OK" in it is success.
class ATClass : public ATBase {
public:
    explicit ATClass(SerialPortTools port);

    using ATBase::receiveHandle;
    int buildCmd() override;
    int receiveHandle(const char* data, int len) override;
};

} // namespace SerialPort::AT
