/*
 * Changes the mpoTK codes band by band under kMpoRangeCode, with the default store limits.
 */
#include "FitCore/assistant/Kesta/KestaMPOHandle.h"

namespace Assistant {
namespace Kesta {

void KestaMPOHandle::initRange() { setRange(kMpoRangeCode); }

void KestaMPOHandle::paramHandle() {
    ASSISTANT_SOURCE_LOC(where);
    changeBands(where, configuration->mpoTK);
}

} // namespace Kesta
} // namespace Assistant
