#include "FitCore/assistant/Orvo/OrvoAssistantBaseHandle.h"

namespace Assistant {
namespace Orvo {

std::string OrvoAssistantBaseHandle::getFamilyName() { return "Orvo"; }

void OrvoAssistantBaseHandle::coreHandle() {
    ASSISTANT_SOURCE_LOC(where);
    runGuarded(where, configuration);
}

} // namespace Orvo
} // namespace Assistant
