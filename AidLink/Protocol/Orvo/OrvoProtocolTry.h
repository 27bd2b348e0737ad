#pragma once
#include "AidLink/Protocol/Dsp/DspProtocolTry.h"
#include "AidLink/Protocol/Orvo/OrvoProtocolWrite.h"

namespace protocol {
namespace Orvo {

// Trial writes of an Orvo aid: DI0 0x80-0x84 carry mode slots 0-4, 0x85 the global block.
class OrvoProtocolTry : public DspProtocolTry<OrvoProtocolWrite> {
public:
    using DspProtocolTry::DspProtocolTry;
};

} // namespace Orvo
} // namespace protocol
