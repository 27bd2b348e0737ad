#pragma once
#include "AidLink/Protocol/Orvo/OrvoProtocolWrite.h"

namespace protocol {
namespace Orvo {

// Trial writes of an Orvo aid: DI0 0x80-0x84 carry mode slots 0-4, 0x85 the global block.
class OrvoProtocolTry : public OrvoProtocolWrite {
public:
    static constexpr std::uint8_t modeStart = 0x80;
    static constexpr std::uint8_t modeEnd = 0x84;
    static constexpr std::uint8_t globalIndex = 0x85;

    explicit OrvoProtocolTry(const char* request);

    int checkParams(char*& out) override;
    std::uint8_t getModeStart() override;
    std::uint8_t getModeEnd() override;
    std::uint8_t getGlobalIndex() override;
    int getModeIndex() override;
};

} // namespace Orvo
} // namespace protocol
