#include "AidLink/BLE/BleWiredFactory.h"

#include "AidLink/BLE/AT/ATData.h"
#include "AidLink/BLE/AT/ATReceive.h"
#include "AidLink/BLE/BusinessType.h"

namespace SerialPort {

ATBase* BleWiredFactory::createBusiness(int business, int channel, const char* text) {
    switch (business) {
    case enum_at_data:
        return new AT::ATData(serialPort_, channel, text);
    case enum_at_ble_upload:
        return new AT::ATReceive(serialPort_);
    default:
        return nullptr;
    }
}

} // namespace SerialPort
