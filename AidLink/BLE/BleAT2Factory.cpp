#include "AidLink/BLE/BleAT2Factory.h"

#include "AidLink/BLE/AT/ATClass.h"
#include "AidLink/BLE/BusinessType.h"

namespace SerialPort {

// The probe is shared with the first dialect; codes without a command of this dialect
// answer "No such business".
ATBase* BleAT2Factory::createBusiness(int business, int, const char*) {
    switch (business) {
    case enum_at_at:
        return new AT::ATClass(serialPort_);
    default:
        return nullptr;
    }
}

} // namespace SerialPort
