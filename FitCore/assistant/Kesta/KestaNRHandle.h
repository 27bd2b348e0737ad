#pragma once
#include "FitCore/assistant/Kesta/KestaAssistantBaseHandle.h"

namespace Assistant {
namespace Kesta {

// The "nr" rule: the noise-reduction code.
class KestaNRHandle : public KestaAssistantBaseHandle {
public:
    using KestaAssistantBaseHandle::KestaAssistantBaseHandle;

    void initRange() override;
    void paramHandle() override;
};

} // namespace Kesta
} // namespace Assistant
