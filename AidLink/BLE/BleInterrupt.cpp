#include "AidLink/BLE/BleInterrupt.h"

#include "Platform/Clock.h"
#include "Tools/Data/GlobalConfig.h"
#include "Tools/Tools/Log.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace SerialPort {

namespace {

constexpr uint32_t kLateDrainPauseMs = 2;
constexpr const char* kScanEnd = "OK+SCANE";

// Ticks are 32-bit and wrap: the distance is taken unsigned, as the pacing does.
uint32_t since(int64_t stamp) { return Platform::tickCount() - static_cast<uint32_t>(stamp); }

} // namespace

BleInterrupt& BleInterrupt::getInstance() {
    static BleInterrupt instance;
    return instance;
}

void BleInterrupt::setInterrupt(bool value) {
    interrupt_.store(value);
    if (value) GlobalConfig::getInstance()->setValue(timeKey, static_cast<int64_t>(Platform::tickCount()));
}

void BleInterrupt::drain(SerialPortTools& port, int64_t stamp) {
    LOG_ERROR("Resolve the previous interrupt event starting......");
    uint32_t diff = since(stamp);
    LOG_ERROR("time,current:{},interrupt:{},diff:{}", Platform::tickCount(), stamp, diff);
    try {
        std::string drained;
        for (int round = 0; round < drainRounds; ++round) {
            char* data = nullptr;
            const int n = port.receiveByte(data);
            if (n > 0 && data) {
                drained.append(data, strnlen(data, static_cast<size_t>(n)));
                LOG_DEBUG("Clear Interrupt Data:{}", std::string(data, static_cast<size_t>(n)));
            }
            std::free(data);
            if (drained.find(kScanEnd) != std::string::npos) break;
            const uint32_t pause = diff > static_cast<uint32_t>(drainWindowMs)
                                       ? kLateDrainPauseMs
                                       : static_cast<uint32_t>(drainWindowMs / drainRounds);
            Platform::sleepMs(pause);
            diff = since(stamp);
        }
    } catch (...) {
    }
}

void BleInterrupt::clearData(SerialPortTools& port) {
    GlobalConfig* store = GlobalConfig::getInstance();
    const int64_t stamp = store->getValue(timeKey);
    interrupt_.store(false);
    if (!port.isOpen()) return;
    if (stamp >= 0) drain(port, stamp);
    LOG_ERROR("Resolve the previous interrupt event finish......");
    store->removeValue(timeKey);
}

} // namespace SerialPort
