#pragma once
#include "FitCore/assistant/Orvo/OrvoAssistantBaseHandle.h"

namespace Assistant {
namespace Orvo {

// The "og" rule: the overall gain, with the two gain codes it is made of.
class OrvoOGHandle : public OrvoAssistantBaseHandle {
public:
    using OrvoAssistantBaseHandle::OrvoAssistantBaseHandle;

    void initRange() override;
    void paramHandle() override;
};

} // namespace Orvo
} // namespace Assistant
