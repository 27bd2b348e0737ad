#pragma once
#include "AidLink/Protocol/Zuna/ZunaProtocolBase.h"

namespace protocol {
namespace Zuna {

// Reads the whole configuration over the wired link, one item request at a time, and
// answers it as the "cfg" object.
class ZunaProtocolRead : public ZunaProtocolBase {
public:
    explicit ZunaProtocolRead(const char* request);

    bool isLostListen() override { return false; }
    int getReceiveIntervalTime() override;
    int receiveHandle(const char* data, int length) override;
    using ZunaProtocolBase::receiveHandle;
    int dspDecode(const std::uint8_t*, int) override { return 0; }
    int load() override { return 0; }
    int coreHandle(std::uint8_t* out) override;
    void responseHandle(char*& text) override;

    // Stores one item reply (the whole frame) for the program and band asked for: 0, or the
    // checkFrame result, or notAFrame when the data do not fit the request.
    static int decodeItem(int index, int program, int band, const std::uint8_t* data, int length,
                          stHearAidConfig& record);

private:
    int program_ = 0;
    int band_ = 0;
    int exchangeResult_ = 0;
};

} // namespace Zuna
} // namespace protocol
