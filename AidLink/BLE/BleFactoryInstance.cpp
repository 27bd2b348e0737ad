// Creation, replacement and release of the process-wide link factory.
#include "AidLink/BLE/BleFactory.h"

#include "AidLink/BLE/BleFactoryChannel.h"
#include "AidLink/BLE/BleFactoryMaker.h"
#include "AidLink/BLE/BusinessType.h"
#include "AidLink/BLE/LostNotice.h"
#include "AidLink/BLE/ScratchResponse.h"
#include "AidLink/Data/DataHelper.h"
#include "AidLink/Ports/BleConnType.h"
#include "AidLink/Ports/SerialPortList.h"
#include "Tools/Tools/Log.h"
#include "Tools/Tools/ResponseTools.h"

#include <vector>

namespace SerialPort {

namespace {

// "Start loading the Bluetooth module", code page 936.
constexpr const char* kLoadingText = "\xbf\xaa\xca\xbc\xbc\xd3\xd4\xd8\xc0\xb6\xd1\xc0\xc4\xa3\xbf\xe9";

std::atomic<BleFactory*> instance{nullptr};

std::recursive_mutex& instanceMutex() {
    static std::recursive_mutex mutex;
    return mutex;
}

// Factories replaced while other threads might still be inside them.
std::vector<BleFactory*>& retired() {
    static std::vector<BleFactory*> factories;
    return factories;
}

struct ExitGuard {
    ~ExitGuard() { BleFactory::releaseInstance(); }
};

// Everything the factories' destruction uses is created before the guard, so that it
// is destroyed after it.
void ensureExitGuard() {
    instanceMutex();
    retired();
    BleFactoryChannel::getInstance();
    static ExitGuard guard;
}

} // namespace

BleFactory* BleFactory::current() { return instance.load(); }

BleFactory* BleFactory::GetInstance() {
    LostNotice::Hold hold;
    std::lock_guard<std::recursive_mutex> lock(instanceMutex());
    if (BleFactory* factory = instance.load()) return factory;
    ResponseTools::LOG_INIT(kLoadingText);
    DataHelper::getInstance().load(false);
    PortSelection record;
    SerialPortList().selectPort(record);
    ensureExitGuard();
    BleFactory* factory = BleFactoryMaker::make(record.connType);
    const int stored = BleConnType::getInstance().get();
    if (factory) {
        factory->connType_ = stored;
        factory->madeWithoutPort_ = record.portPath.empty();
    }
    LOG_WARN("Current Ble Conn Type:{}", connTypeName(stored));
    instance.store(factory);
    return factory;
}

BleFactory* BleFactory::ReCreateInstance(int type) {
    LostNotice::Hold hold;
    std::lock_guard<std::recursive_mutex> lock(instanceMutex());
    BleFactory* factory = instance.load();
    if (!factory) return GetInstance();
    DataHelper& settings = DataHelper::getInstance();
    {
        std::lock_guard<std::recursive_mutex> factoryLock(factory->factoryLock_);
        LOG_WARN("ReCreateInstance Start");
        LOG_WARN("Ble Conn Type Change Before:{}", connTypeName(settings.getBleVersionInfo()));
        if (type == factory->connType_) {
            LOG_WARN("Ble Conn Type No Change:{}", connTypeName(settings.getBleVersionInfo()));
            LOG_WARN("ReCreateInstance End");
            return factory;
        }
        ScratchResponse closed;
        factory->close(closed.text);
        settings.setBleVersionInfo(type);
    }
    instance.store(nullptr);
    delete factory;
    LOG_WARN("Ble Conn Type Change After:{}", connTypeName(settings.getBleVersionInfo()));
    factory = GetInstance();
    LOG_WARN("ReCreateInstance End");
    return factory;
}

BleFactory* BleFactory::RefreshInstance() {
    LostNotice::Hold hold;
    std::lock_guard<std::recursive_mutex> lock(instanceMutex());
    BleFactory* factory = instance.load();
    if (!factory || !factory->madeWithoutPort_) return factory;
    PortSelection record;
    SerialPortList().selectPort(record);
    if (record.portPath.empty()) return factory;
    LOG_WARN("Dongle found after the link was made without one:{}", record.portPath);
    {
        std::lock_guard<std::recursive_mutex> factoryLock(factory->factoryLock_);
        factory->serialPort_.close();
    }
    retired().push_back(factory);
    instance.store(nullptr);
    BleFactoryChannel::releaseInstance();
    return GetInstance();
}

void BleFactory::releaseInstance() {
    LostNotice::Hold hold;
    std::lock_guard<std::recursive_mutex> lock(instanceMutex());
    delete instance.exchange(nullptr);
    for (BleFactory* factory : retired()) delete factory;
    retired().clear();
}

} // namespace SerialPort
