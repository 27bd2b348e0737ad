#include "AidLink/Protocol/Zuna/ZunaProtocolWriteSplit.h"

#include "AidLink/BLE/BleInterrupt.h"
#include "AidLink/Data/DataHelper.h"
#include "AidLink/Protocol/Zuna/ZunaImageCodec.h"
#include "Platform/Clock.h"
#include "Tools/Tools/Log.h"
#include "Tools/Tools/StringTools.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace protocol {
namespace Zuna {

namespace {

constexpr char kAnnounce[] = "send params";
constexpr char kStop[] = "stop send";
constexpr int kPieceBytes = 128;
constexpr int kPieces = 26;
constexpr std::uint32_t kPieceMs = 200;
constexpr std::uint32_t kPacingStepMs = 5;
constexpr int kAnnouncing = 0, kSending = 1, kFinishing = 3;

} // namespace

ZunaProtocolWriteSplit::ZunaProtocolWriteSplit(const char* request) : ZunaProtocolWriteFull(request) {
    setTimeOut(DataHelper::getInstance().getATWriteTimeOut());
}

void ZunaProtocolWriteSplit::packImage(stHearAidConfig& record, std::uint8_t* image) {
    ZunaImageCodec::pack(record, image);
}

int ZunaProtocolWriteSplit::replyStatus() const {
    if (reply_.size() < 4 || reply_.front() != start || reply_.back() != end) return -1;
    if (crc8(reply_.data() + 1, static_cast<int>(reply_.size()) - 3) != reply_[reply_.size() - 2]) return -1;
    return reply_[1];
}

int ZunaProtocolWriteSplit::coreHandle(std::uint8_t*) {
    if (itemIndex_ < 0) {
        status_ = SerialPort::handle_none;
        return 0;
    }
    std::vector<std::uint8_t> image(ZunaImageCodec::imageBytes, 0);
    packImage(*writeConfig_, image.data());
    LOG_DEBUG("send data:{}", StringTools::toHexString(image.data(), ZunaImageCodec::imageBytes));

    std::uint8_t announce[sizeof kAnnounce - 1 + 3];
    std::memcpy(announce, kAnnounce, sizeof kAnnounce - 1);
    announce[11] = static_cast<std::uint8_t>(ZunaImageCodec::imageBytes >> 8);
    announce[12] = static_cast<std::uint8_t>(ZunaImageCodec::imageBytes & 0xFF);
    announce[13] = ZunaImageCodec::sum8(image.data());
    stage_ = kAnnouncing;
    reply_.clear();
    if (!writeWrapped(announce, sizeof announce)) {
        status_ = SerialPort::handle_port_error;
        return 0;
    }
    receiveHandle();
    if (reply_.empty()) return 0;
    // Only a good reply frame that does not refuse lets the pieces go.
    const int announced = replyStatus();
    if (announced < 0 || announced == refused) {
        LOG_ERROR("Zuna split write refused:{}",
                  StringTools::toHexString(reply_.data(), static_cast<int>(reply_.size())));
        status_ = SerialPort::handle_dsp_error;
        return 0;
    }

    stage_ = kSending;
    const std::uint32_t begin = Platform::tickCount();
    const int savedTimeOut = setTimeOut(static_cast<int>(kPieceMs));
    const SerialPort::BleInterrupt& interrupt = SerialPort::BleInterrupt::getInstance();
    for (int i = 0; i < kPieces && !interrupt.isInterrupt(); ++i) {
        LOG_DEBUG(">>>>>>>>>>>>Start handle split:{}", i);
        const std::uint32_t tick = Platform::tickCount();
        const int offset = i * kPieceBytes;
        const int length = std::min(kPieceBytes, ZunaImageCodec::imageBytes - offset);
        if (!writeWrapped(image.data() + offset, length)) {
            setTimeOut(savedTimeOut);
            status_ = SerialPort::handle_port_error;
            return 0;
        }
        reply_.clear();
        receiveHandle();
        while (Platform::tickCount() - tick < kPieceMs)
            Platform::sleepMs(kPacingStepMs);
        LOG_DEBUG("<<<<<<<<<<<<<<<<<End handle split:{}", i);
    }
    LOG_DEBUG("Total Handle Time:{}ms", Platform::tickCount() - begin);
    const bool stopWritten = writeWrapped(reinterpret_cast<const std::uint8_t*>(kStop), sizeof kStop - 1);
    setTimeOut(savedTimeOut);
    if (!stopWritten) {
        status_ = SerialPort::handle_port_error;
        return 0;
    }
    stage_ = kFinishing;
    reply_.clear();
    receiveHandle();
    if (reply_.empty()) return 0;
    if (replyStatus() != confirmed) {
        LOG_ERROR("Zuna split write not confirmed:{}",
                  StringTools::toHexString(reply_.data(), static_cast<int>(reply_.size())));
        status_ = SerialPort::handle_dsp_error;
        return 0;
    }
    status_ = SerialPort::handle_success;
    return 0;
}

int ZunaProtocolWriteSplit::receiveHandle(const char* data, int length) {
    std::vector<std::uint8_t> frame;
    if (!collectFrame(data, length, frame)) return -1;
    reply_ = frame;
    if (replyStatus() < 0) return -1;
    if (stage_ == kFinishing)
        LOG_DEBUG("zuna receive {} :{}", stage_,
                  StringTools::toHexString(reply_.data(), static_cast<int>(reply_.size())));
    done_ = true;
    return 1;
}

} // namespace Zuna
} // namespace protocol
