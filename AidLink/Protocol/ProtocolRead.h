#pragma once
#include "AidLink/Protocol/GlobalConfFields.h"
#include "AidLink/Protocol/ProtocolBase.h"

#include <rapidjson/document.h>

namespace protocol {

// Reads one item: a configuration block (DI1 3), the mode selection (4), the ear item (5)
// or a device-information text (8). The plain class serves families without a bit layout:
// its block and ear answers are empty.
class ProtocolRead : public ProtocolBase {
public:
    explicit ProtocolRead(const char* request);

    int getReceiveIntervalTime() override;
    int checkParams(char*& out) override;
    int load() override;
    int coreHandle(std::uint8_t* out) override;
    void responseHandle(char*& text) override;

    // The answers by item; the base block and ear answers are empty texts.
    virtual void modeConfHandle(char*& text);
    virtual void earHandle(char*& text);
    virtual void globalConfHandle(char*& text);
    virtual void modeHandle(char*& text);
    virtual void deviceInfoHandle(char*& text);

protected:
    // The request's family answers the ear item.
    bool readsEar();
    // {"cfg": the decoded mode record of the request's slot, "mode": DI0}; empty when the
    // slot holds no record of this type.
    template <typename Record>
    void modeConfAnswer(int (*toJson)(Record&, rapidjson::Document&, bool), char*& text);
    // {"global": the decoded global record}; empty when there is none of this type.
    template <typename Record>
    void globalConfAnswer(char*& text);
};

template <typename Record>
void ProtocolRead::modeConfAnswer(int (*toJson)(Record&, rapidjson::Document&, bool), char*& text) {
    const std::uint8_t slot = requestStore_.DI0;
    const auto record = slot < modeSlotCount ? readStore_.modes[slot].template get<Record>() : nullptr;
    if (!record) {
        emptyAnswer(text);
        return;
    }
    Record conf = *record;
    rapidjson::Document answerDoc(rapidjson::kObjectType);
    rapidjson::Document cfg(&answerDoc.GetAllocator());
    toJson(conf, cfg, true);
    answerDoc.AddMember("cfg", static_cast<rapidjson::Value&>(cfg).Move(), answerDoc.GetAllocator());
    answerDoc.AddMember("mode", static_cast<unsigned>(slot), answerDoc.GetAllocator());
    answer(answerDoc, text);
}

template <typename Record>
void ProtocolRead::globalConfAnswer(char*& text) {
    const auto record = readStore_.global.template get<Record>();
    if (!record) {
        emptyAnswer(text);
        return;
    }
    rapidjson::Document answerDoc(rapidjson::kObjectType);
    rapidjson::Value global;
    GlobalConfFields::toJson(*record, global, answerDoc.GetAllocator());
    answerDoc.AddMember("global", global, answerDoc.GetAllocator());
    answer(answerDoc, text);
}

} // namespace protocol
