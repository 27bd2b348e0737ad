#pragma once
#include "AidLink/Protocol/Zuna/ZunaProtocolControl.h"

namespace protocol {
namespace Zuna {

// The lock command (0x01).
class ZunaProtocolLock : public ZunaProtocolControl {
public:
    static constexpr std::uint8_t lockCommand = 0x01;

    explicit ZunaProtocolLock(const char* request);

    int load() override;
};

} // namespace Zuna
} // namespace protocol
