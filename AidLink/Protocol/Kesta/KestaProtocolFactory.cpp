#include "AidLink/Protocol/Kesta/KestaProtocolFactory.h"

#include "AidLink/Protocol/Dsp/DspItems.h"
#include "AidLink/Protocol/Kesta/KestaProtocolEar.h"
#include "AidLink/Protocol/Kesta/KestaProtocolRead.h"
#include "AidLink/Protocol/Kesta/KestaProtocolTry.h"
#include "AidLink/Protocol/Kesta/KestaProtocolWrite.h"
#include "AidLink/Protocol/ProtocolControl.h"
#include "AidLink/Protocol/ProtocolTypes.h"
#include "AidLink/Protocol/ProtocolUpload.h"

namespace protocol {
namespace Kesta {

KestaProtocolFactory::KestaProtocolFactory() = default;

KestaProtocolFactory::KestaProtocolFactory(const char* request) : ProtocolChipFactory(request) {}

void KestaProtocolFactory::createProtocol(int protocolType, std::uint8_t DI0)
{
    const char* request = getRequestText().c_str();
    switch (protocolType) {
    case ProtocolTypes::read:
        protocol_ = std::make_unique<KestaProtocolRead>(request);
        return;
    case ProtocolTypes::control:
        protocol_ = std::make_unique<ProtocolControl>(request);
        return;
    case ProtocolTypes::upload:
        protocol_ = std::make_unique<ProtocolUpload>("");
        return;
    case ProtocolTypes::write: {
        const std::uint8_t DI1 = getDI1();
        if (DI1 == DspItems::earItem)
            protocol_ = std::make_unique<KestaProtocolEar>(request);
        else if (DI1 == DspItems::blockItem && DI0 <= KestaProtocolWrite::globalIndex)
            protocol_ = std::make_unique<KestaProtocolWrite>(request);
        else if (DI1 == DspItems::blockItem && DI0 >= KestaProtocolTry::modeStart && DI0 <= KestaProtocolTry::globalIndex)
            protocol_ = std::make_unique<KestaProtocolTry>(request);
        return;
    }
    default:
        return;
    }
}

} // namespace Kesta
} // namespace protocol
