/*
 * Binds the shared rule handling to a Kesta record: derived handles pass a field and its store
 * limits, and the forwarding methods add the band list, the hertz labels and the protocol index.
 */
#include "FitCore/assistant/Kesta/KestaAssistantBaseHandle.h"

#include "Tools/Protocol/ChipType.h"

namespace Assistant {
namespace Kesta {

std::string KestaAssistantBaseHandle::getFamilyName() {
    return std::string(protocol::chipTypeName(protocol::ChipType::Kesta));
}

void KestaAssistantBaseHandle::coreHandle() {
    ASSISTANT_SOURCE_LOC(where);
    runGuarded(where, configuration);
}

void KestaAssistantBaseHandle::changeBands(const spdlog::source_loc& where, int32_t (&field)[kRecordBands],
                                           StoreLimits limits) {
    // Null marks a listed band that the record has no slot for: band 15 yields the last element,
    // band 16 yields null instead of an address past the array.
    auto fieldAt = [&field](int band) -> int32_t* { return band < kRecordBands ? &field[band] : nullptr; };
    AssistantBaseHandle::changeBands(where, kKestaBandsHz, kBandListSize, fieldAt, kProtocolIndex, false,
                                     BandLabel::hertz, limits);
}

void KestaAssistantBaseHandle::changeScalar(const spdlog::source_loc& where, int32_t& field, const std::string& name,
                                            StoreLimits limits) {
    AssistantBaseHandle::changeScalar(where, field, name, kProtocolIndex, limits);
}

} // namespace Kesta
} // namespace Assistant
