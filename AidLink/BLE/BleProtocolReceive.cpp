#include "AidLink/BLE/BleProtocolReceive.h"

#include "AidLink/BLE/AT2/AT2Dialect.h"
#include "AidLink/BLE/BleFactoryChannel.h"
#include "AidLink/BLE/BleInterrupt.h"
#include "AidLink/BLE/LostNotice.h"
#include "AidLink/Data/DataHelper.h"
#include "Platform/Clock.h"
#include "Tools/Tools/Log.h"
#include "Tools/Tools/StringTools.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

namespace SerialPort {

namespace {

constexpr int kMinReceiveIntervalMs = 10;
constexpr int kMinWriteReadIntervalMs = 50;
// The longest wait for bytes between two looks at the clock and the interruption.
constexpr uint32_t kReadableSliceMs = 10;
using AT2::AT2Dialect;
constexpr const char* kLostHead = AT2Dialect::lostReply;
constexpr size_t kLostHeadBytes = AT2Dialect::prefixBytes;
constexpr size_t kLostRecordBytes = AT2Dialect::lostRecordBytes;
constexpr int kUploadBytes = static_cast<int>(AT2Dialect::uploadRecordBytes);

// The read buffer of one pass of the loop; freed before the next read.
struct ReadBuffer {
    char* data = nullptr;
    ~ReadBuffer() { std::free(data); }
};

// Byte search: records may stand behind zero bytes.
size_t findBytes(const std::vector<uint8_t>& bytes, const char* pattern, size_t length) {
    if (bytes.size() < length) return std::string::npos;
    auto it = std::search(bytes.begin(), bytes.end(), pattern, pattern + length);
    return it == bytes.end() ? std::string::npos : static_cast<size_t>(it - bytes.begin());
}

std::string asText(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

} // namespace

BleProtocolReceive::BleProtocolReceive() : timeOut_(DataHelper::getInstance().getATTimeOut()) {}

BleProtocolReceive::~BleProtocolReceive() = default;

void BleProtocolReceive::setSerialPort(SerialPortTools port) { port_ = port; }

int BleProtocolReceive::getWiredRequestInterval() { return DataHelper::getInstance().getWiredRequestInterval(); }

int BleProtocolReceive::getReceiveIntervalTime() {
    return std::max(DataHelper::getInstance().getReceiveIntervalTime(), kMinReceiveIntervalMs);
}

int BleProtocolReceive::getWriteReadIntervalTime() {
    return std::max(DataHelper::getInstance().getWriteReadIntervalTime(), kMinWriteReadIntervalMs);
}

int BleProtocolReceive::receiveHandle(const char*, int) { return 0; }

int BleProtocolReceive::checkParams(char*&) { return 0; }

int BleProtocolReceive::setTimeOut(int ms) {
    const int previous = timeOut_;
    timeOut_ = ms;
    return previous;
}

int BleProtocolReceive::getTimeOut() { return timeOut_; }

int BleProtocolReceive::receiveHandle() {
    reset();
    accumulated_.clear();
    const uint32_t start = Platform::tickCount();
    const BleInterrupt& interrupt = BleInterrupt::getInstance();
    try {
        for (;;) {
            if (interrupt.isInterrupt()) break;
            const uint32_t elapsed = Platform::tickCount() - start;
            elapsed_ = static_cast<int>(elapsed);
            if (done_) {
                LOG_INFO("Receive time:{}ms", elapsed_);
                break;
            }
            // A time-out of 0 or less would never end a silent exchange.
            int timeOut = getTimeOut();
            if (timeOut <= 0) timeOut = DataHelper::getInstance().getATTimeOut();
            if (elapsed >= static_cast<uint32_t>(timeOut)) {
                done_ = true;
                ended_ = true;
                status_ = handle_time_out;
                continue;
            }
            const int pause = getReceiveIntervalTime();
            if (pause > 0)
                Platform::sleepMs(static_cast<uint32_t>(pause));
            else // no pause: wait for bytes rather than read again at once
                port_.waitReceivable(std::min<uint32_t>(static_cast<uint32_t>(timeOut) - elapsed, kReadableSliceMs));
            if (interrupt.isInterrupt()) break;
            LOG_DEBUG("Receiving......................");
            ReadBuffer read;
            int n = port_.receiveByte(read.data);
            if (n < 0) {
                done_ = true;
                ended_ = true;
                status_ = handle_port_error;
                continue;
            }
            if (n == 0) {
                if (isIdleEnd()) {
                    done_ = true;
                    status_ = handle_none;
                }
                continue;
            }
            startRead();
            lostRemoved_ = false;
            if (isLostListen() && lostHandle(read.data, n) >= 0) break;
            if (lostRemoved_) n = refeedAccumulated(read.data);
            if (n > 0 && isUploadFilter()) n = uploadHandle(read.data, n);
            if (n <= 0) continue;
            receiveHandle(read.data, n);
        }
    } catch (...) {
        try {
            LOG_ERROR("Ble receive error");
        } catch (...) {
        }
        done_ = true;
        status_ = handle_none;
    }
    startRead();
    return received_;
}

void BleProtocolReceive::appendRead(const char* data, int len) {
    if (readAppended_) return;
    readAppended_ = true;
    if (data && len > 0) accumulated_.insert(accumulated_.end(), data, data + len);
}

int BleProtocolReceive::refeedAccumulated(char*& data) {
    char* replacement = nullptr;
    StringTools::copyBytesToBuffer(accumulated_.data(), replacement, static_cast<int>(accumulated_.size()));
    std::free(data);
    data = replacement;
    reset();
    return static_cast<int>(accumulated_.size());
}

int BleProtocolReceive::lostHandle(const char* data, int len) {
    appendRead(data, len);
    if (accumulated_.size() < kLostRecordBytes ||
        findBytes(accumulated_, kLostHead, kLostHeadBytes) == std::string::npos) {
        return -1;
    }
    int result = -1;
    while (accumulated_.size() >= kLostRecordBytes) {
        LOG_ERROR("Data:{}", asText(accumulated_));
        const size_t at = findBytes(accumulated_, kLostHead, kLostHeadBytes);
        if (at == std::string::npos || accumulated_.size() - at < kLostRecordBytes) break;
        const int channel = AT2Dialect::lostChannel(accumulated_.data() + at);
        const int digit = accumulated_[at + kLostHeadBytes];
        accumulated_.erase(accumulated_.begin() + static_cast<long>(at),
                           accumulated_.begin() + static_cast<long>(at) + kLostRecordBytes);
        lostRemoved_ = true;
        // A record naming no ear is dropped, so that it cannot stall the filter.
        if (channel < 0) {
            LOG_WARN("Lost record without a channel:{}", digit);
            continue;
        }
        LOG_DEBUG("Channel Lost:{}", channel);
        BleFactoryChannel::getInstance().setChannel(channel, 0);
        if (isLostListen()) LostNotice::post(channel);
        if (channel == channel_) {
            status_ = handle_channel_lost;
            done_ = true;
            ended_ = true;
            result = channel;
        }
    }
    return result;
}

int BleProtocolReceive::uploadHandle(char*& data, int len) {
    appendRead(data, len);
    int result = len;
    const char* prefix = AT2Dialect::replyPrefix(getChipType(), getProtocolType());
    while (AT2Dialect::isUploadRecord(accumulated_.data(), accumulated_.size(), prefix)) {
        LOG_WARN("Clear Before All receive:{}",
                 StringTools::toHexString(accumulated_.data(), static_cast<int>(accumulated_.size())));
        char* replacement = nullptr;
        const int rest = static_cast<int>(accumulated_.size()) - kUploadBytes;
        if (rest == 0) {
            StringTools::allocBuffer(replacement, 1);
            LOG_WARN("Clear After All receive:{}", "Empty");
        } else {
            StringTools::copyBytesToBuffer(accumulated_.data() + kUploadBytes, replacement, rest);
            LOG_WARN("Clear After All receive:{}", StringTools::toHexString(accumulated_.data() + kUploadBytes, rest));
        }
        std::free(data);
        data = replacement;
        accumulated_.erase(accumulated_.begin(), accumulated_.begin() + kUploadBytes);
        reset();
        result = rest;
        if (result == 0) break;
    }
    return result;
}

int BleProtocolReceive::sendPCDACmd(const char* frame, int len, char*& out) {
    const int size = frame && len > 0 ? len : 0;
    const bool secondDialect = AT2Dialect::isCurrent();
    std::string head;
    if (secondDialect && AT2Dialect::familyUsesPcda(getChipType())) {
        head = AT2Dialect::recordHead(AT2Dialect::pcdaRequest, channel_, static_cast<size_t>(size));
    }
    const int total = static_cast<int>(head.size()) + size;
    StringTools::allocBuffer(out, total + 1);
    if (!out) return 0;
    std::memcpy(out, head.data(), head.size());
    if (size > 0) std::memcpy(out + head.size(), frame, static_cast<size_t>(size));
    if (secondDialect) {
        LOG_INFO("Str Request:{}", head);
        LOG_INFO("All Request:{}", StringTools::toHexString(reinterpret_cast<const uint8_t*>(out), total));
    }
    LOG_INFO("DSP Request:{}", StringTools::toHexString(reinterpret_cast<const uint8_t*>(frame), size));
    return total;
}

} // namespace SerialPort
