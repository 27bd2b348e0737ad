#pragma once
#include "FitCore/assistant/Zuna/ZunaAssistantBaseHandle.h"

namespace Assistant {
namespace Zuna {

// The "rl" rule: the program's denoise coefficient, by a decimal step; the sum is
// truncated before the clamp.
class ZunaRLHandle : public ZunaAssistantBaseHandle {
public:
    using ZunaAssistantBaseHandle::ZunaAssistantBaseHandle;

    void initRange() override;
    void paramHandle() override;
};

} // namespace Zuna
} // namespace Assistant
