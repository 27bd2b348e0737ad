#include "AidLink/BLE/BleAT2Factory.h"

#include "AidLink/BLE/AT/ATClass.h"
#include "AidLink/BLE/AT2/AT2Conn.h"
#include "AidLink/BLE/AT2/AT2ConnStat.h"
#include "AidLink/BLE/AT2/AT2Data.h"
#include "AidLink/BLE/AT2/AT2Disc.h"
#include "AidLink/BLE/AT2/AT2Receive.h"
#include "AidLink/BLE/AT2/AT2Scan.h"
#include "AidLink/BLE/AT2/AT2Setting.h"
#include "AidLink/BLE/AT2/AT2Ver.h"
#include "AidLink/BLE/BleFactoryChannel.h"
#include "AidLink/BLE/BleInterrupt.h"
#include "AidLink/BLE/BusinessType.h"
#include "AidLink/BLE/LostNotice.h"
#include "AidLink/Listen/ListenUpload.h"
#include "Tools/Tools/JsonParser.h"
#include "Tools/Tools/Log.h"
#include "Tools/Tools/ResponseText.h"
#include "Tools/Tools/ResponseTools.h"

namespace SerialPort {

namespace {

bool parses(const char* response) {
    rapidjson::Document doc;
    return JsonParser::parse(doc, response);
}

} // namespace

ATBase* BleAT2Factory::createBusiness(int business, int channel, const char* text) {
    switch (business) {
    case enum_at2_setting_comi:
    case enum_at2_setting_coma:
    case enum_at2_setting_cola:
    case enum_at2_setting_cosu:
    case enum_at2_setting_scnt:
        return new AT2::AT2Setting(serialPort_, business, text);
    case enum_at_at:
        return new AT::ATClass(serialPort_);
    case enum_at_scan:
        return new AT2::AT2Scan(serialPort_);
    case enum_at_conn:
        return new AT2::AT2Conn(serialPort_, channel, text);
    case enum_at2_conn_stat:
        return new AT2::AT2ConnStat(serialPort_, channel);
    case enum_at_data:
        return new AT2::AT2Data(serialPort_, channel, text);
    case enum_at_disc:
        return new AT2::AT2Disc(serialPort_, channel);
    case enum_at_ble_upload:
        return new AT2::AT2Receive(serialPort_);
    case enum_at_ver:
        return new AT2::AT2Ver(serialPort_);
    default:
        return nullptr;
    }
}

void BleAT2Factory::close(char*& response) {
    LostNotice::Hold hold;
    std::lock_guard<std::recursive_mutex> lock(factoryLock_);
    try {
        BleInterrupt::getInstance().clearData(serialPort_);
        LOG_INFO("SerialPort start closeing");
        BleFactoryChannel& channels = BleFactoryChannel::getInstance();
        for (int channel : {0, 1}) {
            ResponseText state;
            sendDataHandle(enum_at2_conn_stat, channel, state.text, nullptr);
            if (!parses(state.text)) continue;
            if (isSuccessResponse(state.text)) {
                ResponseText disconnected;
                sendDataHandle(enum_at_disc, channel, disconnected.text, nullptr);
                LOG_WARN("{} ear disconnect successfully", earName(channel));
            }
            channels.setChannel(channel, 0);
        }
        serialPort_.close();
        channels.checkListen();
        ResponseTools::SuccessText(response, "Close success");
    } catch (...) {
        try {
            LOG_ERROR("SerialPort close failed!!!");
        } catch (...) {
        }
        ResponseTools::ErrorBLE(response, "");
    }
}

void BleAT2Factory::conn(int channel, char*& response, const char* text, int) {
    LostNotice::Hold hold;
    std::lock_guard<std::recursive_mutex> lock(factoryLock_);
    sendDataHandle(enum_at_conn, channel, response, text);
    if (!isSuccessResponse(response)) return;
    bool expected = false;
    if (ListenUpload::uploadRunning().compare_exchange_strong(expected, true))
        ListenUpload::getInstance().createThread();
}

void BleAT2Factory::disc(int channel, char*& response, bool checkFirst) {
    LostNotice::Hold hold;
    std::lock_guard<std::recursive_mutex> lock(factoryLock_);
    if (checkFirst) {
        sendDataHandle(enum_at2_conn_stat, channel, response, nullptr);
        if (!parses(response)) {
            std::free(response);
            response = nullptr;
            ResponseTools::ErrorServices(response, nullptr);
            return;
        }
    }
    if (!checkFirst || isSuccessResponse(response)) {
        if (checkFirst) {
            std::free(response);
            response = nullptr;
        }
        sendDataHandle(enum_at_disc, channel, response, nullptr);
        LOG_WARN("{} ear Disconnect successfully", earName(channel));
    }
    BleFactoryChannel::getInstance().checkListen();
}

} // namespace SerialPort
