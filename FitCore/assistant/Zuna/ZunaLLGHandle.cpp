/*
 * Changes low_level_gain in the compression bands of the item's program, with the default store
 * limits.
 */
#include "FitCore/assistant/Zuna/ZunaLLGHandle.h"

namespace Assistant {
namespace Zuna {

void ZunaLLGHandle::initRange() { setRange(kLlgRangeDb); }

void ZunaLLGHandle::paramHandle() {
    ASSISTANT_SOURCE_LOC(where);
    changeBandField(where, &Band::low_level_gain);
}

} // namespace Zuna
} // namespace Assistant
