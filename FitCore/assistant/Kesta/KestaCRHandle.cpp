/*
 * Changes the cr codes band by band under kCrRangeCode, with separate store limits of 0 to 32.
 */
#include "FitCore/assistant/Kesta/KestaCRHandle.h"

namespace Assistant {
namespace Kesta {

void KestaCRHandle::initRange() { setRange(kCrRangeCode); }

void KestaCRHandle::paramHandle() {
    ASSISTANT_SOURCE_LOC(where);
    changeBands(where, configuration->cr, {0, kCurveMaxCrCode});
}

} // namespace Kesta
} // namespace Assistant
