/*
 * Moves one program-wide integer by a decimal step and records index 0 when the stored value
 * changed.
 */
#include "FitCore/assistant/Zuna/ZunaRLHandle.h"

namespace Assistant {
namespace Zuna {

void ZunaRLHandle::initRange() { setRange(kRlRangeCode); }

void ZunaRLHandle::paramHandle() {
    ASSISTANT_SOURCE_LOC(where);
    int32_t& field = program().denoise_coeff;
    const int old = field;
    // The fraction is dropped before limiting: 5 plus 0.6 reaches the limit as 5.
    const int sum = JsonTools::truncateToInt(static_cast<double>(old) + decimalStep());
    const int next = JsonTools::truncateToInt(limitValue(sum, item->type));
    field = next;
    if (next != old) item->protocolIndexs[kDenoiseIndex].insert(0);
    LogService::log(where, spdlog::level::info, "Change:{}[{} to {}]", item->type, old, next);
}

} // namespace Zuna
} // namespace Assistant
