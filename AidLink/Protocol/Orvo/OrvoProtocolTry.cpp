/*
 * Gives trial writes their own DI0 range through the block bounds, and leaves the parameter check
 * to checkTrialParams.
 */
#include "AidLink/Protocol/Orvo/OrvoProtocolTry.h"

namespace protocol {
namespace Orvo {

OrvoProtocolTry::OrvoProtocolTry(const char* request) : OrvoProtocolWrite(request) {}

int OrvoProtocolTry::checkParams(char*&) { return checkTrialParams(); }

std::uint8_t OrvoProtocolTry::getModeStart() { return modeStart; }

std::uint8_t OrvoProtocolTry::getModeEnd() { return modeEnd; }

std::uint8_t OrvoProtocolTry::getGlobalIndex() { return globalIndex; }

// Slots count from the range's start: DI0 0x82 less 0x80 gives 2.
int OrvoProtocolTry::getModeIndex() { return requestStore_.DI0 - modeStart; }

} // namespace Orvo
} // namespace protocol
