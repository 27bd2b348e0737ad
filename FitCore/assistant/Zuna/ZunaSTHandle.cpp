/*
 * Points the shared band change at the squelch threshold and sets that field's range.
 */
#include "FitCore/assistant/Zuna/ZunaSTHandle.h"

namespace Assistant {
namespace Zuna {

void ZunaSTHandle::initRange() { setRange(kStRangeDb); }

void ZunaSTHandle::paramHandle() {
    ASSISTANT_SOURCE_LOC(where);
    changeBandField(where, &Band::squelch_threshold);
}

} // namespace Zuna
} // namespace Assistant
