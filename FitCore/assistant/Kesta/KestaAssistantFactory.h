#pragma once
#include "FitCore/assistant/AssistantFactory.h"
#include "Tools/Protocol/Utils/KestaConf.h"

namespace Assistant {
namespace Kesta {

// The Kesta rules of "assistant.json" applied to one program's configuration; the answer
// carries the adjusted "cfg" and the changed protocol groups.
class KestaAssistantFactory : public AssistantFactory {
public:
    KestaAssistantFactory() = default;

    ConfigItemList getAssistantList() override;
    int load() override;
    void itemHandle(AssistantItem& item) override;
    void toResponse(char*& response) override;
    std::string getFamilyName() override;

protected:
    ProtocolIndexMap protocolIndexs;
    protocol::Kesta::ModeConf record{};
};

} // namespace Kesta
} // namespace Assistant
