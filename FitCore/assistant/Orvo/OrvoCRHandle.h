#pragma once
#include "FitCore/assistant/Orvo/OrvoAssistantBaseHandle.h"

namespace Assistant {
namespace Orvo {

// The "cr" rule: the compression-ratio code of each named compression channel (0-3).
class OrvoCRHandle : public OrvoAssistantBaseHandle {
public:
    using OrvoAssistantBaseHandle::OrvoAssistantBaseHandle;

    void initRange() override;
    void paramHandle() override;
};

} // namespace Orvo
} // namespace Assistant
