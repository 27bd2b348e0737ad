/*
 * Moves one value per listed band by the step, choosing between gain and threshold and setting the
 * matching range before the limit is applied.
 */
#include "FitCore/assistant/Zuna/ZunaLT64Handle.h"

namespace Assistant {
namespace Zuna {

void ZunaLT64Handle::paramHandle() {
    ASSISTANT_SOURCE_LOC(where);
    protocol::Zuna::stProgramConfig& p = program();
    forEachListedBand(kZunaBandsHz, kBandListSize, [&](int band, int32_t hz) {
        Band& b = p.wdrc[band];
        // Decided per band from the stored threshold before any write: a band at 64 moves its
        // gain, one at 65 its threshold.
        const bool gain = b.lower_threshold <= kGainThreshold;
        int32_t& field = gain ? b.low_level_gain : b.lower_threshold;
        const char* name = gain ? "llg" : "lt";
        // Each parameter keeps its own built-in range: a gain is never pushed into 50..70.
        setRange(gain ? kLlgRangeDb : kLtRangeDb);
        const int old = field;
        const int next = JsonTools::truncateToInt(limitValue(static_cast<double>(old) + step(), name));
        field = next;
        if (next != old) item->protocolIndexs[kBandIndex].insert(band);
        LogService::log(where, spdlog::level::info, "Change:{},index:{}[{} to {}]", name, hz, old, next);
    });
}

} // namespace Zuna
} // namespace Assistant
