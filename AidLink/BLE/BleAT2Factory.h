#pragma once
#include "AidLink/BLE/BleFactory.h"

namespace SerialPort {

// The second dongle dialect (connection type 2). Close, connect and disconnect hold the
// factory lock for their whole run; closing asks each ear's state and disconnects the ones
// that are up; a connect that succeeds starts the upload poller once.
class BleAT2Factory : public BleFactory {
public:
    ATBase* createBusiness(int business, int channel, const char* text) override;
    void close(char*& response) override;
    void conn(int channel, char*& response, const char* text, int mode) override;
    void disc(int channel, char*& response, bool checkFirst) override;
};

} // namespace SerialPort
