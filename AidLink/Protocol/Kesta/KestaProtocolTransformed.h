#pragma once
#include "AidLink/Protocol/Dsp/BitLayout.h"
#include "AidLink/Protocol/Dsp/DspItems.h"
#include "AidLink/Protocol/Dsp/FamilyTransformed.h"
#include "Tools/Protocol/Utils/KestaConf.h"

#include <cstdint>

namespace protocol {
namespace Kesta {

// The Kesta bit layouts: a mode block of 56 bytes, the global block of 12.
class KestaProtocolTransformed : public FamilyTransformed<KestaProtocolTransformed, ModeConf, GlobalConf> {
public:
    static constexpr int modeSlots = DspItems::kestaModeSlots;
    static constexpr int modePayloadBytes = 56;
    static constexpr int globalPayloadBytes = 12;

    // overGain is not sent; decoding leaves it 0.
    static const BitRuns modeLayout;
    static const BitRuns globalLayout;
};

} // namespace Kesta
} // namespace protocol
