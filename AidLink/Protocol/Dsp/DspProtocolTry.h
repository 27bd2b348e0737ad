#pragma once
#include "AidLink/Protocol/Dsp/DspItems.h"

#include <cstdint>

namespace protocol {

// Trial writes: the blocks of Write, each named by its DI0 plus the trial offset (0x80).
template <typename Write>
class DspProtocolTry : public Write {
public:
    static constexpr std::uint8_t modeStart = DspItems::trialOffset;
    static constexpr std::uint8_t modeEnd = DspItems::trialOffset + Write::modeEnd;
    static constexpr std::uint8_t globalIndex = DspItems::trialOffset + Write::globalIndex;

    explicit DspProtocolTry(const char* request) : Write(request) {}

    int checkParams(char*&) override { return this->checkTrialParams(); }
    std::uint8_t getModeStart() override { return modeStart; }
    std::uint8_t getModeEnd() override { return modeEnd; }
    std::uint8_t getGlobalIndex() override { return globalIndex; }
    int getModeIndex() override { return this->requestStore_.DI0 - modeStart; }
};

} // namespace protocol
