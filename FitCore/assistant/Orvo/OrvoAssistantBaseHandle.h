#pragma once
#include "FitCore/assistant/AssistantBaseHandle.h"
#include "Tools/Protocol/Utils/OrvoConf.h"

#include <cstdint>
#include <string>

namespace Assistant {
namespace Orvo {

// Base of the Orvo handles: runs a handle on the work item's Orvo record. Every change is
// recorded under protocol index 0 with the entry 0.
class OrvoAssistantBaseHandle : public AssistantBaseHandle {
public:
    using AssistantBaseHandle::AssistantBaseHandle;

    static constexpr int kProtocolIndex = 0;

    std::string getFamilyName() override;
    void coreHandle() override;

protected:
    // The per-band form on one of the record's byte arrays, named by a list of its length.
    template <int N>
    void changeBands(const spdlog::source_loc& where, const int32_t (&list)[N], uint8_t (&field)[N], BandLabel label);
    template <typename Field>
    void changeScalar(const spdlog::source_loc& where, Field& field, const std::string& name, StoreLimits limits = {});

    protocol::Orvo::ModeConf* configuration = nullptr;
};

template <int N>
void OrvoAssistantBaseHandle::changeBands(const spdlog::source_loc& where, const int32_t (&list)[N],
                                          uint8_t (&field)[N], BandLabel label) {
    auto fieldAt = [&field](int band) -> uint8_t* { return &field[band]; };
    AssistantBaseHandle::changeBands(where, list, N, fieldAt, kProtocolIndex, false, label, {});
}

template <typename Field>
void OrvoAssistantBaseHandle::changeScalar(const spdlog::source_loc& where, Field& field, const std::string& name,
                                           StoreLimits limits) {
    AssistantBaseHandle::changeScalar(where, field, name, kProtocolIndex, limits);
}

} // namespace Orvo
} // namespace Assistant
