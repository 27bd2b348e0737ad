#include "AidLink/Protocol/Zuna/ZunaProtocolReadFull.h"

#include "AidLink/BLE/BleInterrupt.h"
#include "AidLink/Data/DataHelper.h"
#include "AidLink/Protocol/Zuna/ZunaImageCodec.h"
#include "Platform/Clock.h"
#include "Tools/Tools/Log.h"
#include "Tools/Tools/StringTools.h"

#include <algorithm>
#include <cstring>
#include <exception>

namespace protocol {
namespace Zuna {

namespace {

constexpr char kDumpCommand[] = "dump params";
constexpr int kMinReceiveIntervalMs = 50;
constexpr std::uint32_t kStepPauseMs = 20;
// The aid sends the image in records of 128 bytes, at least 100 ms apart.
constexpr int kAidRecordBytes = 128;
constexpr int kAidRecordPaceMs = 100;

} // namespace

ZunaProtocolReadFull::ZunaProtocolReadFull(const char* request) : ZunaProtocolBase(request) {
    image_.reserve(receivedBytes);
}

int ZunaProtocolReadFull::getReceiveIntervalTime() {
    return std::max(DataHelper::getInstance().getReadFullReceiveIntervalTime(), kMinReceiveIntervalMs);
}

std::uint32_t ZunaProtocolReadFull::transferLimitMs() {
    const int records = (receivedBytes + kAidRecordBytes - 1) / kAidRecordBytes;
    const int pace = std::max(getReceiveIntervalTime(), kAidRecordPaceMs) + static_cast<int>(kStepPauseMs);
    return static_cast<std::uint32_t>(records * pace + std::max(DataHelper::getInstance().getATTimeOut(), 0));
}

int ZunaProtocolReadFull::load() {
    commandText_ = kDumpCommand;
    return 0;
}

int ZunaProtocolReadFull::coreHandle(std::uint8_t*) {
    const std::uint32_t start = Platform::tickCount();
    try {
        if (commandText_.empty()) load();
        image_.clear();
        pending_.clear();
        complete_ = false;
        ended_ = false;
        if (!writeWrapped(reinterpret_cast<const std::uint8_t*>(commandText_.data()),
                          static_cast<int>(commandText_.size()))) {
            status_ = SerialPort::handle_port_error;
            return 0;
        }
        const int pause = getWriteReadIntervalTime();
        if (pause > 0) Platform::sleepMs(static_cast<std::uint32_t>(pause));
        const SerialPort::BleInterrupt& interrupt = SerialPort::BleInterrupt::getInstance();
        const std::uint32_t limit = transferLimitMs();
        const int stepTimeOut = getTimeOut();
        while (!ended_ && !interrupt.isInterrupt()) {
            // The whole transfer has its limit: no record, even a foreign or empty one, extends it.
            const std::uint32_t spent = Platform::tickCount() - start;
            if (spent >= limit) {
                LOG_ERROR("ZunaReadFull time out:{}ms", spent);
                status_ = SerialPort::handle_time_out;
                break;
            }
            setTimeOut(
                std::min(stepTimeOut > 0 ? stepTimeOut : static_cast<int>(limit), static_cast<int>(limit - spent)));
            std::lock_guard<std::mutex> hold(lock_);
            receiveHandle();
            Platform::sleepMs(kStepPauseMs);
        }
        setTimeOut(stepTimeOut);
        LOG_INFO(" Total Receive time:{}ms", Platform::tickCount() - start);
        if (static_cast<int>(image_.size()) == receivedBytes) {
            // The last byte checks the image: a damaged one is not taken.
            if (image_.back() == ZunaImageCodec::sum8(image_.data())) {
                complete_ = true;
                status_ = SerialPort::handle_success;
            } else {
                LOG_ERROR("ZunaReadFull image check failed");
                status_ = SerialPort::handle_dsp_error;
            }
        }
    } catch (const std::exception&) {
        LOG_ERROR("ZunaReadFull error");
        status_ = SerialPort::handle_none;
    }
    return 0;
}

void ZunaProtocolReadFull::append(const std::uint8_t* bytes, int length) {
    const int room = receivedBytes - static_cast<int>(image_.size());
    const int kept = std::clamp(length, 0, std::max(room, 0));
    image_.insert(image_.end(), bytes, bytes + kept);
}

int ZunaProtocolReadFull::receiveHandle(const char* data, int length) {
    LOG_DEBUG("response length:{}", length);
    if (secondDialect()) return receiveHandleWithData(data, length);
    append(reinterpret_cast<const std::uint8_t*>(data), length);
    if (static_cast<int>(image_.size()) == receivedBytes) {
        LOG_DEBUG("receive success:{}", StringTools::toHexString(image_.data(), receivedBytes));
        done_ = true;
        ended_ = true;
    }
    return 0;
}

int ZunaProtocolReadFull::receiveHandleWithData(const char* data, int length) {
    std::vector<std::uint8_t> frame;
    // Every complete record is taken, also those that came in the same read.
    bool took = false;
    const std::size_t before = image_.size();
    while (collectFrame(took ? nullptr : data, took ? 0 : length, frame)) {
        took = true;
        LOG_DEBUG(" DSP receive:{}", StringTools::toHexString(frame.data(), static_cast<int>(frame.size())));
        append(frame.data(), static_cast<int>(frame.size()));
    }
    // Only image bytes end the step.
    if (image_.size() > before) done_ = true;
    if (static_cast<int>(image_.size()) == receivedBytes) {
        LOG_DEBUG("receive:{}", StringTools::toHexString(image_.data(), receivedBytes));
        ended_ = true;
    }
    return 0;
}

int ZunaProtocolReadFull::dspDecode(const std::uint8_t*, int) {
    try {
        if (complete_) ZunaImageCodec::decode(*config_, image_.data());
    } catch (const std::exception&) {
        LOG_ERROR("ZunaReadFull Decode error");
    }
    return 0;
}

void ZunaProtocolReadFull::responseHandle(char*& text) {
    if (status_ != SerialPort::handle_success) {
        emptyAnswer(text);
        return;
    }
    configAnswer(*config_, text);
}

} // namespace Zuna
} // namespace protocol
