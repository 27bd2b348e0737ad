#pragma once
#include "AidLink/BLE/BleFactory.h"

#include <mutex>

namespace SerialPort {

// The first dongle dialect (connection type 1). Closing disconnects the ears first;
// a connect that succeeds is followed by the two dongle settings of its mode.
class BleAT1Factory : public BleFactory {
public:
    ATBase* createBusiness(int business, int channel, const char* text) override;
    void close(char*& response) override;
    void conn(int channel, char*& response, const char* text, int mode) override;

private:
    std::recursive_mutex closeLock_;
};

} // namespace SerialPort
