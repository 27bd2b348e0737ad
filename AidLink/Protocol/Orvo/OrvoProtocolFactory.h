#pragma once
#include "AidLink/Protocol/Dsp/DspProtocolFactory.h"
#include "AidLink/Protocol/Orvo/OrvoProtocolRead.h"
#include "AidLink/Protocol/Orvo/OrvoProtocolTry.h"
#include "AidLink/Protocol/Orvo/OrvoProtocolWrite.h"

namespace protocol {
namespace Orvo {

// The protocol objects of an Orvo aid: read, control, upload, write and trial write.
class OrvoProtocolFactory : public DspProtocolFactory<OrvoProtocolRead, OrvoProtocolWrite, OrvoProtocolTry> {
public:
    using DspProtocolFactory::DspProtocolFactory;
};

} // namespace Orvo
} // namespace protocol
