#pragma once
#include "FitCore/assistant/Zuna/ZunaAssistantBaseHandle.h"

namespace Assistant {
namespace Zuna {

// The "eq" rule: the equaliser gain of each named band; the group is recorded as entry 0.
class ZunaEQHandle : public ZunaAssistantBaseHandle {
public:
    using ZunaAssistantBaseHandle::ZunaAssistantBaseHandle;

    void initRange() override;
    void paramHandle() override;
};

} // namespace Zuna
} // namespace Assistant
