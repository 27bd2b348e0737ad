#pragma once
#include "AidLink/Protocol/ProtocolWrite.h"

namespace protocol {
namespace Orvo {

// Writes of an Orvo aid: mode slots 0x00-0x04, the global block 0x05.
class OrvoProtocolWrite : public ProtocolWrite {
public:
    explicit OrvoProtocolWrite(const char* request);

    // Refused unless the "cfg" is complete and converts.
    int loadModeConf(const rapidjson::Document& request) override;
    int loadGlobalConf(const rapidjson::Value& global) override;
};

} // namespace Orvo
} // namespace protocol
