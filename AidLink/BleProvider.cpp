#include "AidLink/BleAPI.h"
// The hosts' declarations of the exports, which the definitions below must match.
#define VARNELO_OWN_SOURCE
#include "varnelo/aidlink.h"

#include "AidLink/BLE/AT2/AT2Dialect.h"
#include "AidLink/BLE/BleFactory.h"
#include "AidLink/BLE/BleFactoryChannel.h"
#include "AidLink/BLE/BusinessType.h"
#include "AidLink/Ports/BleConnType.h"
#include "Platform/Clock.h"
#include "Tools/Tools/JsonParser.h"
#include "Tools/Tools/Log.h"
#include "Tools/Tools/ResponseTools.h"

#include <exception>
#include <string>

using SerialPort::BleFactory;

namespace {

void logFailure(const spdlog::source_loc& where) {
    try {
        std::string what = "unknown";
        try {
            throw;
        } catch (const std::exception& error) {
            what = error.what();
        } catch (...) {
        }
        LogService::log(where, spdlog::level::err, "Link processing error:{}", what);
    } catch (...) {
    }
}

// The shell of every export but cancel: the factory first, and no exception leaves.
template <typename Body>
void serve(const spdlog::source_loc& where, char*& response, Body body) {
    const LogService::WrittenOnReturn written;
    try {
        // Held for the whole call: a factory replaced meanwhile lives until the call is over.
        const std::shared_ptr<BleFactory> factory = BleFactory::acquire();
        if (!factory) {
            ResponseTools::Error(response, "Unable to find a valid serial port");
            return;
        }
        body(*factory);
    } catch (...) {
        logFailure(where);
        ResponseTools::ErrorServices(response, nullptr);
    }
}

// The pacing wait before and the stamp after; a named call also logs its handling time.
template <typename Call>
void paced(BleFactory& factory, const char* timedName, Call call) {
    factory.waitInterval();
    const uint32_t start = Platform::tickCount();
    if (timedName) LOG_INFO("<<<<<<<<<SerialPort Start[{}]<<<<<<<<<", timedName);
    call();
    if (timedName) {
        LOG_INFO(">>>>>>>>>SerialPort End[{}],Total Handle time:{}ms>>>>>>>>>", timedName,
                 Platform::tickCount() - start);
    }
    factory.updateTime();
}

// Channels index fixed tables further in: anything but 0-2 is refused here.
bool acceptChannel(int channel, char*& response) {
    if (channel >= 0 && channel <= SerialPort::BleFactoryChannel::dongleChannel) return true;
    LOG_ERROR("Incorrect parameter:channel {}", channel);
    ResponseTools::ErrorParams(response, "");
    return false;
}

} // namespace

#define EXPORT_HERE                                                                                                    \
    spdlog::source_loc { __FILE__, __LINE__, __func__ }

void BleAPI::at(char*& response) {
    serve(EXPORT_HERE, response, [&](BleFactory& factory) {
        factory.businessHandle(SerialPort::enum_at_at, SerialPort::BleFactoryChannel::dongleChannel, response, nullptr,
                               false);
    });
}

void BleAPI::version(char*& response) {
    serve(EXPORT_HERE, response, [&](BleFactory& factory) {
        factory.businessHandle(SerialPort::enum_at_ver, SerialPort::BleFactoryChannel::dongleChannel, response, nullptr,
                               false);
    });
}

void BleAPI::connStat(int channel, char*& response) {
    serve(EXPORT_HERE, response, [&](BleFactory& factory) {
        if (!acceptChannel(channel, response)) return;
        factory.businessHandle(SerialPort::enum_at2_conn_stat, channel, response, nullptr, false);
    });
}

void BleAPI::setting(int code, const char* text, char*& response) {
    serve(EXPORT_HERE, response, [&](BleFactory& factory) {
        factory.businessHandle(code, SerialPort::BleFactoryChannel::dongleChannel, response, text, false);
    });
}

