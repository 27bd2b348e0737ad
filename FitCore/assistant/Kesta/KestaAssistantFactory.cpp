#include "FitCore/assistant/Kesta/KestaAssistantFactory.h"

#include "FitCore/Data/AlgorithmDataHelper.h"
#include "FitCore/assistant/Kesta/KestaAlgorithmHandle.h"
#include "FitCore/assistant/Kesta/KestaCRHandle.h"
#include "FitCore/assistant/Kesta/KestaCTHandle.h"
#include "FitCore/assistant/Kesta/KestaEQHandle.h"
#include "FitCore/assistant/Kesta/KestaMPOHandle.h"
#include "FitCore/assistant/Kesta/KestaNRHandle.h"
#include "FitCore/assistant/Kesta/KestaOGHandle.h"
#include "Tools/Protocol/Utils/TransferHelper.h"
#include "Tools/Tools/JsonParser.h"
#include "Tools/Tools/JsonTools.h"
#include "Tools/Tools/Log.h"
#include "Tools/Tools/ResponseTools.h"

#include <memory>

namespace Assistant {
namespace Kesta {

namespace {

using MakeHandle = std::unique_ptr<AssistantBaseHandle> (*)(AssistantItem&);

template <typename Handle>
std::unique_ptr<AssistantBaseHandle> make(AssistantItem& item) {
    return std::make_unique<Handle>(item);
}

struct HandleEntry {
    const char* type;
    MakeHandle make;
};

// Rule "type" -> handle; the text must match exactly.
constexpr HandleEntry kHandles[] = {
    {"mpo", make<KestaMPOHandle>},
    {"eq", make<KestaEQHandle>},
    {"og", make<KestaOGHandle>},
    {"nr", make<KestaNRHandle>},
    {"curve", make<KestaAlgorithmHandle>},
    {"cr", make<KestaCRHandle>},
    {"ct", make<KestaCTHandle>},
};

} // namespace

ConfigItemList KestaAssistantFactory::getAssistantList() { return DataHelper::getInstance()->getKestaAssistantList(); }

int KestaAssistantFactory::load() {
    rapidjson::Document doc;
    if (!JsonParser::parse(doc, requestText())) {
        LOG_ERROR("Incorrect parameter request");
        return 1;
    }
    if (present(doc, "model")) model = JsonTools::toStringValue(doc["model"]);
    channel = JsonTools::getIntValue(doc, "channel");
    mode = JsonTools::getIntValue(doc, "mode");
    JsonTools::getInt64Value(doc, "assistantId", assistantId);
    // Without a configuration that converts there is nothing to adjust: answering zeros
    // would hand the host a configuration it never had.
    if (!present(doc, "cfg")) {
        LOG_ERROR("Incorrect parameter:{}", "cfg");
        return 1;
    }
    return TransferHelper::JsonToKestaMode(doc, record) == 0 ? 0 : 1;
}

void KestaAssistantFactory::itemHandle(AssistantItem& item) {
    item.setRecord(record);
    for (const HandleEntry& entry : kHandles) {
        if (item.type != entry.type) continue;
        std::unique_ptr<AssistantBaseHandle> handle = entry.make(item);
        handle->coreHandle();
        if (const protocol::Kesta::ModeConf* changed = item.record<protocol::Kesta::ModeConf>()) record = *changed;
        mergeProtocolIndexs(protocolIndexs, item.protocolIndexs);
        return;
    }
}

void KestaAssistantFactory::toResponse(char*& response) {
    rapidjson::Document body;
    body.SetObject();
    auto& a = body.GetAllocator();
    rapidjson::Document cfg;
    TransferHelper::KestaModeToJson(record, cfg, false);
    body.AddMember("cfg", rapidjson::Value(cfg, a), a);
    body.AddMember("protocolIndexs", protocolIndexsToJson(protocolIndexs, a), a);
    ResponseTools::Success(body, response);
}

std::string KestaAssistantFactory::getFamilyName() { return "Kesta"; }

} // namespace Kesta
} // namespace Assistant
