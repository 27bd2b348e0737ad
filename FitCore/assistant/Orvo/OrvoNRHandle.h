#pragma once
#include "FitCore/assistant/Orvo/OrvoAssistantBaseHandle.h"

namespace Assistant {
namespace Orvo {

// The "nr" rule: the noise-reduction code.
class OrvoNRHandle : public OrvoAssistantBaseHandle {
public:
    using OrvoAssistantBaseHandle::OrvoAssistantBaseHandle;

    void initRange() override;
    void paramHandle() override;
};

} // namespace Orvo
} // namespace Assistant
