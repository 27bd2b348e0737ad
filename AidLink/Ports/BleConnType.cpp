#include "AidLink/Ports/BleConnType.h"

namespace SerialPort {

BleConnType& BleConnType::getInstance() {
    static BleConnType instance;
    return instance;
}

} // namespace SerialPort
