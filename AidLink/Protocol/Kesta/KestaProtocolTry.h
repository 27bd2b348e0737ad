#pragma once
#include "AidLink/Protocol/Kesta/KestaProtocolWrite.h"

namespace protocol {
namespace Kesta {

// Trial writes of a Kesta aid: DI0 0x80-0x85 carry mode slots 0-5, 0x86 the global block.
class KestaProtocolTry : public KestaProtocolWrite {
public:
    static constexpr std::uint8_t modeStart = 0x80;
    static constexpr std::uint8_t modeEnd = 0x85;
    static constexpr std::uint8_t globalIndex = 0x86;

    explicit KestaProtocolTry(const char* request);

    int checkParams(char*& out) override;
    std::uint8_t getModeStart() override;
    std::uint8_t getModeEnd() override;
    std::uint8_t getGlobalIndex() override;
    int getModeIndex() override;
};

} // namespace Kesta
} // namespace protocol
