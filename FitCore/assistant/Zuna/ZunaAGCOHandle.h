#pragma once
#include "FitCore/assistant/Zuna/ZunaAssistantBaseHandle.h"

namespace Assistant {
namespace Zuna {

// The "agco" rule: the output limit of each named compression band, never beyond what
// the aid takes (-24..0 dB), whatever a configured range allows.
class ZunaAGCOHandle : public ZunaAssistantBaseHandle {
public:
    using ZunaAssistantBaseHandle::ZunaAssistantBaseHandle;

    void initRange() override;
    void paramHandle() override;
};

} // namespace Zuna
} // namespace Assistant
