#include "AidLink/Protocol/Dsp/DspReply.h"

#include <cstring>

namespace protocol {

namespace {

// Offsets of a reply.
constexpr int startAt = 1;
constexpr int headAt = 2;
constexpr int controlAt = 3;
constexpr int lengthAt = 4;
constexpr int dataAt = 5;

bool namesRequestItem(const ReplyItem& item, const FrameRecord& request) {
    return item.length >= DspFrame::itemBytes && item.DI0() == request.DI0 && item.DI1() == request.DI1;
}

} // namespace

int DspReply::decode(const std::uint8_t* data, int count, ReplyItem& item) {
    if (data == nullptr || count < framingBytes) return DspResult::TooShort;
    if (data[startAt] != DspFrame::start || data[headAt] != DspFrame::head) return DspResult::BadHead;
    const int length = data[lengthAt];
    if (length + framingBytes > count) return DspResult::TooShort;
    // Checksum and end byte stand behind the data; anything received after them spoils the reply.
    if (count != length + framingBytes || data[count - 1] != DspFrame::end) return DspResult::BadEnd;
    if (DspFrame::checkSum(data + headAt, length + 3) != data[count - 2]) return DspResult::BadChecksum;
    item = ReplyItem();
    item.control = data[controlAt];
    item.length = static_cast<std::uint8_t>(length);
    std::memcpy(item.data, data + dataAt, static_cast<std::size_t>(length));
    if (isSuccess(item.control)) return DspResult::Good;
    if (isDspError(item.control)) return DspResult::DspError;
    return DspResult::Unexpected;
}

bool DspReply::answers(const ReplyItem& item, const FrameRecord& request) {
    // A reply too short to name an item cannot be told apart; an error is then taken as ours.
    if (isDspError(item.control)) return item.length < DspFrame::itemBytes || namesRequestItem(item, request);
    if (request.control == DspFrame::readControl) {
        if (isModeReport(item.control)) return request.DI1 == 4;
        return isItemReply(item.control) && namesRequestItem(item, request);
    }
    if (isAcknowledgement(item.control)) return item.length < DspFrame::itemBytes || namesRequestItem(item, request);
    return false;
}

int DspReply::decodeFor(const FrameRecord& request, const std::uint8_t* data, int count, ReplyItem& item) {
    const int result = decode(data, count, item);
    if ((result == DspResult::Good || result == DspResult::DspError) && !answers(item, request))
        return DspResult::Unexpected;
    return result;
}

std::vector<std::uint8_t> DspReply::replyBytes(std::uint8_t control, const std::vector<std::uint8_t>& data) {
    if (data.size() > 255) return {};
    std::vector<std::uint8_t> out{lead, DspFrame::start, DspFrame::head, control,
                                  static_cast<std::uint8_t>(data.size())};
    out.insert(out.end(), data.begin(), data.end());
    out.push_back(DspFrame::checkSum(out.data() + headAt, static_cast<int>(out.size()) - headAt));
    out.push_back(DspFrame::end);
    return out;
}

std::vector<std::uint8_t> DspReply::modeReport(std::uint8_t mode, const std::uint8_t (&levels)[4]) {
    return replyBytes(modeReportControl, {mode, levels[0], levels[1], levels[2], levels[3]});
}

} // namespace protocol
