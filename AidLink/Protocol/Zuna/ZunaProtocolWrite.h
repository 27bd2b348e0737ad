#pragma once
#include "AidLink/Protocol/Zuna/ZunaProtocolBase.h"

#include <memory>

namespace protocol {
namespace Zuna {

// Writes one configuration item ("protocolIndex", for the program "mode" and the band
// "channel") converted from the request's "cfg". Its load and item encoder serve the full
// writes too.
class ZunaProtocolWrite : public ZunaProtocolBase {
public:
    explicit ZunaProtocolWrite(const char* request);
    ~ZunaProtocolWrite() override;

    int getWriteReadIntervalTime() override;
    // 0 accepted, 1 not (yet) the item's reply, 2 the aid refused the item.
    int dspDecode(const std::uint8_t* data, int length) override;
    // 0 when the request was taken; 1 when it is refused (it then sends nothing).
    int load() override;
    int coreHandle(std::uint8_t* out) override;
    // The frame of one item into out (256 bytes); 0 when there is nothing to send.
    int sendByOne(stHearAidConfig& record, int index, std::uint8_t program, std::uint8_t band, std::uint8_t* out);

protected:
    std::uint8_t program_ = 0;
    std::uint8_t band_ = 0;
    std::unique_ptr<stHearAidConfig> writeConfig_;
    int stage_ = 0;

private:
    int loadRequest();
};

} // namespace Zuna
} // namespace protocol
