#include "AidLink/Protocol/Zuna/ZunaProtocolWriteFull.h"

#include "AidLink/Data/DataHelper.h"
#include "AidLink/Protocol/Zuna/ZunaItemTable.h"
#include "Platform/Clock.h"
#include "Tools/Tools/Log.h"
#include "Tools/Tools/StringTools.h"

#include <algorithm>

namespace protocol {
namespace Zuna {

namespace {

constexpr int kWriting = 2;
constexpr int kFrameBufferBytes = 256;

const ZunaChange* lastChangeOf(const std::vector<ZunaChange>& changes, int index) {
    const ZunaChange* found = nullptr;
    for (const ZunaChange& change : changes)
        if (change.protocolIndex == index) found = &change;
    return found;
}

} // namespace

ZunaProtocolWriteFull::ZunaProtocolWriteFull(const char* request) : ZunaProtocolWrite(request) {}

int ZunaProtocolWriteFull::getWriteReadIntervalTime() { return DataHelper::getInstance().getWriteReadIntervalTime(); }

bool ZunaProtocolWriteFull::acknowledged(const std::vector<std::uint8_t>& frame) const {
    ZunaFrameRecord reply;
    return checkFrame(currentIndex_, frame.data(), static_cast<int>(frame.size()), reply) == frameGood &&
           reply.count >= 2 && reply.payload[1] == 0;
}

bool ZunaProtocolWriteFull::writeItem(int index, int program, int band) {
    itemResult_ = 0;
    std::uint8_t frame[kFrameBufferBytes] = {};
    const int length =
        sendByOne(*writeConfig_, index, static_cast<std::uint8_t>(program), static_cast<std::uint8_t>(band), frame);
    if (length == 0) return true;
    if (!writeWrapped(frame, length)) {
        LOG_ERROR(" ERROR:{}", index);
        status_ = SerialPort::handle_port_error;
        return false;
    }
    setTimeOut(DataHelper::getInstance().getATWriteTimeOut());
    const int pause = getWriteReadIntervalTime();
    if (pause > 0) Platform::sleepMs(static_cast<std::uint32_t>(pause));
    receiveHandle();
    if (itemResult_ == 0) {
        LOG_ERROR(" ERROR:{}", index);
        return false;
    }
    return true;
}

int ZunaProtocolWriteFull::coreHandle(std::uint8_t*) {
    const std::uint32_t start = Platform::tickCount();
    stage_ = kWriting;
    itemResult_ = 0;
    if (itemIndex_ < 0) {
        // The request was refused: nothing is written.
        status_ = SerialPort::handle_none;
        return 0;
    }
    bool proceed = true;
    for (int index = 0; index < ZunaItemTable::itemCount && proceed; ++index) {
        const ZunaItemRow* row = ZunaItemTable::row(index);
        if (row->type == ZunaItemTable::noContentType) continue;
        currentIndex_ = index;
        const ZunaChange* change = nullptr;
        if (!changes_.empty()) {
            change = lastChangeOf(changes_, index);
            if (!change) continue;
        }
        for (int program = 0; program < row->pages && proceed; ++program) {
            if (change && program != program_) continue;
            for (int band = 0; band < row->count && proceed; ++band) {
                if (change &&
                    std::find(change->channels.begin(), change->channels.end(), band) == change->channels.end())
                    continue;
                proceed = writeItem(index, program, band);
            }
        }
    }
    LOG_INFO(" Total Receive time:{}ms", Platform::tickCount() - start);
    // An unacknowledged item keeps the cause that the last step left (time-out, port, link).
    if (itemResult_ == 1)
        status_ = SerialPort::handle_success;
    else if (status_ == SerialPort::handle_success)
        status_ = SerialPort::handle_none;
    return 0;
}

int ZunaProtocolWriteFull::receiveHandle(const char* data, int length) {
    LOG_DEBUG("receive length:{}", length);
    std::vector<std::uint8_t> frame;
    if (!collectFrame(data, length, frame)) return -1;
    const bool success = acknowledged(frame);
    const std::string hex = StringTools::toHexString(frame.data(), static_cast<int>(frame.size()));
    LOG_DEBUG("receive-{}:{}:{}", currentIndex_, success ? "success" : "fail", hex);
    if (!success) return -1;
    LOG_INFO("receive-success:{}:{}", currentIndex_, hex);
    done_ = true;
    itemResult_ = 1;
    return 1;
}

} // namespace Zuna
} // namespace protocol
