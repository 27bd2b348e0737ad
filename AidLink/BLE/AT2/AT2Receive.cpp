/*
 * Gathers raw bytes, cuts them into records and turns them into one answer for the host.
 * receiveHandle finds each head and lets takeRecord consume what starts there, until the bytes run
 * out or a record is incomplete. The results collect in lost_, uploaded_ and recognised_, from
 * which the answer is built after the loop.
 */
#include "AidLink/BLE/AT2/AT2Receive.h"

#include "AidLink/BLE/AT2/AT2Dialect.h"
#include "AidLink/BLE/BleFactoryChannel.h"
#include "AidLink/BLE/LostNotice.h"
#include "AidLink/Protocol/ProtocolChipFactory.h"
#include "Tools/Tools/Log.h"
#include "Tools/Tools/StringTools.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace SerialPort::AT2 {

namespace {

// The shortest complete data reply, "OK+DATA0:0:", has 11 bytes.
constexpr int kMinHeldBytes = 11;

} // namespace

AT2Receive::AT2Receive(SerialPortTools port) : ATReceive(std::move(port)) {}

bool AT2Receive::takeRecord() {
    const size_t held = static_cast<size_t>(received_);
    if (held >= AT2Dialect::prefixBytes && std::memcmp(raw_, AT2Dialect::lostReply, AT2Dialect::prefixBytes) == 0) {
        if (held < AT2Dialect::lostRecordBytes) return false;
        const int channel = AT2Dialect::lostChannel(raw_);
        dropHeld(AT2Dialect::lostRecordBytes);
        // A record that names no ear is consumed but reported nowhere; true lets the loop go on
        // behind it.
        if (channel < 0) return true;
        BleFactoryChannel::getInstance().setChannel(channel, 0);
        LostNotice::post(channel);
        lost_.insert(channel);
        recognised_ = true;
        return true;
    }
    AT2Dialect::Record record;
    try {
        if (!AT2Dialect::parseReply(raw_, held, record)) return false;
    } catch (const std::invalid_argument&) {
        LOG_WARN("Upload record without a length:{}", StringTools::toHexString(raw_, static_cast<int>(held)));
        // Only the prefix goes, since the length is unusable. The search then resumes right behind
        // it and can still find a head in the remaining bytes.
        dropHeld(AT2Dialect::prefixBytes);
        return true;
    }
    const uint8_t* payload = raw_ + record.payloadAt;
    const int length = static_cast<int>(record.length);
    LOG_DEBUG(" DSP receive:{}", StringTools::toHexString(payload, length));
    char* text = nullptr;
    // A payload that is not judged Good is dropped like the others but does not end the wait. With
    // several good ones, the last text replaces the earlier ones.
    if (factory_->responseHandle(payload, length, text, 0) == protocol::DspResult::Good) {
        uploaded_ = text ? text : "";
        recognised_ = true;
    }
    std::free(text);
    // Comes last because payload points into raw_.
    dropHeld(record.total);
    return true;
}

int AT2Receive::receiveHandle(const char* data, int len) {
    LOG_DEBUG("receive length:{}", len);
    appendRaw(data, len, factory_->getMaxLength());
    if (received_ < kMinHeldBytes) return 0;
    for (;;) {
        const size_t held = static_cast<size_t>(received_);
        const size_t start = AT2Dialect::findRecord(raw_, held, true);
        if (start == held) {
            // Unrecognised bytes are dropped; a head cut between two reads is kept.
            dropHeld(AT2Dialect::unfinishedHeadAt(raw_, held, true));
            break;
        }
        // Puts the head at the start of raw_, where takeRecord expects it. If the record is
        // incomplete it stays there for the next read.
        dropHeld(start);
        if (!takeRecord()) break;
    }
    if (!recognised_) return 0;
    // The set sorts the ears and removes repeats: both lost gives
    // {"channel":[0,1],"busiType":"Lost"}. An upload from the same reads is then not part of the
    // answer.
    if (!lost_.empty()) {
        std::string channels;
        for (int channel : lost_)
            channels += (channels.empty() ? "" : ",") + std::to_string(channel);
        response_ = R"({"channel":[)" + channels + R"(],"busiType":"Lost"})";
    } else {
        response_ = uploaded_;
    }
    done_ = true;
    status_ = handle_success;
    return 0;
}

} // namespace SerialPort::AT2
