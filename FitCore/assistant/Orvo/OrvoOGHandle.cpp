#include "FitCore/assistant/Orvo/OrvoOGHandle.h"

#include "Tools/Protocol/Utils/TransferHelper.h"

namespace Assistant {
namespace Orvo {

void OrvoOGHandle::initRange() { setRange(kOgRangeDb); }

void OrvoOGHandle::paramHandle() {
    ASSISTANT_SOURCE_LOC(where);
    // Only values that have a gain-code pair: the answer recomputes the overall gain from
    // the codes, so they must follow the change.
    changeScalar(where, configuration->overGain, item->type,
                 {TransferHelper::kOverGainMin, TransferHelper::kOverGainMax});
    TransferHelper::SplitOverGain(*configuration);
}

} // namespace Orvo
} // namespace Assistant
