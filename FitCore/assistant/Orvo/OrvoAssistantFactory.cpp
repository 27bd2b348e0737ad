/*
 * Turns an Orvo request into its answer: load() checks the request and converts it into the
 * record, itemHandle() applies a rule to that record, and toResponse() serialises it. The record
 * is the state that links these steps, so load() must succeed before the others use it.
 */
#include "FitCore/assistant/Orvo/OrvoAssistantFactory.h"

#include "FitCore/assistant/AssistantRuleTable.h"
#include "FitCore/assistant/Orvo/OrvoCRHandle.h"
#include "FitCore/assistant/Orvo/OrvoEQHandle.h"
#include "FitCore/assistant/Orvo/OrvoMPOHandle.h"
#include "FitCore/assistant/Orvo/OrvoNRHandle.h"
#include "FitCore/assistant/Orvo/OrvoOGHandle.h"
#include "Tools/Protocol/ChipType.h"
#include "Tools/Protocol/Utils/TransferHelper.h"
#include "Tools/Tools/CallDocument.h"
#include "Tools/Tools/JsonParser.h"
#include "Tools/Tools/JsonTools.h"
#include "Tools/Tools/ResponseTools.h"

namespace Assistant {
namespace Orvo {

namespace {

using Table = AssistantRuleTable;

// These are the rule names that Orvo can run; unlike the Kesta table, it has no "curve" and no
// "ct".
constexpr Table::Entry kHandles[] = {
    {"mpo", Table::make<OrvoMPOHandle>}, {"eq", Table::make<OrvoEQHandle>}, {"og", Table::make<OrvoOGHandle>},
    {"cr", Table::make<OrvoCRHandle>},   {"nr", Table::make<OrvoNRHandle>},
};

} // namespace

int OrvoAssistantFactory::load() {
    if (checkParams()) return 1;
    CallDocument doc;
    JsonParser::parse(doc, requestText());
    // The fields below are read only after this check has returned 0; any other result refuses the
    // request.
    if (TransferHelper::CheckOrvoData(doc) != 0) return 1;
    channel = JsonTools::getIntValue(doc, "channel");
    mode = JsonTools::getIntValue(doc, "mode");
    JsonTools::getInt64Value(doc, "assistantId", assistantId);
    // A configuration that does not convert is refused, not answered as zeros.
    return convertCfg([&] { return TransferHelper::JsonToOrvoMode(doc, record); });
}

// The family keeps no protocol index map: what the handle records is dropped.
void OrvoAssistantFactory::itemHandle(AssistantItem& item) { AssistantRuleTable(kHandles).apply(item, record); }

void OrvoAssistantFactory::toResponse(char*& response) {
    CallDocument body;
    // The converted record is itself the answer body, without the "cfg" member that wraps it in
    // the Kesta answer.
    TransferHelper::OrvoModeToJson(record, body, true);
    ResponseTools::Success(body, response);
}

std::string OrvoAssistantFactory::getFamilyName() {
    return std::string(protocol::chipTypeName(protocol::ChipType::Orvo));
}

} // namespace Orvo
} // namespace Assistant
