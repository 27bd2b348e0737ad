/*
 * Changes the program's eq gains, which lie outside the compression bands, so it calls the shared
 * per-band form directly instead of changeBandField().
 */
#include "FitCore/assistant/Zuna/ZunaEQHandle.h"

namespace Assistant {
namespace Zuna {

void ZunaEQHandle::initRange() { setRange(kEqRangeDb); }

void ZunaEQHandle::paramHandle() {
    ASSISTANT_SOURCE_LOC(where);
    protocol::Zuna::stProgramConfig& p = program();
    auto fieldAt = [&p](int band) { return &p.eq[band]; };
    changeBands(where, kZunaBandsHz, kBandListSize, fieldAt, kEqIndex, false, BandLabel::hertz, {});
}

} // namespace Zuna
} // namespace Assistant
