#pragma once
#include "FitCore/assistant/Zuna/ZunaAssistantBaseHandle.h"

namespace Assistant {
namespace Zuna {

// The "st" rule: the squelch threshold of each named compression band.
class ZunaSTHandle : public ZunaAssistantBaseHandle {
public:
    using ZunaAssistantBaseHandle::ZunaAssistantBaseHandle;

    void initRange() override;
    void paramHandle() override;
};

} // namespace Zuna
} // namespace Assistant
