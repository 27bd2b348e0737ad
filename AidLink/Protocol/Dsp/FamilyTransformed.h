#pragma once
#include "AidLink/Protocol/Dsp/ProtocolTransformed.h"

#include <memory>

namespace protocol {

// The store side of a family's converter, shared by the families. Family supplies
// modeSlots, modePayloadBytes, globalPayloadBytes, encodeMode/decodeMode and
// encodeGlobal/decodeGlobal.
template <typename Family, typename ModeRecord, typename GlobalRecord>
class FamilyTransformed : public ProtocolTransformed {
public:
    int decodeModeConf(const ReplyItem& item, ReadItemStore& store) override
    {
        if (store.modeIndex >= Family::modeSlots || item.payloadLength() != Family::modePayloadBytes)
            return 1;
        store.modes[store.modeIndex].set(std::make_shared<ModeRecord>(Family::decodeMode(item.payload())));
        return 0;
    }

    int encodeModeConf(const RequestItemStore& store, FrameRecord& frame) override
    {
        if (store.modeIndex >= Family::modeSlots)
            return 1;
        const auto record = store.modes[store.modeIndex].template get<ModeRecord>();
        if (!record)
            return 1;
        Family::encodeMode(*record, frame.data);
        setPayloadLength(frame, Family::modePayloadBytes);
        return 0;
    }

    int decodeGlobalConf(const ReplyItem& item, ReadItemStore& store) override
    {
        if (item.payloadLength() != Family::globalPayloadBytes)
            return 1;
        store.global.set(std::make_shared<GlobalRecord>(Family::decodeGlobal(item.payload())));
        return 0;
    }

    int encodeGlobalConf(const RequestItemStore& store, FrameRecord& frame) override
    {
        const auto record = store.global.template get<GlobalRecord>();
        if (!record)
            return 1;
        Family::encodeGlobal(*record, frame.data);
        setPayloadLength(frame, Family::globalPayloadBytes);
        return 0;
    }
};

} // namespace protocol
