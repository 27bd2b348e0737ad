#pragma once
#include "FitCore/assistant/Kesta/KestaAssistantBaseHandle.h"

namespace Assistant {
namespace Kesta {

// The "eq" rule: the equaliser code of each named band.
class KestaEQHandle : public KestaAssistantBaseHandle {
public:
    using KestaAssistantBaseHandle::KestaAssistantBaseHandle;

    void initRange() override;
    void paramHandle() override;
};

} // namespace Kesta
} // namespace Assistant
