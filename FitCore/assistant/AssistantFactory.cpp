#include "FitCore/assistant/AssistantFactory.h"

#include "Tools/Tools/JsonParser.h"
#include "Tools/Tools/Log.h"
#include "Tools/Tools/ResponseTools.h"

AssistantFactory& AssistantFactory::getInstance() {
    static AssistantFactory instance;
    return instance;
}

AssistantFactory::AssistantFactory() {
    ResponseTools::LOG_INIT("\xbc\xd3\xd4\xd8\xcb\xe3\xb7\xa8\xd1\xe9\xc5\xe4\xd6\xfa\xca\xd6\xc0\xe0");
}

int AssistantFactory::coreHandle(const char* request, char*&) {
    ResponseTools::LOG(request ? request : "", "request");
    rapidjson::Document doc;
    if (!JsonParser::parse(doc, request) || !doc.IsObject()) {
        LOG_ERROR("Incorrect parameter request");
        return -1;
    }
    // No chip family has assistant handles yet.
    return -1;
}
