#include "AidLink/BLE/AT2/AT2Dialect.h"

#include "AidLink/BLE/BleFactory.h"
#include "AidLink/BLE/BusinessType.h"
#include "AidLink/BLE/ScratchResponse.h"
#include "AidLink/Data/DataHelper.h"
#include "AidLink/Ports/BleConnType.h"
#include "Tools/Protocol/ChipType.h"
#include "Tools/Tools/Log.h"

namespace SerialPort::AT2 {

namespace {

constexpr int kDongleChannel = 2;
constexpr int kLastDataProtocolType = 3;

} // namespace

bool AT2Dialect::isCurrent() { return BleConnType::getInstance().get() == BleConnType::at2; }

bool AT2Dialect::usesPcda(int chipType, int protocolType) {
    return protocolType > kLastDataProtocolType && chipType == protocol::toInt(protocol::ChipType::Zuna);
}

const char* AT2Dialect::requestPrefix(int chipType, int protocolType) {
    return usesPcda(chipType, protocolType) ? pcdaRequest : dataRequest;
}

const char* AT2Dialect::replyPrefix(int chipType, int protocolType) {
    return usesPcda(chipType, protocolType) ? pcdaReply : dataReply;
}

std::string AT2Dialect::recordHead(const char* prefix, int channel, int length) {
    return std::string(prefix) + std::to_string(channel) + ":" + std::to_string(length) + ":";
}

void AT2Dialect::setScanTime(BleFactory& factory) {
    try {
        const std::string duration = std::to_string(DataHelper::getInstance().getATScanTime());
        ScratchResponse scratch;
        factory.businessHandle(enum_at2_setting_scnt, kDongleChannel, scratch.text, duration.c_str(), false);
    } catch (...) {
        LOG_ERROR("AT2 is supported");
    }
}

} // namespace SerialPort::AT2
