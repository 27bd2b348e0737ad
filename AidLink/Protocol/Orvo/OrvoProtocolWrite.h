#pragma once
#include "AidLink/Protocol/Dsp/DspProtocolWrite.h"
#include "AidLink/Protocol/Orvo/OrvoProtocolFamily.h"

namespace protocol {
namespace Orvo {

// Writes of an Orvo aid: mode slots 0x00-0x04, the global block 0x05.
class OrvoProtocolWrite : public DspProtocolWrite<OrvoProtocolFamily> {
public:
    using DspProtocolWrite::DspProtocolWrite;
};

} // namespace Orvo
} // namespace protocol
