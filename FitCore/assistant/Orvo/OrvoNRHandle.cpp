/*
 * Changes the record's single nr code under kNrRangeCode, with the default store limits.
 */
#include "FitCore/assistant/Orvo/OrvoNRHandle.h"

namespace Assistant {
namespace Orvo {

void OrvoNRHandle::initRange() { setRange(kNrRangeCode); }

void OrvoNRHandle::paramHandle() {
    ASSISTANT_SOURCE_LOC(where);
    changeScalar(where, configuration->nr, "nr");
}

} // namespace Orvo
} // namespace Assistant
