/*
 * Points the shared band change at the lower threshold and sets that field's range.
 */
#include "FitCore/assistant/Zuna/ZunaLTHandle.h"

namespace Assistant {
namespace Zuna {

void ZunaLTHandle::initRange() { setRange(kLtRangeDb); }

void ZunaLTHandle::paramHandle() {
    ASSISTANT_SOURCE_LOC(where);
    changeBandField(where, &Band::lower_threshold);
}

} // namespace Zuna
} // namespace Assistant
