#include "AidLink/Protocol/Kesta/KestaProtocolTry.h"

namespace protocol {
namespace Kesta {

KestaProtocolTry::KestaProtocolTry(const char* request) : KestaProtocolWrite(request) {}

int KestaProtocolTry::checkParams(char*&) { return checkTrialParams(); }

std::uint8_t KestaProtocolTry::getModeStart() { return modeStart; }

std::uint8_t KestaProtocolTry::getModeEnd() { return modeEnd; }

std::uint8_t KestaProtocolTry::getGlobalIndex() { return globalIndex; }

int KestaProtocolTry::getModeIndex() { return requestStore_.DI0 - modeStart; }

} // namespace Kesta
} // namespace protocol
