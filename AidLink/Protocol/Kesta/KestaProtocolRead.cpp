#include "AidLink/Protocol/Kesta/KestaProtocolRead.h"

#include "Tools/Protocol/Utils/TransferHelper.h"

namespace protocol {
namespace Kesta {

KestaProtocolRead::KestaProtocolRead(const char* request) : ProtocolRead(request) {}

std::uint8_t KestaProtocolRead::getModeEnd() { return modeEnd; }

std::uint8_t KestaProtocolRead::getGlobalIndex() { return globalIndex; }

void KestaProtocolRead::modeConfHandle(char*& text) {
    modeConfAnswer<ModeConf>(&TransferHelper::KestaModeToJson, text);
}

void KestaProtocolRead::earHandle(char*& text) {
    rapidjson::Document doc(rapidjson::kObjectType);
    doc.AddMember("ear", static_cast<unsigned>(readStore_.ear), doc.GetAllocator());
    answer(doc, text);
}

void KestaProtocolRead::globalConfHandle(char*& text) { globalConfAnswer<GlobalConf>(text); }

} // namespace Kesta
} // namespace protocol
