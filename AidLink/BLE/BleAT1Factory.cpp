#include "AidLink/BLE/BleAT1Factory.h"

#include "AidLink/BLE/AT/ATClass.h"
#include "AidLink/BLE/AT/ATConn.h"
#include "AidLink/BLE/AT/ATData.h"
#include "AidLink/BLE/AT/ATDisc.h"
#include "AidLink/BLE/AT/ATReceive.h"
#include "AidLink/BLE/AT/ATScan.h"
#include "AidLink/BLE/AT/ATSetting.h"
#include "AidLink/BLE/AT/ATVer.h"
#include "AidLink/BLE/BleFactoryChannel.h"
#include "AidLink/BLE/BleInterrupt.h"
#include "AidLink/BLE/BusinessType.h"
#include "AidLink/BLE/LostNotice.h"
#include "Tools/Tools/Log.h"
#include "Tools/Tools/ResponseText.h"
#include "Tools/Tools/ResponseTools.h"

#include <cstdlib>

namespace SerialPort {

namespace {

// The settings that follow a connect, by its mode.
struct ConnectSettings {
    int first;
    int second;
};
constexpr ConnectSettings kConnectSettings[] = {
    {enum_at1_setting_WAYWN0006, enum_at1_setting_NOTIFY_ON0008},
    {enum_at1_setting_WAYWN000B, enum_at1_setting_NOTIFY_ON000D},
};
constexpr int kConnectModeCount = sizeof kConnectSettings / sizeof kConnectSettings[0];

} // namespace

ATBase* BleAT1Factory::createBusiness(int business, int channel, const char* text) {
    switch (business) {
    case enum_at1_setting_WAYWN0006:
    case enum_at1_setting_NOTIFY_ON0008:
    case enum_at1_setting_WAYWN000B:
    case enum_at1_setting_NOTIFY_ON000D:
        return new AT::ATSetting(serialPort_, business, text);
    case enum_at_at:
        return new AT::ATClass(serialPort_);
    case enum_at_scan:
        return new AT::ATScan(serialPort_);
    case enum_at_conn:
        return new AT::ATConn(serialPort_, channel, text);
    case enum_at_data:
        return new AT::ATData(serialPort_, channel, text);
    case enum_at_disc:
        return new AT::ATDisc(serialPort_, channel);
    case enum_at_ble_upload:
        return new AT::ATReceive(serialPort_);
    case enum_at_ver:
        return new AT::ATVer(serialPort_);
    default:
        return nullptr;
    }
}

void BleAT1Factory::close(char*& response) {
    LostNotice::Hold hold;
    try {
        BleInterrupt::getInstance().clearData(serialPort_);
    } catch (...) {
    }
    std::lock_guard<std::recursive_mutex> lock(closeLock_);
    try {
        {
            ResponseText disconnected;
            businessHandle(enum_at_disc, BleFactoryChannel::dongleChannel, disconnected.text, nullptr, false);
        }
        serialPort_.close();
        ResponseTools::SuccessText(response, "Close success");
    } catch (...) {
        try {
            LOG_ERROR("SerialPort close failed!!!");
        } catch (...) {
        }
        ResponseTools::ErrorBLE(response, "");
    }
}

void BleAT1Factory::conn(int channel, char*& response, const char* text, int mode) {
    char* connected = nullptr;
    businessHandle(enum_at_conn, channel, connected, text, false);
    if (!isSuccessResponse(connected)) {
        std::free(connected);
        ResponseTools::ErrorDSP(response, "");
        return;
    }
    response = connected;
    if (mode < 0 || mode >= kConnectModeCount) return;
    for (int setting : {kConnectSettings[mode].first, kConnectSettings[mode].second}) {
        ResponseText scratch;
        businessHandle(setting, BleFactoryChannel::dongleChannel, scratch.text, "", false);
    }
}

} // namespace SerialPort
