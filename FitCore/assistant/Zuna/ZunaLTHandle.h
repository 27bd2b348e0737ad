#pragma once
#include "FitCore/assistant/Zuna/ZunaLLGHandle.h"

namespace Assistant {
namespace Zuna {

// The "lt" rule: the lower threshold of each named compression band.
class ZunaLTHandle : public ZunaLLGHandle {
public:
    using ZunaLLGHandle::ZunaLLGHandle;

    void initRange() override;
    void paramHandle() override;
};

} // namespace Zuna
} // namespace Assistant
