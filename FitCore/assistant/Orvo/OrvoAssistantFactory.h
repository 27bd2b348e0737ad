#pragma once
#include "FitCore/assistant/AssistantFactory.h"
#include "Tools/Protocol/Utils/OrvoConf.h"

namespace Assistant {
namespace Orvo {

// The Orvo family has no rules of its own (the base's empty list): its answer is the
// request's configuration object, with the overall gain recomputed from the two gain codes.
// A list given by a subclass runs through the Orvo handles.
class OrvoAssistantFactory : public AssistantFactory {
public:
    OrvoAssistantFactory() = default;

    int load() override;
    void itemHandle(AssistantItem& item) override;
    void toResponse(char*& response) override;
    std::string getFamilyName() override;

protected:
    protocol::Orvo::ModeConf record{};
};

} // namespace Orvo
} // namespace Assistant
