#pragma once
#include "AidLink/Protocol/Kesta/KestaProtocolFamily.h"
#include "AidLink/Protocol/ProtocolRead.h"

namespace protocol {
namespace Kesta {

// Reads of a Kesta aid: mode slots 0x00-0x05, the global block 0x06, and the ear item.
class KestaProtocolRead : public ProtocolRead {
public:
    static constexpr std::uint8_t modeEnd = KestaProtocolFamily::modeEnd;
    static constexpr std::uint8_t globalIndex = KestaProtocolFamily::globalIndex;

    explicit KestaProtocolRead(const char* request);

    std::uint8_t getModeEnd() override;
    std::uint8_t getGlobalIndex() override;
    void modeConfHandle(char*& text) override;
    void earHandle(char*& text) override;
    void globalConfHandle(char*& text) override;
};

} // namespace Kesta
} // namespace protocol
