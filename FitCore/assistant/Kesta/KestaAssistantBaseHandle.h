#pragma once
#include "FitCore/assistant/AssistantBaseHandle.h"
#include "Tools/Protocol/Utils/KestaConf.h"

namespace Assistant {
namespace Kesta {

// Base of the Kesta handles: runs a handle on the work item's Kesta record. Every change is
// recorded under protocol index 0 with the entry 0.
class KestaAssistantBaseHandle : public AssistantBaseHandle {
public:
    using AssistantBaseHandle::AssistantBaseHandle;

    static constexpr int kProtocolIndex = 0;
    // The record's per-band arrays; the band list's last value (7800 Hz) has no entry.
    static constexpr int kRecordBands = 16;

    std::string getFamilyName() override;
    void coreHandle() override;

protected:
    // The per-band form on one of the record's band arrays.
    void changeBands(const spdlog::source_loc& where, int32_t (&field)[kRecordBands], StoreLimits limits = {});
    void changeScalar(const spdlog::source_loc& where, int32_t& field, const std::string& name,
                      StoreLimits limits = {});

    protocol::Kesta::ModeConf* configuration = nullptr;
};

} // namespace Kesta
} // namespace Assistant
