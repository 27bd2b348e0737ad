#pragma once
#include "AidLink/Protocol/Dsp/DspItems.h"
#include "AidLink/Protocol/ProtocolChipFactory.h"
#include "AidLink/Protocol/ProtocolControl.h"
#include "AidLink/Protocol/ProtocolTypes.h"
#include "AidLink/Protocol/ProtocolUpload.h"

#include <memory>
#include <type_traits>

namespace protocol {

// The protocol objects of an Orvo or Kesta aid: read, control, upload, write and trial
// write, and the ear write where the family has one. A family with an ear item chooses its
// write by DI1 first; the others by DI0 alone.
template <typename Read, typename Write, typename Try, typename EarWrite = void>
class DspProtocolFactory : public ProtocolChipFactory {
public:
    DspProtocolFactory() = default;
    explicit DspProtocolFactory(const char* request) : ProtocolChipFactory(request) {}

    void createProtocol(int protocolType, std::uint8_t DI0) override {
        const char* request = getRequestText().c_str();
        switch (protocolType) {
        case ProtocolTypes::read:
            protocol_ = std::make_unique<Read>(request);
            return;
        case ProtocolTypes::control:
            protocol_ = std::make_unique<ProtocolControl>(request);
            return;
        case ProtocolTypes::upload:
            protocol_ = std::make_unique<ProtocolUpload>("");
            return;
        case ProtocolTypes::write:
            protocol_ = createWrite(DI0, request);
            return;
        default:
            return;
        }
    }

private:
    std::unique_ptr<ProtocolBase> createWrite(std::uint8_t DI0, const char* request) {
        if constexpr (!std::is_void_v<EarWrite>) {
            const std::uint8_t DI1 = getDI1();
            if (DI1 == DspItems::earItem) return std::make_unique<EarWrite>(request);
            if (DI1 != DspItems::blockItem) return nullptr;
        }
        if (DI0 <= Write::globalIndex) return std::make_unique<Write>(request);
        if (DI0 >= Try::modeStart && DI0 <= Try::globalIndex) return std::make_unique<Try>(request);
        return nullptr;
    }
};

} // namespace protocol
