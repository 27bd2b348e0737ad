#pragma once
#include "FitCore/assistant/AssistantFactory.h"
#include "Tools/Protocol/Utils/ZunaConf.h"

namespace Assistant {
namespace Zuna {

// The Zuna rules of "assistant.json" applied to one program ("mode") of the aid's whole
// configuration; the answer carries the changed protocol groups and the adjusted "cfg".
class ZunaAssistantFactory : public AssistantFactory {
public:
    ZunaAssistantFactory() = default;

    ConfigItemList getAssistantList() override;
    int load() override;
    void itemHandle(AssistantItem& item) override;
    void toResponse(char*& response) override;
    std::string getFamilyName() override;

protected:
    ProtocolIndexMap protocolIndexs;
    protocol::Zuna::stHearAidConfig record{};
};

} // namespace Zuna
} // namespace Assistant
