#pragma once
#include "AidLink/Protocol/ProtocolChipFactory.h"

namespace protocol {
namespace Kesta {

// The protocol objects of a Kesta aid: read, control, upload, write, trial write and the
// ear write.
class KestaProtocolFactory : public ProtocolChipFactory {
public:
    KestaProtocolFactory();
    explicit KestaProtocolFactory(const char* request);

    void createProtocol(int protocolType, std::uint8_t DI0) override;
};

} // namespace Kesta
} // namespace protocol
