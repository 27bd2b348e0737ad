/*
 * Changes the eq codes band by band under kEqRangeCode, with the default store limits.
 */
#include "FitCore/assistant/Kesta/KestaEQHandle.h"

namespace Assistant {
namespace Kesta {

void KestaEQHandle::initRange() { setRange(kEqRangeCode); }

void KestaEQHandle::paramHandle() {
    ASSISTANT_SOURCE_LOC(where);
    changeBands(where, configuration->eq);
}

} // namespace Kesta
} // namespace Assistant
