#include "AidLink/BLE/BleFactoryMaker.h"

#include "AidLink/BLE/BleAT1Factory.h"
#include "AidLink/BLE/BleAT2Factory.h"
#include "AidLink/BLE/BleFactory.h"
#include "AidLink/BLE/BleWiredFactory.h"
#include "AidLink/Ports/BleConnType.h"

#include <mutex>

namespace SerialPort {

namespace {

std::mutex makerMutex;
BleFactoryMaker::Maker installedMaker;

} // namespace

BleFactory* BleFactoryMaker::make(int type) {
    Maker maker;
    {
        std::lock_guard<std::mutex> lock(makerMutex);
        maker = installedMaker;
    }
    if (maker) return maker(type);
    switch (type) {
    case BleConnType::wired:
        return new BleWiredFactory();
    case BleConnType::at1:
        return new BleAT1Factory();
    case BleConnType::at2:
        return new BleAT2Factory();
    default:
        return nullptr;
    }
}

void BleFactoryMaker::install(Maker maker) {
    std::lock_guard<std::mutex> lock(makerMutex);
    installedMaker = std::move(maker);
}

} // namespace SerialPort
