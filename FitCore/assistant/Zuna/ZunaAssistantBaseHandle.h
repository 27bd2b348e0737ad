#pragma once
#include "FitCore/assistant/AssistantBaseHandle.h"
#include "Tools/Protocol/Utils/ZunaConf.h"

#include <cstdint>
#include <string>

namespace Assistant {
namespace Zuna {

// Base of the Zuna handles: runs a handle on one program (the item's mode) of the work
// item's Zuna record. Protocol indexes are the items of the Zuna single-item write.
class ZunaAssistantBaseHandle : public AssistantBaseHandle {
public:
    using AssistantBaseHandle::AssistantBaseHandle;

    static constexpr int kBandIndex = 25;    // one compression band; entry: the band index
    static constexpr int kDenoiseIndex = 26; // entry 0
    static constexpr int kEqIndex = 28;      // entry 0
    static constexpr int kAfcIndex = 29;     // entry 0

    std::string getFamilyName() override;
    void coreHandle() override;

protected:
    using Band = protocol::Zuna::stWdrcBand;

    // The program that the rule changes; throws when the record has no slot for the mode.
    protocol::Zuna::stProgramConfig& program() const;
    // The per-band form on one integer field of the program's compression bands.
    void changeBandField(const spdlog::source_loc& where, int32_t Band::*field, StoreLimits limits = {});
    // The rule's decimal step: std::stod of "val"; a step that is not a finite number throws
    // std::invalid_argument, as a text without a number does.
    double decimalStep() const;

    protocol::Zuna::stHearAidConfig* configuration = nullptr;
};

} // namespace Zuna
} // namespace Assistant
