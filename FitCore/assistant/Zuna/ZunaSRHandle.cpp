#include "FitCore/assistant/Zuna/ZunaSRHandle.h"

#include <algorithm>
#include <cfloat>

namespace Assistant {
namespace Zuna {

void ZunaSRHandle::initRange() { setRange(kSrRangeRatio); }

void ZunaSRHandle::paramHandle() {
    ASSISTANT_SOURCE_LOC(where);
    protocol::Zuna::stProgramConfig& p = program();
    forEachListedBand(kZunaBandsHz, kBandListSize, [&](int band, int32_t hz) {
        float& field = p.wdrc[band].squelch_ratio;
        const float before = field;
        const double old = before;
        const double next = limitValue(old + decimalStep(), item->type);
        // A configured range near 0 converts to bounds beyond the float range.
        field = static_cast<float>(std::clamp(next, -double(FLT_MAX), double(FLT_MAX)));
        // The stored ratio itself decides whether the band changed.
        if (field != before) item->protocolIndexs[kBandIndex].insert(band);
        LogService::log(where, spdlog::level::info, "Change:{}[{}Hz][{} to {}]", item->type, hz, old,
                        static_cast<double>(field));
    });
}

double ZunaSRHandle::convertValue(double value) { return value == 0 ? 0 : 1 / value; }

} // namespace Zuna
} // namespace Assistant
