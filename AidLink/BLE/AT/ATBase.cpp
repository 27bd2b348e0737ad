#include "AidLink/BLE/AT/ATBase.h"

#include "AidLink/BLE/BleFactory.h"
#include "Platform/Clock.h"
#include "Tools/Tools/Log.h"
#include "Tools/Tools/ResponseTools.h"

namespace SerialPort {

namespace {

constexpr int kDongleChannel = 2;

} // namespace

ATBase::ATBase(SerialPortTools port) : ATBase(std::move(port), kDongleChannel, "") {}

ATBase::ATBase(SerialPortTools port, const char* request) : ATBase(std::move(port), kDongleChannel, request) {}

ATBase::ATBase(SerialPortTools port, int channel, const char* request)
    : port_(std::move(port)), channel_(channel), request_(request ? request : ""), startTick_(Platform::tickCount()) {}

ATBase::~ATBase() {
    try {
        LOG_INFO(">>>>>SerialPort Ble End[{}]:{}ms>>>>>", busiName_, Platform::tickCount() - startTick_);
    } catch (...) {
    }
    // The factory is looked up without creating one: this may run while one is replaced.
    if (BleFactory* factory = BleFactory::current()) factory->releaseClaim(claim_);
}

bool ATBase::isChannelConnected(int) { return true; }

int ATBase::checkParams(char*&) { return 0; }

void ATBase::coreHandle(int) {}

void ATBase::responseErrorHandle(char*& out) { ResponseTools::ErrorBLE(out, response_.c_str()); }

void ATBase::setBusiName(const std::string& name) {
    busiName_ = name;
    LOG_INFO("<<<<<SerialPort Ble Start[{}]<<<<<", busiName_);
}

void ATBase::runHandle(int value) { coreHandle(value); }

void ATBase::resultHandle(char*& out) {
    try {
        responseErrorHandle(out);
    } catch (...) {
        LOG_ERROR("SerialPort result error");
        ResponseTools::ErrorBLE(out, response_.c_str());
    }
}

} // namespace SerialPort
