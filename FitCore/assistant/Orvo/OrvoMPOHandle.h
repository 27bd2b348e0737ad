#pragma once
#include "FitCore/assistant/Orvo/OrvoAssistantBaseHandle.h"

namespace Assistant {
namespace Orvo {

// The "mpo" rule: the output-limit code.
class OrvoMPOHandle : public OrvoAssistantBaseHandle {
public:
    using OrvoAssistantBaseHandle::OrvoAssistantBaseHandle;

    void initRange() override;
    void paramHandle() override;
};

} // namespace Orvo
} // namespace Assistant
