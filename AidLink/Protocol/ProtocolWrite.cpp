#include "AidLink/Protocol/ProtocolWrite.h"

#include "AidLink/Data/DataHelper.h"
#include "AidLink/Protocol/Dsp/DspItems.h"
#include "AidLink/Protocol/Dsp/ProtocolTransformed.h"
#include "Tools/Protocol/ChipType.h"
#include "Tools/Tools/JsonTools.h"
#include "Tools/Tools/Log.h"

namespace protocol {

namespace {

bool holds(const rapidjson::Value& request, const char* key) {
    const rapidjson::Value* member = JsonTools::findMember(request, key);
    return member && !member->IsNull();
}

} // namespace

ProtocolWrite::ProtocolWrite(const char* request) : ProtocolBase(request) {}

int ProtocolWrite::getReceiveIntervalTime() { return itemReceiveInterval(); }

int ProtocolWrite::getTimeOut() { return DataHelper::getInstance().getATWriteTimeOut(); }

// Only configuration blocks are written here: a block payload sent under another item would
// land in that item (a mode block in a device-information text).
int ProtocolWrite::checkParams(char*&) {
    if (getDI1() != DspItems::blockItem) return 1;
    return getDI0() <= getGlobalIndex() - getModeStart() ? 0 : 1;
}

int ProtocolWrite::checkTrialParams() { return getDI1() == DspItems::blockItem ? 0 : 1; }

int ProtocolWrite::getModeIndex() { return requestStore_.DI0; }

int ProtocolWrite::load() {
    rapidjson::Document request;
    if (!parseRequest(request)) request.SetObject();
    requestStore_.DI0 = hexByte(request, "DI0", requestStore_.DI0);
    requestStore_.DI1 = hexByte(request, "DI1", requestStore_.DI1);
    if (JsonTools::findMember(request, "chipType"))
        requestStore_.chipType = JsonTools::getIntValue(request, "chipType");
    if (!chipTypeOf(requestStore_.chipType)) {
        LOG_ERROR("Incorrect parameter:{}", "chipType");
        return 1;
    }
    const std::uint8_t DI0 = requestStore_.DI0;
    if (DI0 < getModeStart() || DI0 > getGlobalIndex()) {
        LOG_ERROR("Incorrect parameter:{}", "DI0");
        return 1;
    }
    if (DI0 == getGlobalIndex()) {
        if (!holds(request, "global")) {
            LOG_ERROR("Incorrect parameter:{}", "global");
            return 1;
        }
        return loadGlobalConf(request["global"]) == 0 ? 0 : 1;
    }
    if (!holds(request, "cfg")) {
        LOG_ERROR("Incorrect parameter:{}", "cfg");
        return 1;
    }
    return loadModeConf(request) == 0 ? 0 : 1;
}

int ProtocolWrite::loadModeConf(const rapidjson::Document&) { return 1; }

int ProtocolWrite::loadGlobalConf(const rapidjson::Value&) { return 1; }

int ProtocolWrite::coreHandle(std::uint8_t* out) {
    const std::uint8_t DI0 = requestStore_.DI0;
    FrameRecord record;
    record.control = DspFrame::writeControl;
    record.DI0 = DI0;
    record.DI1 = requestStore_.DI1;
    int encoded = 1;
    if (DI0 >= getModeStart() && DI0 <= getModeEnd()) {
        const int slot = getModeIndex();
        if (slot < 0 || slot >= modeSlotCount) return 0;
        requestStore_.modeIndex = static_cast<std::uint8_t>(slot);
        encoded = ProtocolTransformed::modeEncode(requestStore_, record);
    } else if (DI0 == getGlobalIndex()) {
        encoded = ProtocolTransformed::globalEncode(requestStore_, record);
    }
    return encoded == 0 ? sendFrame(record, out) : 0;
}

} // namespace protocol
