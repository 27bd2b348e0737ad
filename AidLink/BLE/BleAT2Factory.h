#pragma once
#include "AidLink/BLE/BleFactory.h"

namespace SerialPort {

// The second dongle dialect (connection type 2).
class BleAT2Factory : public BleFactory {
public:
    ATBase* createBusiness(int business, int channel, const char* text) override;
};

} // namespace SerialPort
