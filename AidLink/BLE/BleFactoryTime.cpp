#include "AidLink/BLE/BleFactoryTime.h"

#include "AidLink/Data/DataHelper.h"
#include "Platform/Clock.h"

namespace SerialPort {

void BleFactoryTime::waitInterval() {
    std::lock_guard<std::recursive_mutex> lock(pacingLock_);
    int interval = DataHelper::getInstance().getRequestIntervalTime();
    const uint32_t last = lastRequestTick_.load();
    if (interval <= 0 || last == 0) return;
    // Tick differences are unsigned 32-bit, so the counter's wrap does not matter.
    while (interval > 0 && static_cast<uint32_t>(Platform::tickCount() - last) <= static_cast<uint32_t>(interval)) {
        Platform::sleepMs(static_cast<uint32_t>(interval / 10));
        interval = DataHelper::getInstance().getRequestIntervalTime();
    }
}

void BleFactoryTime::updateTime() {
    std::lock_guard<std::recursive_mutex> lock(pacingLock_);
    if (DataHelper::getInstance().getRequestIntervalTime() > 0) lastRequestTick_.store(Platform::tickCount());
}

} // namespace SerialPort
