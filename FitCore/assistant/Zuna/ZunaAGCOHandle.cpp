/*
 * Changes the agco field in the program's bands, passing the aid's own minimum and maximum as
 * store limits besides the configured range.
 */
#include "FitCore/assistant/Zuna/ZunaAGCOHandle.h"

#include "Tools/Protocol/Utils/TransferHelper.h"

namespace Assistant {
namespace Zuna {

void ZunaAGCOHandle::initRange() { setRange(kAgcoRangeDb); }

void ZunaAGCOHandle::paramHandle() {
    ASSISTANT_SOURCE_LOC(where);
    changeBandField(where, &Band::agco, {TransferHelper::kZunaAgcoMin, TransferHelper::kZunaAgcoMax});
}

} // namespace Zuna
} // namespace Assistant
