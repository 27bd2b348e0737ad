#include "AidLink/BLE/LostNotice.h"

#include "Tools/Dll/HostNotifyHelper.h"
#include "Tools/Tools/Log.h"

#include <vector>

namespace SerialPort {

namespace {

thread_local int holdDepth = 0;
thread_local std::vector<int> pending;

void deliver(int channel) {
    try {
        HostNotifyHelper::getInstance()->message(static_cast<unsigned int>(channel), LostNotice::kLinkLost);
    } catch (...) {
        try {
            LOG_ERROR("Link lost notice failed:{}", channel);
        } catch (...) {
        }
    }
}

} // namespace

void LostNotice::post(int channel) {
    if (holdDepth > 0) {
        pending.push_back(channel);
        return;
    }
    deliver(channel);
}

LostNotice::Hold::Hold() { ++holdDepth; }

LostNotice::Hold::~Hold() {
    if (--holdDepth > 0) return;
    // A delivery may take and release link locks again; those see depth 0 and deliver
    // their own notices at once.
    std::vector<int> due;
    due.swap(pending);
    for (int channel : due)
        deliver(channel);
}

} // namespace SerialPort
