#include "AidLink/Protocol/Orvo/OrvoProtocolFactory.h"

#include "AidLink/Protocol/Orvo/OrvoProtocolRead.h"
#include "AidLink/Protocol/Orvo/OrvoProtocolTry.h"
#include "AidLink/Protocol/Orvo/OrvoProtocolWrite.h"
#include "AidLink/Protocol/ProtocolControl.h"
#include "AidLink/Protocol/ProtocolTypes.h"
#include "AidLink/Protocol/ProtocolUpload.h"

namespace protocol {
namespace Orvo {

OrvoProtocolFactory::OrvoProtocolFactory() = default;

OrvoProtocolFactory::OrvoProtocolFactory(const char* request) : ProtocolChipFactory(request) {}

void OrvoProtocolFactory::createProtocol(int protocolType, std::uint8_t DI0)
{
    const char* request = getRequestText().c_str();
    switch (protocolType) {
    case ProtocolTypes::read:
        protocol_ = std::make_unique<OrvoProtocolRead>(request);
        return;
    case ProtocolTypes::control:
        protocol_ = std::make_unique<ProtocolControl>(request);
        return;
    case ProtocolTypes::upload:
        protocol_ = std::make_unique<ProtocolUpload>("");
        return;
    case ProtocolTypes::write:
        if (DI0 <= ProtocolBase::orvoGlobalIndex)
            protocol_ = std::make_unique<OrvoProtocolWrite>(request);
        else if (DI0 >= OrvoProtocolTry::modeStart && DI0 <= OrvoProtocolTry::globalIndex)
            protocol_ = std::make_unique<OrvoProtocolTry>(request);
        return;
    default:
        return;
    }
}

} // namespace Orvo
} // namespace protocol
