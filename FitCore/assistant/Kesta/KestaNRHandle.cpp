/*
 * Changes the record's single nr value under kNrRangeCode, so no band list takes part here.
 */
#include "FitCore/assistant/Kesta/KestaNRHandle.h"

namespace Assistant {
namespace Kesta {

void KestaNRHandle::initRange() { setRange(kNrRangeCode); }

void KestaNRHandle::paramHandle() {
    ASSISTANT_SOURCE_LOC(where);
    changeScalar(where, configuration->nr, "nr");
}

} // namespace Kesta
} // namespace Assistant
