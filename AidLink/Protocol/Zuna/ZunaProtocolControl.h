#pragma once
#include "AidLink/Protocol/Zuna/ZunaProtocolBase.h"

namespace protocol {
namespace Zuna {

// A one-byte command to the aid (from "DI0"), acknowledged by a reply whose status byte is
// 0; command 0x0A answers its data bytes as upper-case hexadecimal text.
class ZunaProtocolControl : public ZunaProtocolBase {
public:
    static constexpr std::uint8_t infoCommand = 0x0A;

    explicit ZunaProtocolControl(const char* request);

    int dspDecode(const std::uint8_t* data, int length) override;
    int load() override;
    int coreHandle(std::uint8_t* out) override;
    void responseHandle(char*& text) override;
};

} // namespace Zuna
} // namespace protocol
