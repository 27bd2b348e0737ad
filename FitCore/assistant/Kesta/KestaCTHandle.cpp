/*
 * Changes the compTK codes band by band under kCtRangeCode, with the default store limits.
 */
#include "FitCore/assistant/Kesta/KestaCTHandle.h"

namespace Assistant {
namespace Kesta {

void KestaCTHandle::initRange() { setRange(kCtRangeCode); }

void KestaCTHandle::paramHandle() {
    ASSISTANT_SOURCE_LOC(where);
    changeBands(where, configuration->compTK);
}

} // namespace Kesta
} // namespace Assistant
