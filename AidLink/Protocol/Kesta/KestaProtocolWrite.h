#pragma once
#include "AidLink/Protocol/Dsp/DspProtocolWrite.h"
#include "AidLink/Protocol/Kesta/KestaProtocolFamily.h"

namespace protocol {
namespace Kesta {

// Writes of a Kesta aid: mode slots 0x00-0x05, the global block 0x06.
class KestaProtocolWrite : public DspProtocolWrite<KestaProtocolFamily> {
public:
    using DspProtocolWrite::DspProtocolWrite;
};

} // namespace Kesta
} // namespace protocol
