/*
 * Carries one request through its exchange with the aid: it remembers the frame last built, judges
 * incoming bytes against it and files a good reply's payload in the read store, from which derived
 * classes build their answers. With the default judgeReply, sendFrame must come before dspDecode,
 * since no reply is accepted without a sent frame. Block replies also need the chip type in the
 * read store, which decides whether there is a bit layout, so load has to set it first.
 */
#include "AidLink/Protocol/ProtocolBase.h"

#include "AidLink/Data/DataHelper.h"
#include "AidLink/Protocol/Dsp/DspItems.h"
#include "AidLink/Protocol/Dsp/ProtocolTransformed.h"
#include "Tools/Tools/JsonParser.h"
#include "Tools/Tools/JsonTools.h"
#include "Tools/Tools/StringTools.h"

#include <algorithm>
#include <cstring>

namespace protocol {

namespace {

// Least pauses between reads, by the item read or written.
constexpr int deviceInfoReceiveIntervalMs = 100;
constexpr int blockReceiveIntervalMs = 200;
constexpr int itemReceiveIntervalMs = 50;

} // namespace

ProtocolBase::ProtocolBase(const char* request) { setRequest(request ? request : ""); }

std::uint8_t ProtocolBase::getModeStart() { return orvoModeStart; }

std::uint8_t ProtocolBase::getModeEnd() { return orvoModeEnd; }

std::uint8_t ProtocolBase::getGlobalIndex() { return orvoGlobalIndex; }

int ProtocolBase::buildFrame(const FrameRecord& record, std::uint8_t* out) { return DspFrame::buildFrame(record, out); }

std::uint8_t ProtocolBase::checkSum(const std::uint8_t* bytes, int count) { return DspFrame::checkSum(bytes, count); }

int ProtocolBase::sendFrame(const FrameRecord& record, std::uint8_t* out) {
    const int length = buildFrame(record, out);
    // Kept even when the length is 0, but frameSent_ then becomes false, so judgeReply does not
    // match replies against a record that gave no frame.
    sentFrame_ = record;
    frameSent_ = length > 0;
    return length;
}

int ProtocolBase::judgeReply(const std::uint8_t* data, int length, ReplyItem& item) {
    if (!frameSent_) {
        // Nothing was asked, so nothing can be its answer.
        const int result = DspReply::decode(data, length, item);
        // Good and DspError would both end the reading, so they become Unexpected; the other
        // results pass through, as they already mean keep reading.
        return result == DspResult::Good || result == DspResult::DspError ? DspResult::Unexpected : result;
    }
    return DspReply::decodeFor(sentFrame_, data, length, item);
}

// A good reply whose values cannot be stored becomes Unexpected, so the caller keeps reading
// instead of answering from values that did not arrive. Good replies that are neither mode reports
// nor item replies succeed without storing anything.
int ProtocolBase::dspDecode(const std::uint8_t* data, int length) {
    ReplyItem item;
    const int result = judgeReply(data, length, item);
    if (result != DspResult::Good) return result;
    if (DspReply::isModeReport(item.control))
        return storeModeReport(item) == 0 ? DspResult::Good : DspResult::Unexpected;
    if (DspReply::isItemReply(item.control)) return itemHandle(item) == 0 ? DspResult::Good : DspResult::Unexpected;
    return DspResult::Good;
}

int ProtocolBase::storeModeReport(const ReplyItem& item) {
    // Tested before anything is written, so a short report leaves the mode and the levels
    // untouched.
    if (item.length < DspReply::modeReportLength) return 1;
    readStore_.mode = item.reportedMode();
    for (int i = 0; i < DspItems::modeLevelCount; ++i)
        readStore_.modeLevel[i] = item.reportedLevel(i);
    return 0;
}

// Items and ear indexes not handled here return 0: the reply still counts as good, though nothing
// is stored.
int ProtocolBase::itemHandle(const ReplyItem& item) {
    switch (item.DI1()) {
    case DspItems::blockItem:
        return storeBlock(item);
    case DspItems::modeSelectionItem:
        return storeModeSelection(item);
    case DspItems::earItem:
        if (item.DI0() != DspItems::earSelection[0]) return 0;
        if (item.payloadLength() < 1) return 1;
        readStore_.ear = item.payload()[0];
        return 0;
    case DspItems::deviceInfoItem:
        return storeDeviceInfo(item);
    default:
        return 0;
    }
}

int ProtocolBase::storeBlock(const ReplyItem& item) {
    // A family without a bit layout stores nothing; its block answers are empty.
    if (!ProtocolTransformed::forChip(readStore_.chipType)) return 0;
    // Both bounds are virtual, so a family with other block numbers gets its own split here. With
    // the base values, DI0 3 is decoded as a mode slot, 5 as the global block, and 6 is ignored.
    if (item.DI0() <= getModeEnd()) return ProtocolTransformed::modeDecode(item, readStore_);
    if (item.DI0() == getGlobalIndex()) return ProtocolTransformed::globalDecode(item, readStore_);
    return 0;
}

// DI0 picks the part: 0 is the mode, 1 to modeLevelCount a single level, modeSelectionAll the
// whole set. Levels count from 1, so DI0 2 fills modeLevel[1].
int ProtocolBase::storeModeSelection(const ReplyItem& item) {
    const std::uint8_t DI0 = item.DI0();
    const std::uint8_t* payload = item.payload();
    if (DI0 == 0) {
        if (item.payloadLength() < 1) return 1;
        readStore_.mode = payload[0];
    } else if (DI0 <= DspItems::modeLevelCount) {
        if (item.payloadLength() < 1) return 1;
        readStore_.modeLevel[DI0 - 1] = payload[0];
    } else if (DI0 == DspItems::modeSelectionAll) {
        // The mode byte comes first and the levels follow, so five levels need a payload of at
        // least 6 bytes; the copy below relies on this.
        if (item.payloadLength() < 1 + DspItems::modeLevelCount) return 1;
        readStore_.mode = payload[0];
        std::memcpy(readStore_.modeLevel, payload + 1, DspItems::modeLevelCount);
    }
    return 0;
}

int ProtocolBase::storeDeviceInfo(const ReplyItem& item) {
    const int index = DspItems::deviceInfoIndex(item.DI0());
    if (index < 0) return 0;
    const char* payload = reinterpret_cast<const char*>(item.payload());
    const int length = item.payloadLength();
    // The text ends at the first zero byte, or at the payload's end when there is none: the bytes
    // 41 42 00 00 are stored as AB.
    const void* zero = std::memchr(payload, 0, static_cast<std::size_t>(length));
    const std::string text(payload, zero ? static_cast<const char*>(zero) : payload + length);
    // The conversion refuses text that is not UTF-8 (it throws); the answer stays UTF-8, as
    // every response is.
    StringTools::utf8ToGbk(text);
    readStore_.deviceInfo[index] = text;
    return 0;
}

void ProtocolBase::responseHandle(char*& text) { emptyAnswer(text); }

// The configured pause can only lengthen the wait: with 80 configured a block read still waits 200
// ms, with 300 it waits 300.
int ProtocolBase::itemReceiveInterval() {
    const int configured = DataHelper::getInstance().getReceiveIntervalTime();
    switch (getDI1()) {
    case DspItems::deviceInfoItem:
        return std::max(configured, deviceInfoReceiveIntervalMs);
    case DspItems::blockItem:
    case DspItems::modeSelectionItem:
        return std::max(configured, blockReceiveIntervalMs);
    default:
        return std::max(configured, itemReceiveIntervalMs);
    }
}

bool ProtocolBase::parseRequest(rapidjson::Document& doc) {
    const std::string& request = getRequestText();
    return JsonParser::parse(doc, request.c_str(), request.size());
}

std::uint8_t ProtocolBase::hexByte(const rapidjson::Value& request, const char* key, std::uint8_t fallback) {
    if (!JsonTools::findMember(request, key)) return fallback;
    // A value wider than a byte keeps its low 8 bits, so hexadecimal 185 becomes 0x85.
    return static_cast<std::uint8_t>(JsonTools::getHexValue(request, key) & 0xFF);
}

void ProtocolBase::answer(const rapidjson::Value& value, char*& text) {
    StringTools::copyToBuffer(JsonTools::toJsonText(value).c_str(), text);
}

// One byte is enough for the terminator of an empty text, and the caller owns this buffer like
// that of any other answer.
void ProtocolBase::emptyAnswer(char*& text) { StringTools::allocBuffer(text, 1); }

} // namespace protocol
