#include "AidLink/BLE/BleFactory.h"

#include "AidLink/BLE/AT2/AT2Dialect.h"
#include "AidLink/BLE/ATBase.h"
#include "AidLink/BLE/BleFactoryChannel.h"
#include "AidLink/BLE/BleInterrupt.h"
#include "AidLink/BLE/BusinessType.h"
#include "AidLink/BLE/LostNotice.h"
#include "AidLink/Ports/BleConnType.h"
#include "AidLink/Ports/SerialPortList.h"
#include "Platform/Clock.h"
#include "Tools/Tools/JsonParser.h"
#include "Tools/Tools/JsonTools.h"
#include "Tools/Tools/Log.h"
#include "Tools/Tools/ResponseText.h"
#include "Tools/Tools/ResponseTools.h"
#include "Tools/Tools/StringTools.h"

#include <cstdlib>

namespace SerialPort {

namespace {

constexpr size_t kLoggedTextLength = 1000;
constexpr int kOpenBaud = 9600;
constexpr char kParityNone = 0;
constexpr char kDataBits = 8;
constexpr char kOneStopBit = 1;
constexpr uint32_t kAfterOpenPauseMs = 100;

// Claims differ across factories too, so a stale command object never releases another's.
std::atomic<uint32_t> claimCount{0};

bool isWiredMode() { return BleConnType::getInstance().get() == BleConnType::wired; }

// Runs an action when the scope ends, also by an exception.
template <typename Action>
class ScopeExit {
public:
    explicit ScopeExit(Action action) : action_(action) {}
    ~ScopeExit() { action_(); }
    ScopeExit(const ScopeExit&) = delete;
    ScopeExit& operator=(const ScopeExit&) = delete;

private:
    Action action_;
};

// The queued path's preset empty text gives way to a real answer.
void dropPreset(char*& response) {
    std::free(response);
    response = nullptr;
}

} // namespace

BleFactory::~BleFactory() { processing_.store(0); }

bool BleFactory::isSuccessResponse(const char* response) {
    rapidjson::Document doc;
    if (!JsonParser::parse(doc, response)) return false;
    const rapidjson::Value* code = JsonTools::findMember(doc, "code");
    return code && code->IsInt() && code->GetInt() == 200;
}

const char* BleFactory::earName(int channel) { return channel == 0 ? "Right" : "Left"; }

void BleFactory::logRequest(const std::string& name, int channel, const char* text) {
    LOG_INFO_CUT(kLoggedTextLength, "......", std::string(text ? text : ""), "BleCmd:[{}]-channel:[{}]-Data:[{}]", name,
                 channel);
}

void BleFactory::businessHandle(int business, int channel, char*& response, const char* text, bool queued) {
    if (!isBusiness(business)) {
        LOG_WARN("No such business:{}", business);
        ResponseTools::ErrorPort(response, "No such business");
        return;
    }
    if (isWiredMode() && !isWiredBusiness(business)) {
        ResponseTools::Error(response, "This business is not supported");
        return;
    }
    waitInterval();
    if (queued) {
        sendDataHandleQueue(business, channel, response, text);
    } else {
        sendDataHandle(business, channel, response, text);
    }
    updateTime();
}

void BleFactory::runCommand(ATBase& command, const std::string& name, int channel, char*& response, bool direct) {
    if (direct && !command.isChannelConnected(channel)) {
        ResponseTools::ErrorPort(response, "Channel not connected status");
        return;
    }
    command.setBusiName(name);
    {
        ResponseText checked;
        if (command.checkParams(checked.text) > 0) {
            ResponseTools::ErrorParams(response, "");
            return;
        }
    }
    command.runHandle(1);
    command.resultHandle(response);
}

void BleFactory::releaseClaim(uint32_t claim) {
    if (claim != 0) busy_.compare_exchange_strong(claim, 0);
}

// The claim ends last: the current object and the processing flag are cleared before the
// object is deleted (its destructor releases the claim, through whichever factory is
// current), so a request that claims the link next is never undone by this one. Releasing
// an own claim twice is harmless.
void BleFactory::finishDirect(ATBase* command, uint32_t claim) {
    current_.store(nullptr);
    processing_.store(0);
    delete command;
    releaseClaim(claim);
}

void BleFactory::sendDataHandle(int business, int channel, char*& response, const char* text) {
    const std::string name = businessName(business);
    logRequest(name, channel, text);
    if (!serialPort_.isOpen()) {
        ResponseTools::ErrorPort(response, "The serial port is not enabled");
        return;
    }
    uint32_t claim = 0;
    {
        LostNotice::Hold hold;
        std::lock_guard<std::recursive_mutex> lock(factoryLock_);
        if ((busy_.load() & 1) != 0) {
            LOG_WARN("Serial data is being processed");
            ResponseTools::ErrorPort(response, "Serial data is being processed");
            return;
        }
        claim = (++claimCount << 1) | 1;
        busy_.store(claim);
        processing_.store(1);
    }
    ATBase* command = nullptr;
    const ScopeExit finish([&] { finishDirect(command, claim); });
    try {
        command = createBusiness(business, channel, text);
        if (command) command->setClaim(this, claim);
        current_.store(command);
        if (!command) {
            ResponseTools::ErrorPort(response, "No such business");
        } else {
            runCommand(*command, name, channel, response, true);
        }
    } catch (...) {
        try {
            LOG_ERROR("Data processing on the serial port is abnormal");
        } catch (...) {
        }
        ResponseTools::ErrorPort(response, "Data processing on the serial port is abnormal");
    }
}

void BleFactory::sendDataHandleQueue(int business, int channel, char*& response, const char* text) {
    const std::string name = businessName(business);
    StringTools::allocBuffer(response, 1);
    if (!serialPort_.isOpen()) {
        LOG_DEBUG("The serial port is not enabled");
        return;
    }
    BleFactoryChannel& channels = BleFactoryChannel::getInstance();
    if (channels.getChannel(0) == 0 && channels.getChannel(1) == 0) {
        LOG_DEBUG("The channel is not connected");
        return;
    }
    LostNotice::Hold hold;
    std::lock_guard<std::recursive_mutex> lock(factoryLock_);
    if (processing_.load() != 0) {
        LOG_DEBUG("Serial data is being processed");
        return;
    }
    ATBase* command = nullptr;
    const ScopeExit finish([&] {
        current_.store(nullptr);
        delete command;
        if (!response) StringTools::allocBuffer(response, 1);
    });
    try {
        command = createBusiness(business, channel, text);
        current_.store(command);
        dropPreset(response);
        if (!command) {
            ResponseTools::ErrorPort(response, "No such business");
        } else {
            runCommand(*command, name, channel, response, false);
        }
    } catch (...) {
        try {
            LOG_ERROR("Data processing on the serial port is abnormal");
        } catch (...) {
        }
    }
}

void BleFactory::open(char*& response, bool reopen) {
    LostNotice::Hold hold;
    std::lock_guard<std::recursive_mutex> lock(factoryLock_);
    try {
        // A claim left without a running transaction no longer blocks the link; a running
        // one keeps its claim until it ends.
        if (processing_.load() == 0) busy_.store(0);
        PortSelection record;
        SerialPortList().selectPort(record);
        LOG_INFO("SerialPort Open Name:{}", record.portPath);
        if (record.portPath.empty()) {
            ResponseTools::Error(response, "No supported Bluetooth module could be found");
            return;
        }
        const int baud = AT2::AT2Dialect::isCurrent() ? AT2::AT2Dialect::baudRate : kOpenBaud;
        LOG_INFO("SerialPort Open rate:{}", baud);
        if (serialPort_.isOpen() && reopen) serialPort_.close();
        const bool opened = !serialPort_.isOpen() &&
                            serialPort_.open(record.portPath.c_str(), baud, kParityNone, kDataBits, kOneStopBit, false);
        if (!opened) {
            ResponseTools::Error(response, "SerialPort Open failed");
            return;
        }
        BleInterrupt::getInstance().clearData(serialPort_);
        BleFactoryChannel::getInstance().reset();
        Platform::sleepMs(kAfterOpenPauseMs);
        ResponseTools::SuccessText(response, "SerialPort Open success");
    } catch (...) {
        try {
            LOG_ERROR("SerialPort Open error");
        } catch (...) {
        }
        ResponseTools::Error(response, "SerialPort Open failed");
    }
}

void BleFactory::close(char*& response) {
    LostNotice::Hold hold;
    std::lock_guard<std::recursive_mutex> lock(factoryLock_);
    try {
        LOG_INFO("SerialPort start closeing");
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

void BleFactory::setInterrupt() {
    LostNotice::Hold hold;
    std::lock_guard<std::recursive_mutex> lock(factoryLock_);
    try {
        LOG_INFO("SerialPort start interrupting");
        // The claim is taken before the command object exists, so the flag tells a running
        // transaction even at its first and last steps.
        if (processing_.load() != 0) BleInterrupt::getInstance().setInterrupt(true);
        serialPort_.close();
        LOG_INFO("SerialPort interrupt success");
    } catch (...) {
        try {
            LOG_ERROR("SerialPort interrupt failed!!!");
        } catch (...) {
        }
    }
}

void BleFactory::conn(int channel, char*& response, const char* text, int) {
    if (isWiredMode()) {
        ResponseTools::Error(response, "This business is not supported");
        return;
    }
    sendDataHandle(enum_at_conn, channel, response, text);
}

void BleFactory::disc(int channel, char*& response, bool) {
    if (isWiredMode()) {
        ResponseTools::Error(response, "This business is not supported");
        return;
    }
    sendDataHandle(enum_at_disc, channel, response, nullptr);
    if (isSuccessResponse(response)) {
        BleFactoryChannel::getInstance().setChannel(channel, 0);
        LOG_WARN("{} ear disconnect successfully", earName(channel));
    }
}

} // namespace SerialPort
