/*
 * Adjusts one program inside a complete Zuna configuration. load() checks the mode and converts
 * the request into the record, itemHandle() runs the handle that the table holds for an item's
 * rule, and toResponse() writes out the record with the changed groups gathered on the way. Items
 * share the record, so a later one starts from what an earlier one left.
 */
#include "FitCore/assistant/Zuna/ZunaAssistantFactory.h"

#include "FitCore/Data/AlgorithmDataHelper.h"
#include "FitCore/assistant/AssistantRuleTable.h"
#include "FitCore/assistant/Zuna/ZunaAGCOHandle.h"
#include "FitCore/assistant/Zuna/ZunaEQHandle.h"
#include "FitCore/assistant/Zuna/ZunaLLGHandle.h"
#include "FitCore/assistant/Zuna/ZunaLT64Handle.h"
#include "FitCore/assistant/Zuna/ZunaLTHandle.h"
#include "FitCore/assistant/Zuna/ZunaRLHandle.h"
#include "FitCore/assistant/Zuna/ZunaSRHandle.h"
#include "FitCore/assistant/Zuna/ZunaSTHandle.h"
#include "FitCore/assistant/Zuna/ZunaURHandle.h"
#include "Tools/Protocol/ChipType.h"
#include "Tools/Protocol/Utils/TransferHelper.h"
#include "Tools/Tools/CallDocument.h"
#include "Tools/Tools/JsonParser.h"
#include "Tools/Tools/JsonTools.h"
#include "Tools/Tools/Log.h"
#include "Tools/Tools/ResponseTools.h"

namespace Assistant {
namespace Zuna {

namespace {

using Table = AssistantRuleTable;

// A rule name without a row here has no Zuna handle, so a new handle class takes effect only once
// it is listed.
constexpr Table::Entry kHandles[] = {
    {"llg", Table::make<ZunaLLGHandle>}, {"eq", Table::make<ZunaEQHandle>}, {"agco", Table::make<ZunaAGCOHandle>},
    {"sr", Table::make<ZunaSRHandle>},   {"st", Table::make<ZunaSTHandle>}, {"ur", Table::make<ZunaURHandle>},
    {"lt", Table::make<ZunaLTHandle>},   {"rl", Table::make<ZunaRLHandle>}, {"lt64", Table::make<ZunaLT64Handle>},
};

} // namespace

ConfigItemList ZunaAssistantFactory::getAssistantList() { return DataHelper::getInstance()->getZunaAssistantList(); }

int ZunaAssistantFactory::load() {
    if (checkParams()) return 1;
    CallDocument doc;
    JsonParser::parse(doc, requestText());
    // An exception from reading the fields or from the conversion ends as a logged refusal with 1,
    // just as an unusable mode does.
    try {
        // The mode is read and checked before the costlier conversion, because it decides which
        // program the handles will change.
        mode = JsonTools::getIntValue(doc, "mode");
        JsonTools::getInt64Value(doc, "assistantId", assistantId);
        // "cfg" carries programs 0-3 only: a change to any other would not reach the answer.
        if (mode < 0 || mode >= protocol::Zuna::kExchangedPrograms) {
            LOG_ERROR("Incorrect parameter:{}", "mode");
            return 1;
        }
        // A configuration that does not convert is refused, never adjusted from a part of it.
        return TransferHelper::JsonToZunaConfig(requestText(), record) == 0 ? 0 : 1;
    } catch (...) {
        LOG_ERROR("Load request Data error");
        return 1;
    }
}

void ZunaAssistantFactory::itemHandle(AssistantItem& item) {
    // Groups gather over the items in protocolIndexs, and an item for which apply() returns false
    // adds nothing to them.
    if (AssistantRuleTable(kHandles).apply(item, record)) mergeProtocolIndexs(protocolIndexs, item.protocolIndexs);
}

void ZunaAssistantFactory::toResponse(char*& response) {
    CallDocument body;
    body.SetObject();
    auto& a = body.GetAllocator();
    body.AddMember("protocolIndexs", protocolIndexsToJson(protocolIndexs, a), a);
    CallDocument cfg;
    TransferHelper::ZunaConfigToJson(record, cfg);
    // The value is copied deep into body's allocator, so the answer stays valid independently of
    // the local cfg document.
    body.AddMember("cfg", rapidjson::Value(cfg, a), a);
    ResponseTools::Success(body, response);
}

std::string ZunaAssistantFactory::getFamilyName() {
    return std::string(protocol::chipTypeName(protocol::ChipType::Zuna));
}

} // namespace Zuna
} // namespace Assistant
