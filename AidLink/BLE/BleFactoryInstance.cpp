// Creation, replacement and release of the process-wide link factory.
#include "AidLink/BLE/BleFactory.h"

#include "AidLink/BLE/BleFactoryChannel.h"
#include "AidLink/BLE/BleFactoryMaker.h"
#include "AidLink/BLE/BusinessType.h"
#include "AidLink/BLE/LostNotice.h"
#include "AidLink/Data/DataHelper.h"
#include "AidLink/Listen/ListenUpload.h"
#include "AidLink/Ports/BleConnType.h"
#include "AidLink/Ports/SerialPortList.h"
#include "Tools/Data/GlobalConfig.h"
#include "Tools/Tools/Log.h"
#include "Tools/Tools/ResponseText.h"
#include "Tools/Tools/ResponseTools.h"

#include <memory>

namespace SerialPort {

namespace {

// "Start loading the Bluetooth module", code page 936.
constexpr const char* kLoadingText = "\xbf\xaa\xca\xbc\xbc\xd3\xd4\xd8\xc0\xb6\xd1\xc0\xc4\xa3\xbf\xe9";

// The current factory. Users hold a copy for their whole call, so a replaced factory lives
// until its last user has left.
std::shared_ptr<BleFactory> instance;
std::atomic<BleFactory*> currentFactory{nullptr};

std::recursive_mutex& instanceMutex() {
    static std::recursive_mutex mutex;
    return mutex;
}

struct ExitGuard {
    ~ExitGuard() { BleFactory::releaseInstance(); }
};

// Everything the factories' destruction uses is created before the guard, so that it
// is destroyed after it.
void ensureExitGuard() {
    instanceMutex();
    GlobalConfig::getInstance();
    BleFactoryChannel::getInstance();
    ListenUpload::getInstance();
    ListenUpload::uploadRunning();
    static ExitGuard guard;
}

void publish(std::shared_ptr<BleFactory> factory) {
    instance = std::move(factory);
    currentFactory.store(instance.get());
}

} // namespace

BleFactory* BleFactory::current() { return currentFactory.load(); }

std::shared_ptr<BleFactory> BleFactory::existing() {
    std::lock_guard<std::recursive_mutex> lock(instanceMutex());
    return instance;
}

BleFactory* BleFactory::GetInstance() { return acquire().get(); }

std::shared_ptr<BleFactory> BleFactory::acquire() {
    LostNotice::Hold hold;
    std::lock_guard<std::recursive_mutex> lock(instanceMutex());
    if (instance) return instance;
    ResponseTools::LOG_INIT(kLoadingText);
    DataHelper::getInstance().load(false);
    PortSelection record;
    SerialPortList().selectPort(record);
    ensureExitGuard();
    std::shared_ptr<BleFactory> factory(BleFactoryMaker::make(record.connType));
    const int stored = BleConnType::getInstance().get();
    if (factory) {
        factory->connType_ = stored;
        factory->madeType_ = record.connType;
        factory->madeWithoutPort_ = record.portPath.empty();
    }
    LOG_WARN("Current Ble Conn Type:{}", connTypeName(stored));
    publish(factory);
    return factory;
}

BleFactory* BleFactory::ReCreateInstance(int type, bool* saved) {
    if (saved) *saved = true;
    LostNotice::Hold hold;
    std::lock_guard<std::recursive_mutex> lock(instanceMutex());
    std::shared_ptr<BleFactory> factory = instance;
    if (!factory) return GetInstance();
    DataHelper& settings = DataHelper::getInstance();
    {
        std::lock_guard<std::recursive_mutex> factoryLock(factory->factoryLock_);
        LOG_WARN("ReCreateInstance Start");
        LOG_WARN("Ble Conn Type Change Before:{}", connTypeName(settings.getBleVersionInfo()));
        if (type == factory->connType_) {
            LOG_WARN("Ble Conn Type No Change:{}", connTypeName(settings.getBleVersionInfo()));
            LOG_WARN("ReCreateInstance End");
            return factory.get();
        }
    }
    // The close takes the locks it needs itself: the first dialect's close lock comes before
    // the factory lock, as in a close from the host.
    {
        ResponseText closed;
        factory->close(closed.text);
    }
    if (!settings.setBleVersionInfo(type)) {
        if (saved) *saved = false;
        LOG_WARN("ReCreateInstance End");
        return factory.get();
    }
    retire();
    LOG_WARN("Ble Conn Type Change After:{}", connTypeName(settings.getBleVersionInfo()));
    BleFactory* replacement = GetInstance();
    LOG_WARN("ReCreateInstance End");
    return replacement;
}

// Under the instance lock: the factory stops being current; its pollers end, and it is
// deleted when its last user leaves.
void BleFactory::retire() {
    ListenUpload::getInstance().releaseFactory();
    ListenUpload::uploadRunning().store(false);
    publish(nullptr);
    BleFactoryChannel::releaseInstance();
}

BleFactory* BleFactory::RefreshInstance() {
    LostNotice::Hold hold;
    std::lock_guard<std::recursive_mutex> lock(instanceMutex());
    std::shared_ptr<BleFactory> factory = instance;
    if (!factory) return nullptr;
    PortSelection record;
    SerialPortList().selectPort(record);
    if (record.portPath.empty()) return factory.get();
    // A factory made without a dongle, or for a dongle of the other kind, gives way to the
    // one of the dongle that is present now.
    if (!factory->madeWithoutPort_ && record.connType == factory->madeType_) return factory.get();
    LOG_WARN("Dongle found for another link:{}", record.portPath);
    {
        std::lock_guard<std::recursive_mutex> factoryLock(factory->factoryLock_);
        factory->serialPort_.close();
    }
    retire();
    return GetInstance();
}

void BleFactory::releaseInstance() {
    // Pollers may be waiting for the instance lock: they are ended before it is taken.
    ListenUpload::getInstance().stopAll();
    LostNotice::Hold hold;
    std::shared_ptr<BleFactory> released;
    {
        std::lock_guard<std::recursive_mutex> lock(instanceMutex());
        released = instance;
        publish(nullptr);
        BleFactoryChannel::releaseInstance();
    }
}

} // namespace SerialPort
