#pragma once
#include "AidLink/BLE/BleFactory.h"

namespace SerialPort {

// The wired mode (connection type 0): only DSP data and the upload listener reach the
// aid; close, connect and disconnect are the base ones.
class BleWiredFactory : public BleFactory {
public:
    ATBase* createBusiness(int business, int channel, const char* text) override;
};

} // namespace SerialPort
