#include "AidLink/Protocol/ProtocolUpload.h"

namespace protocol {

ProtocolUpload::ProtocolUpload(const char* request) : ProtocolBase(request) {}

int ProtocolUpload::load() { return 0; }

int ProtocolUpload::coreHandle(std::uint8_t*) { return 0; }

int ProtocolUpload::judgeReply(const std::uint8_t* data, int length, ReplyItem& item) {
    const int result = DspReply::decode(data, length, item);
    if (result != DspResult::Good && result != DspResult::DspError) return result;
    if (!DspReply::isModeReport(item.control) || item.length < DspReply::modeReportLength) return DspResult::Unexpected;
    return DspResult::Good;
}

void ProtocolUpload::responseHandle(char*& text) {
    rapidjson::Document doc(rapidjson::kObjectType);
    auto& allocator = doc.GetAllocator();
    rapidjson::Value levels(rapidjson::kArrayType);
    for (std::uint8_t level : readStore_.modeLevel)
        levels.PushBack(static_cast<unsigned>(level), allocator);
    rapidjson::Value data(rapidjson::kObjectType);
    data.AddMember("mode", static_cast<unsigned>(readStore_.mode), allocator);
    data.AddMember("modeLevel", levels, allocator);
    doc.AddMember("data", data, allocator);
    doc.AddMember("busiType", "Data", allocator);
    answer(doc, text);
}

} // namespace protocol
