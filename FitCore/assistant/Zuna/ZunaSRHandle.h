#pragma once
#include "FitCore/assistant/Zuna/ZunaAssistantBaseHandle.h"

namespace Assistant {
namespace Zuna {

// The "sr" rule: the squelch ratio of each named compression band, by a decimal step.
// The ratio is stored as 1/x of the range's values, so the range is converted.
class ZunaSRHandle : public ZunaAssistantBaseHandle {
public:
    using ZunaAssistantBaseHandle::ZunaAssistantBaseHandle;

    void initRange() override;
    void paramHandle() override;
    // 1/x, and 0 for 0.
    double convertValue(double value) override;
};

} // namespace Zuna
} // namespace Assistant
