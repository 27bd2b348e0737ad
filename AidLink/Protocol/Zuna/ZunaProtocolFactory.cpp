#include "AidLink/Protocol/Zuna/ZunaProtocolFactory.h"

#include "AidLink/Protocol/ProtocolControl.h"
#include "AidLink/Protocol/ProtocolRead.h"
#include "AidLink/Protocol/ProtocolTypes.h"
#include "Tools/Tools/StringTools.h"

namespace protocol {
namespace Zuna {

ZunaProtocolFactory::ZunaProtocolFactory() = default;

ZunaProtocolFactory::ZunaProtocolFactory(const char* request) : ProtocolChipFactory(request)
{
    createZunaProtocol(getProtocolType());
}

void ZunaProtocolFactory::createZunaProtocol(int protocolType)
{
    const char* request = getRequestText().c_str();
    switch (protocolType) {
    case ProtocolTypes::read:
        // The Orvo frame format, without a bit layout for this family.
        protocol_ = std::make_unique<ProtocolRead>(request);
        return;
    case ProtocolTypes::control:
        protocol_ = std::make_unique<ProtocolControl>(request);
        return;
    default:
        return;
    }
}

int ZunaProtocolFactory::coreHandle(std::uint8_t* out)
{
    if (!protocol_)
        return 0;
    protocol_->setCmd(getCmdText().c_str());
    protocol_->setSerialPort(port_);
    protocol_->setChannel(getChannel());
    // A refused load sends nothing.
    if (!loadAccepted())
        return 0;
    const int length = protocol_->coreHandle(out);
    status_ = protocol_->getStatus();
    return length;
}

int ZunaProtocolFactory::responseHandle(const std::uint8_t* data, int length, char*& text, int)
{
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
