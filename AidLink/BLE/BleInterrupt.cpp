#include "AidLink/BLE/BleInterrupt.h"

namespace SerialPort {

BleInterrupt& BleInterrupt::getInstance() {
    static BleInterrupt instance;
    return instance;
}

} // namespace SerialPort
