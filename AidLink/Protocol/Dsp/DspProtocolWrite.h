#pragma once
#include "AidLink/Protocol/GlobalConfFields.h"
#include "AidLink/Protocol/ProtocolWrite.h"

#include <memory>

namespace protocol {

// Writes of an Orvo or Kesta aid: mode slots from 0x00 through Family::modeEnd, the global
// block at Family::globalIndex; the records are converted by the family's converters.
template <typename Family>
class DspProtocolWrite : public ProtocolWrite {
public:
    static constexpr std::uint8_t modeEnd = Family::modeEnd;
    static constexpr std::uint8_t globalIndex = Family::globalIndex;

    explicit DspProtocolWrite(const char* request) : ProtocolWrite(request) {}

    std::uint8_t getModeEnd() override { return modeEnd; }
    std::uint8_t getGlobalIndex() override { return globalIndex; }

    // Refused unless the "cfg" is complete and converts.
    int loadModeConf(const rapidjson::Document& request) override {
        if (Family::checkModeRequest(request) != 0) return 1;
        auto conf = std::make_shared<typename Family::ModeRecord>();
        if (Family::modeFromJson(request, *conf) != 0) return 1;
        return storeModeConf(std::move(conf));
    }

    int loadGlobalConf(const rapidjson::Value& global) override {
        auto conf = std::make_shared<typename Family::GlobalRecord>();
        if (GlobalConfFields::fromJson(global, *conf) != 0) return 1;
        requestStore_.global.set(std::move(conf));
        return 0;
    }
};

} // namespace protocol
