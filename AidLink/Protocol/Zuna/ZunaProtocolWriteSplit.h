#pragma once
#include "AidLink/Protocol/Zuna/ZunaProtocolWriteFull.h"

#include <vector>

namespace protocol {
namespace Zuna {

// Writes the whole configuration as its 3264-byte image: announced by "send params", sent
// in 26 pieces one per 200 ms, closed by "stop send". The aid answers the announcement and
// the close with a Zuna reply frame whose identifier is its status: 0xA0 refuses the
// announcement, 0xE0 confirms the close.
class ZunaProtocolWriteSplit : public ZunaProtocolWriteFull {
public:
    static constexpr std::uint8_t refused = 0xA0;
    static constexpr std::uint8_t confirmed = 0xE0;

    explicit ZunaProtocolWriteSplit(const char* request);

    int receiveHandle(const char* data, int length) override;
    using ZunaProtocolWriteFull::receiveHandle;
    int coreHandle(std::uint8_t* out) override;

    static void packImage(stHearAidConfig& record, std::uint8_t* image);

private:
    // The status of the reply of the last step; -1 without a good reply frame.
    int replyStatus() const;

    std::vector<std::uint8_t> reply_;
};

} // namespace Zuna
} // namespace protocol
