#include "FitCore/assistant/Kesta/KestaOGHandle.h"

#include "Tools/Protocol/Utils/TransferHelper.h"

namespace Assistant {
namespace Kesta {

void KestaOGHandle::initRange() { setRange(kOgRangeDb); }

void KestaOGHandle::paramHandle() {
    ASSISTANT_SOURCE_LOC(where);
    // Only values that have a gain-code pair: the codes must follow, or a later rule that
    // recomputes the overall gain from them would undo the change.
    changeScalar(where, configuration->overGain, item->type,
                 {TransferHelper::kOverGainMin, TransferHelper::kOverGainMax});
    TransferHelper::SplitOverGain(*configuration);
}

} // namespace Kesta
} // namespace Assistant
