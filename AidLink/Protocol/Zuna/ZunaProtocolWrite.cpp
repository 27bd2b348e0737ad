#include "AidLink/Protocol/Zuna/ZunaProtocolWrite.h"

#include "AidLink/Data/DataHelper.h"
#include "AidLink/Protocol/ProtocolTypes.h"
#include "AidLink/Protocol/Zuna/ZunaItemCodec.h"
#include "AidLink/Protocol/Zuna/ZunaItemTable.h"
#include "Tools/Protocol/Utils/TransferHelper.h"
#include "Tools/Tools/JsonTools.h"
#include "Tools/Tools/Log.h"

#include <cstring>
#include <exception>

namespace protocol {
namespace Zuna {

namespace {

bool present(const rapidjson::Value& request, const char* key) {
    const rapidjson::Value* value = JsonTools::findMember(request, key);
    return value && !value->IsNull();
}

} // namespace

ZunaProtocolWrite::ZunaProtocolWrite(const char* request)
    : ZunaProtocolBase(request), writeConfig_(std::make_unique<stHearAidConfig>()) {
    std::memset(writeConfig_.get(), 0, sizeof(stHearAidConfig));
}

ZunaProtocolWrite::~ZunaProtocolWrite() = default;

int ZunaProtocolWrite::getWriteReadIntervalTime() { return DataHelper::getInstance().getWriteOneReadIntervalTime(); }

int ZunaProtocolWrite::load() {
    try {
        return loadRequest();
    } catch (const std::exception&) {
        LOG_ERROR("ZunaProtocolWrite load error");
        return 1;
    }
}

int ZunaProtocolWrite::loadRequest() {
    itemIndex_ = -1;
    rapidjson::Document doc;
    if (!parseRequest(doc)) {
        LOG_ERROR("ZunaProtocolWrite read request faild");
        return 1;
    }
    if (!present(doc, "cfg")) {
        LOG_ERROR("ZunaProtocolWrite read request [cfg] faild");
        return 1;
    }
    const bool single = getProtocolType() == ProtocolTypes::write;
    if (single) {
        for (const char* key : {"channel", "mode", "protocolIndex"}) {
            if (!present(doc, key)) {
                LOG_ERROR("ZunaProtocolWrite read request [{}] faild", key);
                return 1;
            }
        }
    }
    const int band = JsonTools::getIntValue(doc, "channel");
    const int program = JsonTools::getIntValue(doc, "mode");
    const int index = JsonTools::getIntValue(doc, "protocolIndex");
    std::vector<ZunaChange> changes;
    if (const rapidjson::Value* list = JsonTools::findMember(doc, "protocolIndexs"); list && list->IsArray()) {
        for (const rapidjson::Value& entry : list->GetArray()) {
            const rapidjson::Value* item = JsonTools::findMember(entry, "protocolIndex");
            const rapidjson::Value* channels = JsonTools::findMember(entry, "channels");
            if (!item || !item->IsNumber() || !channels || !channels->IsArray()) continue;
            ZunaChange change;
            change.protocolIndex = JsonTools::getNumberValue(entry, "protocolIndex");
            for (const rapidjson::Value& channel : channels->GetArray())
                change.channels.push_back(JsonTools::toIntValue(channel));
            changes.push_back(std::move(change));
        }
    }
    // Only programs 0-3 and bands 0-16 are exchanged; the single write also needs a known item.
    const ZunaItemRow* row = ZunaItemTable::row(index);
    const bool programUsed = single ? row && row->pages > 1 : !changes.empty();
    if (single && !row) {
        LOG_ERROR("Incorrect parameter:{}", "protocolIndex");
        return 1;
    }
    if (programUsed && (program < 0 || program >= kExchangedPrograms)) {
        LOG_ERROR("Incorrect parameter:{}", "mode");
        return 1;
    }
    if (single && row->count > 1 && (band < 0 || band >= kExchangedBands)) {
        LOG_ERROR("Incorrect parameter:{}", "channel");
        return 1;
    }
    if (TransferHelper::JsonToZunaConfig(getRequestText().c_str(), *writeConfig_) != 0) {
        LOG_ERROR("ZunaProtocolWrite read request [cfg] faild");
        return 1;
    }
    band_ = static_cast<std::uint8_t>(band);
    program_ = static_cast<std::uint8_t>(program);
    itemIndex_ = index;
    changes_ = std::move(changes);
    return 0;
}

int ZunaProtocolWrite::sendByOne(stHearAidConfig& record, int index, std::uint8_t program, std::uint8_t band,
                                 std::uint8_t* out) {
    try {
        ZunaFrameRecord frame;
        const int count = ZunaItemCodec::encode(record, index, program, band, frame.payload);
        if (count < 0) return 0;
        frame.count = static_cast<std::uint32_t>(count);
        return buildFrame(frame, out);
    } catch (const std::exception&) {
        LOG_ERROR("Zuna SendByOne error--idx:{},mode:{}.channel:{}", index, program, band);
        return 0;
    }
}

int ZunaProtocolWrite::coreHandle(std::uint8_t* out) {
    if (itemIndex_ < 0) return 0;
    return sendByOne(*writeConfig_, itemIndex_, program_, band_, out);
}

int ZunaProtocolWrite::dspDecode(const std::uint8_t* data, int length) {
    ZunaFrameRecord reply;
    // A reply without a status byte is not the item's acknowledgement.
    if (checkFrame(itemIndex_, data, length, reply) != frameGood || reply.count < 2) return 1;
    return reply.payload[1] != 0 ? 2 : 0;
}

} // namespace Zuna
} // namespace protocol
