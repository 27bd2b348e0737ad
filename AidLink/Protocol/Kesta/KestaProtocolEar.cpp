#include "AidLink/Protocol/Kesta/KestaProtocolEar.h"

#include "AidLink/Protocol/Dsp/DspItems.h"
#include "Tools/Protocol/ChipType.h"
#include "Tools/Tools/JsonTools.h"
#include "Tools/Tools/Log.h"

namespace protocol {
namespace Kesta {

namespace {

constexpr const char* requiredKeys[] = {"DI0", "DI1", "ear", "chipType"};

} // namespace

KestaProtocolEar::KestaProtocolEar(const char* request) : KestaProtocolWrite(request) {}

int KestaProtocolEar::checkParams(char*&) {
    rapidjson::Document request;
    if (!parseRequest(request)) request.SetObject();
    for (const char* key : requiredKeys) {
        const rapidjson::Value* member = JsonTools::findMember(request, key);
        if (!member || member->IsNull()) {
            LOG_ERROR("Incorrect parameter:{}", key);
            return 1;
        }
    }
    if (JsonTools::getIntValue(request, "chipType") != toInt(ChipType::Kesta)) {
        LOG_ERROR("Incorrect parameter:{}", "ChipType only suppert Kesta");
        return 1;
    }
    // The ear byte belongs to the ear item alone.
    if (!DspItems::contains(DspItems::earSelection, hexByte(request, "DI0", 0))) {
        LOG_ERROR("Incorrect parameter:{}", "DI0");
        return 1;
    }
    return 0;
}

int KestaProtocolEar::load() {
    rapidjson::Document request;
    if (!parseRequest(request)) request.SetObject();
    requestStore_.DI0 = hexByte(request, "DI0", requestStore_.DI0);
    requestStore_.DI1 = hexByte(request, "DI1", requestStore_.DI1);
    requestStore_.chipType = JsonTools::getIntValue(request, "chipType");
    ear_ = JsonTools::getIntValue(request, "ear") == 0 ? 1 : 0;
    return 0;
}

int KestaProtocolEar::coreHandle(std::uint8_t* out) {
    return sendFrame(DspFrame::writeRequest(requestStore_.DI0, requestStore_.DI1, &ear_, 1), out);
}

} // namespace Kesta
} // namespace protocol
