#pragma once
#include "AidLink/Protocol/ProtocolWrite.h"

namespace protocol {
namespace Kesta {

// Writes of a Kesta aid: mode slots 0x00-0x05, the global block 0x06.
class KestaProtocolWrite : public ProtocolWrite {
public:
    static constexpr std::uint8_t modeEnd = 0x05;
    static constexpr std::uint8_t globalIndex = 0x06;

    explicit KestaProtocolWrite(const char* request);

    std::uint8_t getModeEnd() override;
    std::uint8_t getGlobalIndex() override;
    // Refused unless the "cfg" is complete and converts.
    int loadModeConf(const rapidjson::Document& request) override;
    int loadGlobalConf(const rapidjson::Value& global) override;
};

} // namespace Kesta
} // namespace protocol
