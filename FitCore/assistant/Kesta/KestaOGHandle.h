#pragma once
#include "FitCore/assistant/Kesta/KestaAssistantBaseHandle.h"

namespace Assistant {
namespace Kesta {

// The "og" rule: the overall gain, with the two gain codes it is made of.
class KestaOGHandle : public KestaAssistantBaseHandle {
public:
    using KestaAssistantBaseHandle::KestaAssistantBaseHandle;

    void initRange() override;
    void paramHandle() override;
};

} // namespace Kesta
} // namespace Assistant
