/*
 * Changes one output limit for the whole record, where the Kesta handle works band by band.
 */
#include "FitCore/assistant/Orvo/OrvoMPOHandle.h"

namespace Assistant {
namespace Orvo {

void OrvoMPOHandle::initRange() { setRange(kMpoRangeCode); }

void OrvoMPOHandle::paramHandle() {
    ASSISTANT_SOURCE_LOC(where);
    changeScalar(where, configuration->mpo, "mpo");
}

} // namespace Orvo
} // namespace Assistant
