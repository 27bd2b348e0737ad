#pragma once
#include "FitCore/assistant/Kesta/KestaAssistantBaseHandle.h"

namespace Assistant {
namespace Kesta {

// The "mpo" rule: the maximum-output code ("mpoTK") of each named band.
class KestaMPOHandle : public KestaAssistantBaseHandle {
public:
    using KestaAssistantBaseHandle::KestaAssistantBaseHandle;

    void initRange() override;
    void paramHandle() override;
};

} // namespace Kesta
} // namespace Assistant
