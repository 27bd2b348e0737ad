#include "AidLink/Protocol/Kesta/KestaProtocolWrite.h"

#include "AidLink/Protocol/GlobalConfFields.h"
#include "Tools/Protocol/Utils/TransferHelper.h"

#include <memory>

namespace protocol {
namespace Kesta {

KestaProtocolWrite::KestaProtocolWrite(const char* request) : ProtocolWrite(request) {}

std::uint8_t KestaProtocolWrite::getModeEnd() { return modeEnd; }

std::uint8_t KestaProtocolWrite::getGlobalIndex() { return globalIndex; }

int KestaProtocolWrite::loadModeConf(const rapidjson::Document& request)
{
    if (TransferHelper::CheckKestaData(request) != 0)
        return 1;
    auto conf = std::make_shared<ModeConf>();
    if (TransferHelper::JsonToKestaMode(request, *conf) != 0)
        return 1;
    return storeModeConf(std::move(conf));
}

int KestaProtocolWrite::loadGlobalConf(const rapidjson::Value& global)
{
    auto conf = std::make_shared<GlobalConf>();
    if (GlobalConfFields::fromJson(global, *conf) != 0)
        return 1;
    requestStore_.global.set(std::move(conf));
    return 0;
}

} // namespace Kesta
} // namespace protocol
