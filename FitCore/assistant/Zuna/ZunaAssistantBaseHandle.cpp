/*
 * Gives the Zuna handles access to one program of the aid's record: program() picks it by the
 * item's mode, and changeBandField() feeds a chosen band field of it to the shared per-band form.
 */
#include "FitCore/assistant/Zuna/ZunaAssistantBaseHandle.h"

#include "Tools/Protocol/ChipType.h"
#include <cmath>
#include <stdexcept>

namespace Assistant {
namespace Zuna {

// The lambdas that map a band to its slot do no bounds check, so a band list that outgrows the
// arrays has to fail the build.
static_assert(kBandListSize <= protocol::Zuna::kWdrcBands && kBandListSize <= protocol::Zuna::kEqGains,
              "every listed band has a slot in the program");

std::string ZunaAssistantBaseHandle::getFamilyName() {
    return std::string(protocol::chipTypeName(protocol::ChipType::Zuna));
}

void ZunaAssistantBaseHandle::coreHandle() {
    ASSISTANT_SOURCE_LOC(where);
    runGuarded(where, configuration);
}

protocol::Zuna::stProgramConfig& ZunaAssistantBaseHandle::program() const {
    // Valid modes run from 0 to kProgramSlots - 1, and the test has to come before the mode is
    // used as an index.
    if (item->mode < 0 || item->mode >= protocol::Zuna::kProgramSlots) {
        throw std::out_of_range("the Zuna record has no program " + std::to_string(item->mode));
    }
    return configuration->program[item->mode];
}

void ZunaAssistantBaseHandle::changeBandField(const spdlog::source_loc& where, int32_t Band::*field,
                                              StoreLimits limits) {
    protocol::Zuna::stProgramConfig& p = program();
    auto fieldAt = [&p, field](int band) { return &(p.wdrc[band].*field); };
    // Passing true records a changed band with its own index as the entry; the equaliser passes
    // false because its group has the single entry 0.
    changeBands(where, kZunaBandsHz, kBandListSize, fieldAt, kBandIndex, true, BandLabel::hertz, limits);
}

double ZunaAssistantBaseHandle::decimalStep() const {
    const double step = std::stod(item->val);
    // "nan" and "inf" parse, but no clamp gives a meaningful value for them.
    if (!std::isfinite(step)) throw std::invalid_argument("invalid stod argument");
    return step;
}

} // namespace Zuna
} // namespace Assistant
