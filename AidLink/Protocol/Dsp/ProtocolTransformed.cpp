#include "AidLink/Protocol/Dsp/ProtocolTransformed.h"

#include "AidLink/Protocol/Kesta/KestaProtocolTransformed.h"
#include "AidLink/Protocol/Orvo/OrvoProtocolTransformed.h"
#include "Tools/Protocol/ChipType.h"

#include <optional>

namespace protocol {

std::unique_ptr<ProtocolTransformed> ProtocolTransformed::forChip(int chipType) {
    const std::optional<ChipType> family = chipTypeOf(chipType);
    if (family == ChipType::Orvo) return std::make_unique<Orvo::OrvoProtocolTransformed>();
    if (family == ChipType::Kesta) return std::make_unique<Kesta::KestaProtocolTransformed>();
    return nullptr;
}

int ProtocolTransformed::modeDecode(const ReplyItem& item, ReadItemStore& store) {
    const auto converter = forChip(store.chipType);
    return converter ? converter->decodeModeConf(item, store) : 1;
}

int ProtocolTransformed::modeEncode(const RequestItemStore& store, FrameRecord& frame) {
    const auto converter = forChip(store.chipType);
    return converter ? converter->encodeModeConf(store, frame) : 1;
}

int ProtocolTransformed::globalDecode(const ReplyItem& item, ReadItemStore& store) {
    const auto converter = forChip(store.chipType);
    return converter ? converter->decodeGlobalConf(item, store) : 1;
}

int ProtocolTransformed::globalEncode(const RequestItemStore& store, FrameRecord& frame) {
    const auto converter = forChip(store.chipType);
    return converter ? converter->encodeGlobalConf(store, frame) : 1;
}

void ProtocolTransformed::setPayloadLength(FrameRecord& frame, int payloadBytes) {
    frame.length = static_cast<std::uint8_t>(DspFrame::itemBytes + payloadBytes);
}

} // namespace protocol
