/*
 * Answers an assistant request for one Kesta program: load() reads the request into the record,
 * itemHandle() lets the handle registered for an item's rule change that record, and toResponse()
 * writes the result as JSON. The record and the index map carry the state between these steps, so
 * load() has to succeed before items are applied.
 */
#include "FitCore/assistant/Kesta/KestaAssistantFactory.h"

#include "FitCore/Data/AlgorithmDataHelper.h"
#include "FitCore/assistant/AssistantRuleTable.h"
#include "FitCore/assistant/Kesta/KestaAlgorithmHandle.h"
#include "FitCore/assistant/Kesta/KestaCRHandle.h"
#include "FitCore/assistant/Kesta/KestaCTHandle.h"
#include "FitCore/assistant/Kesta/KestaEQHandle.h"
#include "FitCore/assistant/Kesta/KestaMPOHandle.h"
#include "FitCore/assistant/Kesta/KestaNRHandle.h"
#include "FitCore/assistant/Kesta/KestaOGHandle.h"
#include "Tools/Protocol/ChipType.h"
#include "Tools/Protocol/Utils/TransferHelper.h"
#include "Tools/Tools/CallDocument.h"
#include "Tools/Tools/JsonParser.h"
#include "Tools/Tools/JsonTools.h"
#include "Tools/Tools/Log.h"
#include "Tools/Tools/ResponseTools.h"

namespace Assistant {
namespace Kesta {

namespace {

using Table = AssistantRuleTable;

// Pairs a rule name with the maker of its handle; a new Kesta handle needs a row here before
// itemHandle() can reach it.
constexpr Table::Entry kHandles[] = {
    {"mpo", Table::make<KestaMPOHandle>},         {"eq", Table::make<KestaEQHandle>},
    {"og", Table::make<KestaOGHandle>},           {"nr", Table::make<KestaNRHandle>},
    {"curve", Table::make<KestaAlgorithmHandle>}, {"cr", Table::make<KestaCRHandle>},
    {"ct", Table::make<KestaCTHandle>},
};

} // namespace

ConfigItemList KestaAssistantFactory::getAssistantList() { return DataHelper::getInstance()->getKestaAssistantList(); }

int KestaAssistantFactory::load() {
    CallDocument doc;
    if (!JsonParser::parse(doc, requestText())) {
        LOG_ERROR("Incorrect parameter request");
        return 1;
    }
    // A request without "model" leaves the member as it was and the load goes on, whereas a
    // missing "cfg" below ends it.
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
    return convertCfg([&] { return TransferHelper::JsonToKestaMode(doc, record); });
}

void KestaAssistantFactory::itemHandle(AssistantItem& item) {
    // The item's groups are merged only when apply() reports true; otherwise nothing the item
    // recorded reaches the answer.
    if (AssistantRuleTable(kHandles).apply(item, record)) mergeProtocolIndexs(protocolIndexs, item.protocolIndexs);
}

void KestaAssistantFactory::toResponse(char*& response) {
    CallDocument body;
    body.SetObject();
    auto& a = body.GetAllocator();
    CallDocument cfg;
    TransferHelper::KestaModeToJson(record, cfg, false);
    // This constructor makes a deep copy with body's allocator, so the answer does not depend on
    // the memory of the local cfg document.
    body.AddMember("cfg", rapidjson::Value(cfg, a), a);
    body.AddMember("protocolIndexs", protocolIndexsToJson(protocolIndexs, a), a);
    ResponseTools::Success(body, response);
}

std::string KestaAssistantFactory::getFamilyName() {
    return std::string(protocol::chipTypeName(protocol::ChipType::Kesta));
}

} // namespace Kesta
} // namespace Assistant
