#pragma once
#include "FitCore/assistant/AssistantItem.h"
#include "FitCore/curve/ProtocolIndexMap.h"
#include "Tools/Data/ConfigItemList.h"
#include "Tools/Tools/Log.h"

#include <rapidjson/document.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>

// Applies the fitting-assistant rules of a chip family to a device configuration. The
// process-wide instance only routes a request to a family factory, which lives for that
// request: it loads the request, keeps the rules of the requested rule set, runs each rule
// through a parameter handle and writes the answer.
class AssistantFactory {
public:
    static AssistantFactory& getInstance();

    virtual ~AssistantFactory() = default;

    // 0 when the response has been written (the answer or a parameter-error envelope);
    // -1 for a request that does not parse, lacks "chipType" or names no family served.
    int coreHandle(const char* request, char*& response);

    // The family's rules; the base has none.
    virtual ConfigItemList getAssistantList();
    // Reads "channel" and requires "mode", "assistantId" and "cfg"; true refuses the request.
    virtual bool checkParams();
    // Reads the request into the members and the family's record; nonzero refuses it.
    virtual int load();
    // The whole flow of one request; always writes the response.
    virtual void requestHandle(const char* request, char*& response);
    // Runs one rule on the family's record.
    virtual void itemHandle(AssistantItem& item);
    // Writes the success envelope; the base writes an empty text.
    virtual void toResponse(char*& response);
    // "Orvo", "Zuna", "Kesta"; empty for the base.
    virtual std::string getFamilyName();

    // Unites every set of from into the set of the same index in into.
    static void mergeProtocolIndexs(ProtocolIndexMap& into, const ProtocolIndexMap& from);
    // True when the rule's "assistantId" text is the decimal text of id read as unsigned.
    static bool matchesAssistantId(ConfigItem& rule, int64_t id);

protected:
    AssistantFactory() = default;

    // True when object has the member and it is not null.
    static bool present(const rapidjson::Value& object, const char* name);
    // Runs a "cfg" conversion: 0 when it converted, 1 when it refused the "cfg" or threw on
    // it (a text where a number belongs), so that such a request is refused, never answered.
    template <typename Convert>
    static int convertCfg(Convert convert);
    // The kept copy of the request text; never null after requestHandle has started.
    const char* requestText() const { return requestText_ ? requestText_.get() : ""; }

    int32_t channel = 0;
    int32_t mode = 0;
    std::string model;
    int64_t assistantId = 0;

private:
    struct StartUp {};
    explicit AssistantFactory(StartUp);

    struct FreeText {
        void operator()(char* text) const { std::free(text); }
    };
    std::unique_ptr<char, FreeText> requestText_;
};

template <typename Convert>
int AssistantFactory::convertCfg(Convert convert) {
    try {
        return convert() == 0 ? 0 : 1;
    } catch (const std::logic_error&) {
        LOG_ERROR("Incorrect parameter:{}", "cfg");
        return 1;
    }
}
