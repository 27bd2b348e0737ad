#include "FitCore/assistant/AssistantFactory.h"

#include "FitCore/FamilyTable.h"
#include "Tools/Tools/CallDocument.h"
#include "Tools/Tools/JsonParser.h"
#include "Tools/Tools/JsonTools.h"
#include "Tools/Tools/Log.h"
#include "Tools/Tools/ResponseTools.h"
#include "Tools/Tools/StringTools.h"

AssistantFactory& AssistantFactory::getInstance() {
    static AssistantFactory instance{StartUp{}};
    return instance;
}

AssistantFactory::AssistantFactory(StartUp) {
    // Start-up text, stored in code page 936.
    ResponseTools::LOG_INIT("\xbc\xd3\xd4\xd8\xcb\xe3\xb7\xa8\xd1\xe9\xc5\xe4\xd6\xfa\xca\xd6\xc0\xe0");
}

int AssistantFactory::coreHandle(const char* request, char*& response) {
    ResponseTools::LOG(request ? request : "", "request");
    CallDocument doc;
    if (!JsonParser::parse(doc, request)) {
        LOG_ERROR("Incorrect parameter request");
        return -1;
    }
    if (!JsonTools::findMember(doc, "chipType")) {
        LOG_ERROR("Incorrect parameter ChipType");
        return -1;
    }
    const FamilyTable::Row* family = FamilyTable::rowOf(JsonTools::getIntValue(doc, "chipType"));
    if (!family) return -1;
    family->makeAssistant()->requestHandle(request, response);
    return 0;
}

ConfigItemList AssistantFactory::getAssistantList() { return {}; }

bool AssistantFactory::checkParams() {
    CallDocument doc;
    if (!JsonParser::parse(doc, requestText())) {
        LOG_ERROR("Incorrect parameter request");
        return true;
    }
    if (present(doc, "channel")) channel = JsonTools::getIntValue(doc, "channel");
    for (const char* name : {"mode", "assistantId", "cfg"}) {
        if (!present(doc, name)) {
            LOG_ERROR("Incorrect parameter:{}", name);
            return true;
        }
    }
    return false;
}

int AssistantFactory::load() { return 0; }

void AssistantFactory::requestHandle(const char* request, char*& response) {
    char* copy = nullptr;
    StringTools::copyToBuffer(request, copy);
    requestText_.reset(copy);

    if (load() != 0 || assistantId == 0) {
        ResponseTools::ErrorParams(response, nullptr);
        return;
    }
    ConfigItemList rules = getAssistantList();
    for (ConfigItem& rule : rules) {
        if (!matchesAssistantId(rule, assistantId)) continue;
        AssistantItem item;
        item.assistantId = assistantId;
        item.model = model;
        item.channel = channel;
        item.mode = mode;
        item.type = rule["type"];
        item.params = rule["params"];
        item.val = rule["val"];
        item.chipType = rule["chipType"];
        itemHandle(item);
    }
    toResponse(response);
}

void AssistantFactory::itemHandle(AssistantItem&) {}

void AssistantFactory::toResponse(char*& response) { StringTools::allocBuffer(response, 1); }

std::string AssistantFactory::getFamilyName() { return {}; }

void AssistantFactory::mergeProtocolIndexs(ProtocolIndexMap& into, const ProtocolIndexMap& from) {
    for (const auto& [index, channels] : from) {
        if (!channels.empty()) into[index].insert(channels.begin(), channels.end());
    }
}

bool AssistantFactory::present(const rapidjson::Value& object, const char* name) {
    const rapidjson::Value* value = JsonTools::findMember(object, name);
    return value && !value->IsNull();
}

bool AssistantFactory::matchesAssistantId(ConfigItem& rule, int64_t id) {
    return rule["assistantId"] == std::to_string(static_cast<uint64_t>(id));
}
