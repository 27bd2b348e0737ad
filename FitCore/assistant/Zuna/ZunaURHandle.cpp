/*
 * Hands the program's single magnitude count to the shared scalar change, with its own range and
 * index group.
 */
#include "FitCore/assistant/Zuna/ZunaURHandle.h"

namespace Assistant {
namespace Zuna {

void ZunaURHandle::initRange() { setRange(kUrRangeCount); }

void ZunaURHandle::paramHandle() {
    ASSISTANT_SOURCE_LOC(where);
    changeScalar(where, program().afc_mag_count, item->type, kAfcIndex, {});
}

} // namespace Zuna
} // namespace Assistant
