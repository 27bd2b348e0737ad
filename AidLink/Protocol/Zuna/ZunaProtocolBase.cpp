#include "AidLink/Protocol/Zuna/ZunaProtocolBase.h"

#include "AidLink/BLE/AT2/AT2Dialect.h"
#include "Tools/Protocol/Utils/TransferHelper.h"
#include "Tools/Tools/JsonTools.h"
#include "Tools/Tools/Log.h"
#include "Tools/Tools/StringTools.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace protocol {
namespace Zuna {

namespace {

// Far more than a full read keeps waiting at once; garbage beyond it is dropped.
constexpr std::size_t kPendingLimit = 8192;

} // namespace

ZunaProtocolBase::ZunaProtocolBase(const char* request)
    : ProtocolBase(request), config_(std::make_unique<stHearAidConfig>()) {
    std::memset(config_.get(), 0, sizeof(stHearAidConfig));
}

ZunaProtocolBase::~ZunaProtocolBase() = default;

std::uint8_t ZunaProtocolBase::crc8(const std::uint8_t* bytes, int count, std::uint8_t start) {
    unsigned c = start;
    for (int i = 0; i < count; ++i) {
        c ^= bytes[i];
        for (int bit = 0; bit < 8; ++bit)
            c = (c & 0x80) ? ((c ^ 0x19) << 1) & 0xFF : (c << 1) & 0xFF;
    }
    return static_cast<std::uint8_t>(c);
}

int ZunaProtocolBase::buildFrame(const ZunaFrameRecord& record, std::uint8_t* out) {
    const int count = static_cast<int>(std::min<std::uint32_t>(record.count, ZunaFrameRecord::maxPayloadBytes));
    out[0] = start;
    out[1] = static_cast<std::uint8_t>(count);
    std::memcpy(out + 2, record.payload, static_cast<std::size_t>(count));
    out[count + 2] = crc8(record.payload, count);
    out[count + 3] = end;
    return count + 4;
}

int ZunaProtocolBase::buildReadRequest(int index, std::uint8_t* out, int program, int band) {
    out[0] = start;
    out[1] = 3;
    out[2] = static_cast<std::uint8_t>(readItem | (index & 0x3F));
    out[3] = static_cast<std::uint8_t>(program);
    out[4] = static_cast<std::uint8_t>(band);
    out[5] = crc8(out + 2, 3);
    out[6] = end;
    return 7;
}

int ZunaProtocolBase::checkFrame(int expectedIndex, const std::uint8_t* data, int length, ZunaFrameRecord& out) {
    if (!data || length < 4 || data[0] != start || data[length - 1] != end) return notAFrame;
    // More than the record holds (a second-dialect record may carry up to 999 bytes): no frame.
    if (length - 3 > ZunaFrameRecord::maxPayloadBytes) return notAFrame;
    if (((data[1] ^ expectedIndex) & 0x3F) != 0) return otherItem;
    if (crc8(data + 1, length - 3) != data[length - 2]) return badCrc;
    out.count = static_cast<std::uint32_t>(length - 3);
    std::memcpy(out.payload, data + 1, out.count);
    return frameGood;
}

int ZunaProtocolBase::dspDecode(const std::uint8_t* data, int length) {
    ZunaFrameRecord reply;
    return checkFrame(itemIndex_, data, length, reply);
}

bool ZunaProtocolBase::secondDialect() { return SerialPort::AT2::AT2Dialect::isCurrent(); }

bool ZunaProtocolBase::collectFrame(const char* data, int length, std::vector<std::uint8_t>& frame) {
    using SerialPort::AT2::AT2Dialect;
    if (!secondDialect()) {
        appendRaw(data, length, getMaxLength());
        frame.assign(raw_, raw_ + received_);
        return received_ > 0;
    }
    if (data && length > 0) pending_.insert(pending_.end(), data, data + length);
    if (pending_.size() > kPendingLimit) pending_.clear();
    for (;;) {
        // Whatever stands before a record head is not a record of this exchange.
        const std::size_t head = AT2Dialect::findRecord(pending_.data(), pending_.size(), false);
        if (head == pending_.size()) {
            const std::size_t kept = AT2Dialect::unfinishedHeadAt(pending_.data(), pending_.size(), false);
            pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(kept));
            return false;
        }
        pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(head));
        AT2Dialect::Record record;
        try {
            if (!AT2Dialect::parseReply(pending_.data(), pending_.size(), record)) return false;
        } catch (const std::invalid_argument&) {
            // Not a record after all: look for the next head.
            pending_.erase(pending_.begin(), pending_.begin() + AT2Dialect::prefixBytes);
            continue;
        }
        const auto body = pending_.begin() + static_cast<std::ptrdiff_t>(record.payloadAt);
        const auto next = body + static_cast<std::ptrdiff_t>(record.length);
        // A record of the other ear, or one without a frame, is never this exchange's reply.
        if (record.prefix != AT2Dialect::pcdaReply || record.channel != channel_ || record.length == 0) {
            LOG_WARN("Skipped a reply of channel {}:{}", record.channel,
                     StringTools::toHexString(pending_.data(), static_cast<int>(record.total)));
            pending_.erase(pending_.begin(), next);
            continue;
        }
        frame.assign(body, next);
        pending_.erase(pending_.begin(), next);
        return true;
    }
}

bool ZunaProtocolBase::writeWrapped(const std::uint8_t* bytes, int length) {
    char* wrapped = nullptr;
    const int total = sendPCDACmd(reinterpret_cast<const char*>(bytes), length, wrapped);
    const int written = total > 0 ? port_.sendByte(wrapped, total) : 0;
    std::free(wrapped);
    return total > 0 && written == total;
}

void ZunaProtocolBase::configAnswer(const stHearAidConfig& record, char*& text) {
    rapidjson::Document cfg;
    TransferHelper::ZunaConfigToJson(record, cfg);
    StringTools::copyToBuffer(JsonTools::toJsonText(cfg).c_str(), text);
}

} // namespace Zuna
} // namespace protocol
