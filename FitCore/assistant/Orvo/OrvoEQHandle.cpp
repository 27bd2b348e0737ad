/*
 * Changes the eq codes band by band under kEqRangeCode, with the bands labelled in hertz.
 */
#include "FitCore/assistant/Orvo/OrvoEQHandle.h"

namespace Assistant {
namespace Orvo {

void OrvoEQHandle::initRange() { setRange(kEqRangeCode); }

void OrvoEQHandle::paramHandle() {
    ASSISTANT_SOURCE_LOC(where);
    changeBands(where, kOrvoEqBandsHz, configuration->eq, BandLabel::hertz);
}

} // namespace Orvo
} // namespace Assistant
