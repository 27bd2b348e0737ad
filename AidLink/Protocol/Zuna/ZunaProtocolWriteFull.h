#pragma once
#include "AidLink/Protocol/Zuna/ZunaProtocolWrite.h"

namespace protocol {
namespace Zuna {

// Writes the configuration item by item, every item acknowledged before the next; with a
// change list only the listed items, for the request's program and the listed bands.
class ZunaProtocolWriteFull : public ZunaProtocolWrite {
public:
    explicit ZunaProtocolWriteFull(const char* request);

    int getReceiveIntervalTime() override { return 0; }
    int getWriteReadIntervalTime() override;
    int receiveHandle(const char* data, int length) override;
    using ZunaProtocolWrite::receiveHandle;
    int dspDecode(const std::uint8_t*, int) override { return 0; }
    int coreHandle(std::uint8_t* out) override;

protected:
    // The reply of one receive step, judged by its frame and status byte.
    bool acknowledged(const std::vector<std::uint8_t>& frame) const;

    int currentIndex_ = 0;
    int itemResult_ = 0;

private:
    // Writes one item and waits for its acknowledgement; false stops the transfer.
    bool writeItem(int index, int program, int band);
};

} // namespace Zuna
} // namespace protocol