void BleAPI::scan(char*& response) {
    serve(EXPORT_HERE, response, [&](BleFactory& factory) {
        if (SerialPort::AT2::AT2Dialect::isCurrent()) SerialPort::AT2::AT2Dialect::setScanTime(factory);
        factory.businessHandle(SerialPort::enum_at_scan, SerialPort::BleFactoryChannel::dongleChannel, response,
                               nullptr, false);
    });
}

void BleAPI::data(int channel, char*& response, const char* request) {
    serve(EXPORT_HERE, response, [&](BleFactory& factory) {
        rapidjson::Document doc;
        if (!JsonParser::parse(doc, request)) {
            LOG_ERROR("Incorrect parameter:{}", "request");
            ResponseTools::ErrorParams(response, "");
            return;
        }
        if (!acceptChannel(channel, response)) return;
        factory.businessHandle(SerialPort::enum_at_data, channel, response, request, false);
    });
}

void BleAPI::conn(int channel, const char* text, char*& response, int mode) {
    serve(EXPORT_HERE, response, [&](BleFactory& factory) {
        if (!acceptChannel(channel, response)) return;
        paced(factory, nullptr, [&] { factory.conn(channel, response, text, mode); });
    });
}

void BleAPI::disc(int channel, char*& response, bool checkFirst) {
    serve(EXPORT_HERE, response, [&](BleFactory& factory) {
        if (!acceptChannel(channel, response)) return;
        paced(factory, "disc", [&] { factory.disc(channel, response, checkFirst); });
    });
}

void BleAPI::open(char*& response) {
    serve(EXPORT_HERE, response, [&](BleFactory&) {
        BleFactory::RefreshInstance();
        const std::shared_ptr<BleFactory> factory = BleFactory::acquire();
        if (!factory) {
            ResponseTools::Error(response, "Unable to find a valid serial port");
            return;
        }
        paced(*factory, "open", [&] { factory->open(response, false); });
    });
}

void BleAPI::close(char*& response) {
    serve(EXPORT_HERE, response,
          [&](BleFactory& factory) { paced(factory, "close", [&] { factory.close(response); }); });
}

int BleAPI::cancel() {
    try {
        const std::shared_ptr<BleFactory> factory = BleFactory::acquire();
        if (!factory) return -1;
        factory->setInterrupt();
        return 0;
    } catch (...) {
        logFailure(EXPORT_HERE);
        return -1;
    }
}

void BleAPI::connType(int type, char*& response) {
    serve(EXPORT_HERE, response, [&](BleFactory&) {
        // An unknown type would be kept in "dict.json" for every later process.
        if (!SerialPort::isConnType(type)) {
            LOG_WARN("No such connection type:{}", type);
            ResponseTools::Error(response, "No such connection type");
            return;
        }
        bool saved = true;
        BleFactory::ReCreateInstance(type, &saved);
        if (!saved) {
            ResponseTools::Error(response, "The connection type could not be saved");
        } else if (BleFactory::GetInstance()) {
            ResponseTools::SuccessText(response, "");
        } else {
            ResponseTools::Error(response, "Turn off the serial port before switching it");
        }
    });
}

extern "C" {
void at(char*& response) { BleAPI().at(response); }
void version(char*& response) { BleAPI().version(response); }
void connStat(int channel, char*& response) { BleAPI().connStat(channel, response); }
void setting(int code, const char* text, char*& response) { BleAPI().setting(code, text, response); }
void scan(char*& response) { BleAPI().scan(response); }
void data(int channel, char*& response, const char* request) { BleAPI().data(channel, response, request); }
void conn(int channel, const char* text, char*& response, int mode) { BleAPI().conn(channel, text, response, mode); }
void disc(int channel, char*& response, bool checkFirst) { BleAPI().disc(channel, response, checkFirst); }
void bleOpen(char*& response) { BleAPI().open(response); }
void bleClose(char*& response) { BleAPI().close(response); }
int cancel() { return BleAPI().cancel(); }
void connType(int type, char*& response) { BleAPI().connType(type, response); }
}
