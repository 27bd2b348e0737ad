#pragma once
#include "AidLink/Protocol/Zuna/ZunaProtocolBase.h"

#include <mutex>
#include <vector>

namespace protocol {
namespace Zuna {

// Reads the whole configuration over a dongle: "dump params" is answered by the 3264-byte
// image and one check byte (the 8-bit sum of the image), in the second dialect as a series
// of "OK+PCDA" records.
class ZunaProtocolReadFull : public ZunaProtocolBase {
public:
    static constexpr int receivedBytes = 3265;

    explicit ZunaProtocolReadFull(const char* request);

    int getReceiveIntervalTime() override;
    int receiveHandle(const char* data, int length) override;
    using ZunaProtocolBase::receiveHandle;
    int receiveHandleWithData(const char* data, int length);
    // Decodes the image into the configuration record; 0.
    int dspDecode(const std::uint8_t* data, int length) override;
    int load() override;
    int coreHandle(std::uint8_t* out) override;
    void responseHandle(char*& text) override;

private:
    // The whole transfer's limit: the image at the aid's pacing, plus "ATTimeOut".
    std::uint32_t transferLimitMs();
    void append(const std::uint8_t* bytes, int length);

    std::vector<std::uint8_t> image_;
    bool complete_ = false;
    std::mutex lock_;
};

} // namespace Zuna
} // namespace protocol
