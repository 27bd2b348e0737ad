#pragma once
#include "AidLink/Protocol/Dsp/DspProtocolFactory.h"
#include "AidLink/Protocol/Kesta/KestaProtocolEar.h"
#include "AidLink/Protocol/Kesta/KestaProtocolRead.h"
#include "AidLink/Protocol/Kesta/KestaProtocolTry.h"
#include "AidLink/Protocol/Kesta/KestaProtocolWrite.h"

namespace protocol {
namespace Kesta {

// The protocol objects of a Kesta aid: read, control, upload, write, trial write and the
// ear write.
class KestaProtocolFactory
    : public DspProtocolFactory<KestaProtocolRead, KestaProtocolWrite, KestaProtocolTry, KestaProtocolEar> {
public:
    using DspProtocolFactory::DspProtocolFactory;
};

} // namespace Kesta
} // namespace protocol
