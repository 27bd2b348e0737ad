#pragma once
#include "FitCore/assistant/Zuna/ZunaLTHandle.h"

namespace Assistant {
namespace Zuna {

// The "lt64" rule: per named band, the low-level gain while the lower threshold is at
// most 64, else the threshold itself; each within its own range ("llg" or "lt").
class ZunaLT64Handle : public ZunaLTHandle {
public:
    using ZunaLTHandle::ZunaLTHandle;

    static constexpr int kGainThreshold = 64;

    void paramHandle() override;
};

} // namespace Zuna
} // namespace Assistant
