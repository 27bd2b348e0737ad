#pragma once
#include "FitCore/assistant/Kesta/KestaAssistantBaseHandle.h"

namespace Assistant {
namespace Kesta {

// The "cr" rule: the compression-ratio code of each named band. Codes above the curve
// model's ratio table are never stored, whatever the range allows.
class KestaCRHandle : public KestaAssistantBaseHandle {
public:
    using KestaAssistantBaseHandle::KestaAssistantBaseHandle;

    static constexpr int kCurveMaxCrCode = 32;

    void initRange() override;
    void paramHandle() override;
};

} // namespace Kesta
} // namespace Assistant
