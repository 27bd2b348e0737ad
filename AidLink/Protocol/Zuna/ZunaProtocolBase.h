#pragma once
#include "AidLink/Protocol/ProtocolBase.h"
#include "Tools/Protocol/Utils/ZunaConf.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace protocol {
namespace Zuna {

// A request payload (the item identifier first) and its length.
struct ZunaFrameRecord {
    static constexpr int maxPayloadBytes = 255;
    std::uint32_t count = 0;
    std::uint8_t payload[maxPayloadBytes] = {};
};

// One entry of the request's "protocolIndexs": an item and the bands (or entries) changed.
struct ZunaChange {
    int protocolIndex = 0;
    std::vector<int> channels;
};

// The Zuna frame, FE count payload CRC EF out and FE id data CRC EF back, and the state
// that the Zuna protocol objects share.
class ZunaProtocolBase : public ProtocolBase {
public:
    // checkFrame results.
    static constexpr int frameGood = 0;
    static constexpr int notAFrame = 1;
    static constexpr int otherItem = 3;
    static constexpr int badCrc = 4;
    static constexpr std::uint8_t start = 0xFE;
    static constexpr std::uint8_t end = 0xEF;
    static constexpr std::uint8_t readItem = 0xC0;

    explicit ZunaProtocolBase(const char* request);
    ~ZunaProtocolBase() override;

    bool isUploadFilter() override { return true; }
    bool isLostListen() override { return true; }
    // The reply check against the item index; 0 = good.
    int dspDecode(const std::uint8_t* data, int length) override;

    static int buildFrame(const ZunaFrameRecord& record, std::uint8_t* out);
    static int buildReadRequest(int index, std::uint8_t* out, int program, int band);
    // 0 when data is a good reply for the item (its identifier repeats the low six bits),
    // else notAFrame, otherItem or badCrc; on 0, out holds the identifier and data bytes
    // (count = length - 3). A reply longer than the record's payload plus 3 is notAFrame.
    static int checkFrame(int expectedIndex, const std::uint8_t* data, int length, ZunaFrameRecord& out);
    static std::uint8_t crc8(const std::uint8_t* bytes, int count, std::uint8_t start = 0xFF);

    const stHearAidConfig& config() const { return *config_; }

protected:
    // Gathers the reply of one step: in the second dialect the frame of the next complete
    // "OK+PCDA" record of this exchange's ear (bytes behind it are kept for the next call;
    // records of the other ear and empty ones are skipped), otherwise every byte received
    // in this step. True with the frame in `frame` once one is complete.
    bool collectFrame(const char* data, int length, std::vector<std::uint8_t>& frame);
    static bool secondDialect();
    // Writes bytes wrapped for the dongle; false when the port refused them.
    bool writeWrapped(const std::uint8_t* bytes, int length);
    // The configuration as compact JSON into text.
    void configAnswer(const stHearAidConfig& record, char*& text);

    std::unique_ptr<stHearAidConfig> config_;
    std::uint8_t command_ = 0;
    std::vector<ZunaChange> changes_;
    int itemIndex_ = -1;
    std::string commandText_;
    std::vector<std::uint8_t> pending_; // second-dialect bytes not yet taken
};

} // namespace Zuna
} // namespace protocol
