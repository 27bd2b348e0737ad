#pragma once
#include "FitCore/assistant/Kesta/KestaAssistantBaseHandle.h"

namespace Assistant {
namespace Kesta {

// The "ct" rule: the compression kneepoint code ("compTK") of each named band.
class KestaCTHandle : public KestaAssistantBaseHandle {
public:
    using KestaAssistantBaseHandle::KestaAssistantBaseHandle;

    void initRange() override;
    void paramHandle() override;
};

} // namespace Kesta
} // namespace Assistant
