/*
 * Changes the cr codes by compression channel, labelled by number because the list holds channels,
 * not frequencies.
 */
#include "FitCore/assistant/Orvo/OrvoCRHandle.h"

namespace Assistant {
namespace Orvo {

void OrvoCRHandle::initRange() { setRange(kCrRangeCode); }

void OrvoCRHandle::paramHandle() {
    ASSISTANT_SOURCE_LOC(where);
    changeBands(where, kOrvoCompressionChannels, configuration->cr, BandLabel::number);
}

} // namespace Orvo
} // namespace Assistant
