#include "FitCore/assistant/Orvo/OrvoAssistantFactory.h"

#include "Tools/Protocol/Utils/TransferHelper.h"
#include "Tools/Tools/JsonParser.h"
#include "Tools/Tools/JsonTools.h"
#include "Tools/Tools/ResponseTools.h"

namespace Assistant {
namespace Orvo {

int OrvoAssistantFactory::load() {
    if (checkParams()) return 1;
    rapidjson::Document doc;
    JsonParser::parse(doc, requestText());
    if (TransferHelper::CheckOrvoData(doc) != 0) return 1;
    channel = JsonTools::getIntValue(doc, "channel");
    mode = JsonTools::getIntValue(doc, "mode");
    JsonTools::getInt64Value(doc, "assistantId", assistantId);
    // A configuration that does not convert is refused, not answered as zeros.
    return TransferHelper::JsonToOrvoMode(doc, record) == 0 ? 0 : 1;
}

void OrvoAssistantFactory::toResponse(char*& response) {
    rapidjson::Document body;
    TransferHelper::OrvoModeToJson(record, body, true);
    ResponseTools::Success(body, response);
}

std::string OrvoAssistantFactory::getFamilyName() { return "Orvo"; }

} // namespace Orvo
} // namespace Assistant
