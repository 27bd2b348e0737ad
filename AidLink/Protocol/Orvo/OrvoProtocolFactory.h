#pragma once
#include "AidLink/Protocol/ProtocolChipFactory.h"

namespace protocol {
namespace Orvo {

// The protocol objects of an Orvo aid: read, control, upload, write and trial write.
class OrvoProtocolFactory : public ProtocolChipFactory {
public:
    OrvoProtocolFactory();
    explicit OrvoProtocolFactory(const char* request);

    void createProtocol(int protocolType, std::uint8_t DI0) override;
};

} // namespace Orvo
} // namespace protocol
