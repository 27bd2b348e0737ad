/*
 * Connects the shared guarded run to the Orvo record: runGuarded() receives the configuration
 * pointer that the derived handles work through.
 */
#include "FitCore/assistant/Orvo/OrvoAssistantBaseHandle.h"

#include "Tools/Protocol/ChipType.h"

namespace Assistant {
namespace Orvo {

std::string OrvoAssistantBaseHandle::getFamilyName() {
    return std::string(protocol::chipTypeName(protocol::ChipType::Orvo));
}

void OrvoAssistantBaseHandle::coreHandle() {
    ASSISTANT_SOURCE_LOC(where);
    runGuarded(where, configuration);
}

} // namespace Orvo
} // namespace Assistant
