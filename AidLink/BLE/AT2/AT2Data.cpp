#include "AidLink/BLE/AT2/AT2Data.h"

#include "AidLink/BLE/AT2/AT2Dialect.h"
#include "AidLink/BLE/BleFactoryChannel.h"
#include "AidLink/Protocol/ProtocolChipFactory.h"
#include "Tools/Tools/Log.h"
#include "Tools/Tools/ResponseTools.h"
#include "Tools/Tools/StringTools.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace SerialPort::AT2 {

AT2Data::AT2Data(SerialPortTools port, int channel, const char* request) : ATData(std::move(port), channel, request) {}

bool AT2Data::isChannelConnected(int channel) { return BleFactoryChannel::getInstance().getChannel(channel) == 1; }

int AT2Data::buildCmd() {
    const char* prefix = AT2Dialect::requestPrefix(getChipType(), getProtocolType());
    setCmd((prefix + std::to_string(channel_) + ":").c_str());
    return 0;
}

int AT2Data::sendFrame(const uint8_t* frame, int length) {
    const char* prefix = AT2Dialect::requestPrefix(getChipType(), getProtocolType());
    const std::vector<uint8_t> bytes = AT2Dialect::record(prefix, channel_, frame, static_cast<size_t>(length));
    LOG_INFO("Str Request:{}", AT2Dialect::recordHead(prefix, channel_, static_cast<size_t>(length)));
    LOG_INFO("All Request:{}", StringTools::toHexString(bytes.data(), static_cast<int>(bytes.size())));
    LOG_INFO("DSP Request:{}", StringTools::toHexString(frame, length));
    return port_.sendByte(bytes.data(), static_cast<int>(bytes.size()));
}

// The area holds at most the factory's length; bytes of a skipped record make room for the
// rest of the read.
int AT2Data::receiveHandle(const char* data, int len) {
    const int limit = factory_->getMaxLength();
    int offset = 0;
    while (!done_) {
        offset += appendRaw(data + offset, len - offset, limit);
        const int before = received_;
        takeRecords();
        if (offset >= len || received_ == before) break;
    }
    return 0;
}

void AT2Data::takeRecords() {
    const std::string expected = AT2Dialect::replyPrefix(getChipType(), getProtocolType());
    while (!done_) {
        const size_t held = static_cast<size_t>(received_);
        const size_t start = AT2Dialect::findRecord(raw_, held, false);
        if (start == held) {
            // A head may be cut between two reads.
            dropHeld(AT2Dialect::unfinishedHeadAt(raw_, held, false));
            return;
        }
        if (start > 0) {
            LOG_WARN("Skipped before a reply:{}", StringTools::toHexString(raw_, static_cast<int>(start)));
            dropHeld(start);
        }
        AT2Dialect::Record record;
        if (!AT2Dialect::parseReply(raw_, static_cast<size_t>(received_), record)) return;
        const uint8_t* payload = raw_ + record.payloadAt;
        const int length = static_cast<int>(record.length);
        if (record.prefix != expected || record.channel != channel_) {
            // A late reply of another exchange: never this ear's answer.
            LOG_WARN("Skipped a reply of channel {}:{}", record.channel,
                     StringTools::toHexString(raw_, static_cast<int>(record.total)));
            dropHeld(record.total);
            continue;
        }
        LOG_INFO("All receive:{}", StringTools::toHexString(raw_, static_cast<int>(record.total)));
        LOG_INFO("DSP receive:{}", StringTools::toHexString(payload, length));
        char* text = nullptr;
        const int result = factory_->responseHandle(payload, length, text, 0);
        if (result == protocol::DspResult::Good) {
            done_ = true;
            takeText(text);
            status_ = handle_success;
            return;
        }
        std::free(text);
        if (result == protocol::DspResult::DspError) {
            done_ = true;
            status_ = handle_dsp_error;
            return;
        }
        refused_.assign(reinterpret_cast<const char*>(payload),
                        strnlen(reinterpret_cast<const char*>(payload), record.length));
        dropHeld(record.total);
    }
}

void AT2Data::responseTimeOutHandle(char*& out) { ResponseTools::ErrorDSP(out, refused_.c_str()); }

} // namespace SerialPort::AT2
