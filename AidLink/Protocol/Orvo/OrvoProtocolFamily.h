#pragma once
#include "Tools/Protocol/Utils/OrvoConf.h"
#include "Tools/Protocol/Utils/TransferHelper.h"

#include <cstdint>

namespace protocol {
namespace Orvo {

// What the shared Orvo/Kesta protocol code needs to know of the Orvo family.
struct OrvoProtocolFamily {
    using ModeRecord = ModeConf;
    using GlobalRecord = GlobalConf;

    // DI0 of the last mode block and of the global block.
    static constexpr std::uint8_t modeEnd = 0x04;
    static constexpr std::uint8_t globalIndex = 0x05;

    static constexpr auto checkModeRequest = &TransferHelper::CheckOrvoData;
    static constexpr auto modeFromJson = &TransferHelper::JsonToOrvoMode;
};

} // namespace Orvo
} // namespace protocol
