#include "AidLink/BLE/BleFactoryMaker.h"

#include "AidLink/BLE/BleFactory.h"
#include "AidLink/BLE/BusinessType.h"

#include <mutex>

namespace SerialPort {

namespace {

std::mutex makerMutex;
BleFactoryMaker::Maker installedMaker;

// A dialect without command classes: every business answers "No such business".
class CommandlessFactory final : public BleFactory {
public:
    ATBase* createBusiness(int, int, const char*) override { return nullptr; }
};

} // namespace

BleFactory* BleFactoryMaker::make(int type) {
    Maker maker;
    {
        std::lock_guard<std::mutex> lock(makerMutex);
        maker = installedMaker;
    }
    if (maker) return maker(type);
    if (!isConnType(type)) return nullptr;
    return new CommandlessFactory();
}

void BleFactoryMaker::install(Maker maker) {
    std::lock_guard<std::mutex> lock(makerMutex);
    installedMaker = std::move(maker);
}

} // namespace SerialPort
