#pragma once
#include "FitCore/assistant/AssistantFactory.h"
#include "Tools/Protocol/Utils/OrvoConf.h"

namespace Assistant {
namespace Orvo {

// The Orvo family has no rules: its answer is the request's configuration object, with the
// overall gain recomputed from the two gain codes.
class OrvoAssistantFactory : public AssistantFactory {
public:
    OrvoAssistantFactory() = default;

    int load() override;
    void toResponse(char*& response) override;
    std::string getFamilyName() override;

protected:
    protocol::Orvo::ModeConf record{};
};

} // namespace Orvo
} // namespace Assistant
