#pragma once
#include "Tools/Protocol/Utils/KestaConf.h"
#include "Tools/Protocol/Utils/TransferHelper.h"

#include <cstdint>

namespace protocol {
namespace Kesta {

// What the shared Orvo/Kesta protocol code needs to know of the Kesta family.
struct KestaProtocolFamily {
    using ModeRecord = ModeConf;
    using GlobalRecord = GlobalConf;

    // DI0 of the last mode block and of the global block.
    static constexpr std::uint8_t modeEnd = 0x05;
    static constexpr std::uint8_t globalIndex = 0x06;

    static constexpr auto checkModeRequest = &TransferHelper::CheckKestaData;
    static constexpr auto modeFromJson = &TransferHelper::JsonToKestaMode;
};

} // namespace Kesta
} // namespace protocol
