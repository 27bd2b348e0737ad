#pragma once
#include "AidLink/Protocol/ProtocolRead.h"

namespace protocol {
namespace Orvo {

// Reads of an Orvo aid: mode slots 0x00-0x04, the global block 0x05.
class OrvoProtocolRead : public ProtocolRead {
public:
    explicit OrvoProtocolRead(const char* request);

    void modeConfHandle(char*& text) override;
    void globalConfHandle(char*& text) override;
};

} // namespace Orvo
} // namespace protocol
