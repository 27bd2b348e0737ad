#pragma once
#include "AidLink/Protocol/ProtocolBase.h"

namespace protocol {

// Sends one control command (DI0 from the command list); the answer after the aid's
// acknowledgement is empty.
class ProtocolControl : public ProtocolBase {
public:
    explicit ProtocolControl(const char* request);

    int getReceiveIntervalTime() override;
    int checkParams(char*& out) override;
    int load() override;
    int coreHandle(std::uint8_t* out) override;
};

} // namespace protocol
