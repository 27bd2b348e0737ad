#include "AidLink/Protocol/Zuna/ZunaProtocolFactory.h"

#include "AidLink/Ports/BleConnType.h"
#include "AidLink/Protocol/ProtocolControl.h"
#include "AidLink/Protocol/ProtocolRead.h"
#include "AidLink/Protocol/ProtocolTypes.h"
#include "AidLink/Protocol/Zuna/ZunaProtocolLock.h"
#include "AidLink/Protocol/Zuna/ZunaProtocolRead.h"
#include "AidLink/Protocol/Zuna/ZunaProtocolReadFull.h"
#include "AidLink/Protocol/Zuna/ZunaProtocolWriteSplit.h"
#include "Tools/Tools/StringTools.h"

namespace protocol {
namespace Zuna {

ZunaProtocolFactory::ZunaProtocolFactory() = default;

ZunaProtocolFactory::ZunaProtocolFactory(const char* request) : ProtocolChipFactory(request) {
    createZunaProtocol(getProtocolType());
}

void ZunaProtocolFactory::createZunaProtocol(int protocolType) {
    const char* request = getRequestText().c_str();
    switch (protocolType) {
    case ProtocolTypes::read:
        // The Orvo frame format, without a bit layout for this family.
        protocol_ = std::make_unique<ProtocolRead>(request);
        return;
    case ProtocolTypes::control:
        protocol_ = std::make_unique<ProtocolControl>(request);
        return;
    case ProtocolTypes::fullRead:
        if (SerialPort::BleConnType::getInstance().get() == SerialPort::BleConnType::wired)
            protocol_ = std::make_unique<ZunaProtocolRead>(request);
        else
            protocol_ = std::make_unique<ZunaProtocolReadFull>(request);
        protocolSend_ = true;
        return;
    case ProtocolTypes::write:
        protocol_ = std::make_unique<ZunaProtocolWrite>(request);
        return;
    case ProtocolTypes::fullWrite:
        protocol_ = std::make_unique<ZunaProtocolWriteFull>(request);
        protocolSend_ = true;
        return;
    case ProtocolTypes::splitWrite:
        protocol_ = std::make_unique<ZunaProtocolWriteSplit>(request);
        protocolSend_ = true;
        return;
    case ProtocolTypes::lock:
        protocol_ = std::make_unique<ZunaProtocolLock>(request);
        return;
    case ProtocolTypes::zunaControl:
        protocol_ = std::make_unique<ZunaProtocolControl>(request);
        return;
    default:
        return;
    }
}

int ZunaProtocolFactory::coreHandle(std::uint8_t* out) {
    if (!protocol_) return 0;
    protocol_->setCmd(getCmdText().c_str());
    protocol_->setSerialPort(port_);
    protocol_->setChannel(getChannel());
    // A refused load sends nothing.
    if (!loadAccepted()) return 0;
    const int length = protocol_->coreHandle(out);
    status_ = protocol_->getStatus();
    return length;
}

int ZunaProtocolFactory::responseHandle(const std::uint8_t* data, int length, char*& text, int) {
    if (!protocol_) {
        StringTools::allocBuffer(text, 1);
        return DspResult::Unexpected;
    }
    const int result = protocol_->dspDecode(data, length);
    protocol_->responseHandle(text);
    return result;
}

} // namespace Zuna
} // namespace protocol
