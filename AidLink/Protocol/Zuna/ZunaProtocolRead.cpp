#include "AidLink/Protocol/Zuna/ZunaProtocolRead.h"

#include "AidLink/Data/DataHelper.h"
#include "AidLink/Protocol/Zuna/ZunaItemCodec.h"
#include "AidLink/Protocol/Zuna/ZunaItemTable.h"
#include "Platform/Clock.h"
#include "Tools/Tools/Log.h"
#include "Tools/Tools/StringTools.h"

#include <cstring>
#include <exception>

namespace protocol {
namespace Zuna {

namespace {

constexpr int kItemArrived = 1;
constexpr int kWriteFailed = 4;

} // namespace

ZunaProtocolRead::ZunaProtocolRead(const char* request) : ZunaProtocolBase(request) {}

int ZunaProtocolRead::getReceiveIntervalTime() { return DataHelper::getInstance().getReadFullWiredReceiveInterval(); }

int ZunaProtocolRead::decodeItem(int index, int program, int band, const std::uint8_t* data, int length,
                                 stHearAidConfig& record) {
    ZunaFrameRecord reply;
    const int checked = checkFrame(index, data, length, reply);
    if (checked != frameGood) return checked;
    return ZunaItemCodec::decode(index, program, band, reply.payload + 1, static_cast<int>(reply.count) - 1, record)
               ? frameGood
               : notAFrame;
}

int ZunaProtocolRead::coreHandle(std::uint8_t*) {
    const std::uint32_t start = Platform::tickCount();
    std::memset(config_.get(), 0, sizeof(stHearAidConfig));
    exchangeResult_ = 0;
    try {
        bool failed = false;
        for (int index = 0; index < ZunaItemTable::itemCount && !failed; ++index) {
            const ZunaItemRow* row = ZunaItemTable::row(index);
            if (row->type == ZunaItemTable::noContentType) continue;
            itemIndex_ = index;
            for (int program = 0; program < row->pages && !failed; ++program) {
                for (int band = 0; band < row->count && !failed; ++band) {
                    exchangeResult_ = 0;
                    program_ = program;
                    band_ = band;
                    std::uint8_t request[8];
                    const int length = buildReadRequest(index, request, program, band);
                    if (!writeWrapped(request, length)) {
                        exchangeResult_ = kWriteFailed;
                        failed = true;
                        break;
                    }
                    receiveHandle();
                    const int pause = getWiredRequestInterval();
                    if (pause > 0) Platform::sleepMs(static_cast<std::uint32_t>(pause));
                    if (exchangeResult_ != kItemArrived) {
                        LOG_ERROR("Zuna Wired Read Error:{}", index);
                        failed = true;
                    }
                }
            }
        }
    } catch (const std::exception&) {
        LOG_ERROR("Zuna Wired Read Error");
        if (exchangeResult_ == kItemArrived) exchangeResult_ = 0;
    }
    LOG_INFO(" Total Receive time:{}ms", Platform::tickCount() - start);
    status_ = exchangeResult_;
    return 0;
}

int ZunaProtocolRead::receiveHandle(const char* data, int length) {
    std::vector<std::uint8_t> frame;
    if (!collectFrame(data, length, frame)) return -1;
    const std::string hex = StringTools::toHexString(frame.data(), static_cast<int>(frame.size()));
    try {
        if (decodeItem(itemIndex_, program_, band_, frame.data(), static_cast<int>(frame.size()), *config_) != 0)
            return -1;
    } catch (const std::exception&) {
        LOG_DEBUG("receive-decode-error:{}:{}", itemIndex_, hex);
        return -1;
    }
    LOG_INFO("receive-success:{}:{}", itemIndex_, hex);
    done_ = true;
    exchangeResult_ = kItemArrived;
    return 1;
}

void ZunaProtocolRead::responseHandle(char*& text) {
    if (status_ != SerialPort::handle_success) {
        emptyAnswer(text);
        return;
    }
    configAnswer(*config_, text);
}

} // namespace Zuna
} // namespace protocol
