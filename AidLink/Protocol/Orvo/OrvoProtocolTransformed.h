#pragma once
#include "AidLink/Protocol/Dsp/BitLayout.h"
#include "AidLink/Protocol/Dsp/DspItems.h"
#include "AidLink/Protocol/Dsp/FamilyTransformed.h"
#include "Tools/Protocol/Utils/OrvoConf.h"

#include <cstdint>

namespace protocol {
namespace Orvo {

// The Orvo bit layouts: a mode block of 12 bytes, the global block of 9.
class OrvoProtocolTransformed : public FamilyTransformed<OrvoProtocolTransformed, ModeConf, GlobalConf> {
public:
    static constexpr int modeSlots = DspItems::orvoModeSlots;
    static constexpr int modePayloadBytes = 12;
    static constexpr int globalPayloadBytes = 9;

    // overGain is not sent; decoding leaves it 0.
    static const BitRuns modeLayout;
    static const BitRuns globalLayout;
};

} // namespace Orvo
} // namespace protocol
