/*
 * Turns a write request's JSON into an Orvo mode or global record for the request store; a nonzero
 * result refuses the request.
 */
#include "AidLink/Protocol/Orvo/OrvoProtocolWrite.h"

#include "AidLink/Protocol/GlobalConfFields.h"
#include "Tools/Protocol/Utils/TransferHelper.h"

#include <memory>

namespace protocol {
namespace Orvo {

OrvoProtocolWrite::OrvoProtocolWrite(const char* request) : ProtocolWrite(request) {}

int OrvoProtocolWrite::loadModeConf(const rapidjson::Document& request)
{
    // Checked before the record is made, so a refused request stores nothing.
    if (TransferHelper::CheckOrvoData(request) != 0)
        return 1;
    auto conf = std::make_shared<ModeConf>();
    if (TransferHelper::JsonToOrvoMode(request, *conf) != 0)
        return 1;
    return storeModeConf(std::move(conf));
}

int OrvoProtocolWrite::loadGlobalConf(const rapidjson::Value& global)
{
    auto conf = std::make_shared<GlobalConf>();
    if (GlobalConfFields::fromJson(global, *conf) != 0)
        return 1;
    // Reached only after a successful conversion, so a failed one leaves the stored global block
    // as it was.
    requestStore_.global.set(std::move(conf));
    return 0;
}

} // namespace Orvo
} // namespace protocol
