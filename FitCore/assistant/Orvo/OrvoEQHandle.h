#pragma once
#include "FitCore/assistant/Orvo/OrvoAssistantBaseHandle.h"

namespace Assistant {
namespace Orvo {

// The "eq" rule: the equaliser code of each named band.
class OrvoEQHandle : public OrvoAssistantBaseHandle {
public:
    using OrvoAssistantBaseHandle::OrvoAssistantBaseHandle;

    void initRange() override;
    void paramHandle() override;
};

} // namespace Orvo
} // namespace Assistant
