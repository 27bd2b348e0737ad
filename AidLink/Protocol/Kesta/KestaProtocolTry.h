#pragma once
#include "AidLink/Protocol/Dsp/DspProtocolTry.h"
#include "AidLink/Protocol/Kesta/KestaProtocolWrite.h"

namespace protocol {
namespace Kesta {

// Trial writes of a Kesta aid: DI0 0x80-0x85 carry mode slots 0-5, 0x86 the global block.
class KestaProtocolTry : public DspProtocolTry<KestaProtocolWrite> {
public:
    using DspProtocolTry::DspProtocolTry;
};

} // namespace Kesta
} // namespace protocol
